/*
 * Starts programs as separate processes: START with window, priority and waiting options, DETACH
 * without a window and without waiting. Both copy the command, decide whether a found program can
 * run directly or a child shell has to interpret the text, build the command line in fixed buffers
 * and hand it to CreateProcessA. Option parsing and the program search share the parser's word
 * state, so a position is read right after the parse it belongs to, or the text is parsed again.
 * The line builders empty their output when it does not fit, and the command then ends with an
 * error instead of running a cut line.
 */
#include "shell/core/start.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "shell/config/config.h"
#include "shell/core/commands.h"
#include "shell/core/parser.h"
#include "shell/core/prompt.h"
#include "shell/core/resolve.h"
#include "shell/core/results.h"
#include "shell/core/shell_block.h"
#include "shell/core/shell_state.h"
#include "shell/files/paths.h"
#include "shell/text/chars.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

namespace {

// DETACH builds its child's command line in a buffer of this size.
constexpr size_t DetachLineMax = 1024;
// A console whose attribute cannot be read gets the system's default colours.
constexpr WORD DefaultFillAttribute = 0x07;

// Closes a handle when it goes out of scope.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE h = nullptr) : h_(h) {}
    ~OwnedHandle() {
        // Both values mean "no handle": CreateFileA reports failure with INVALID_HANDLE_VALUE,
        // other calls with null.
        if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    // A copy would close the same handle a second time.
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

// Appends `text` at `at` of `out`; false when it does not fit with its NUL.
bool Append(std::span<char> out, size_t& at, std::string_view text) {
    // The 1 is the NUL: with `at` 4, a buffer of 10 takes five more characters but not six. On
    // failure neither the buffer nor `at` changes.
    if (at + text.size() + 1 > out.size()) return false;
    std::memcpy(out.data() + at, text.data(), text.size());
    at += text.size();
    out[at] = '\0';
    return true;
}

bool AppendWord(std::span<char> out, size_t& at, std::string_view word) {
    if (!NeedsQuotes(word)) return Append(out, at, word);
    // A failure halfway leaves an open quote in the buffer; the callers wipe it with Fail.
    return Append(out, at, "\"") && Append(out, at, word) && Append(out, at, "\"");
}

bool Fail(std::span<char> out) {
    // Emptied so that a half-built command line cannot be run by mistake.
    if (!out.empty()) out[0] = '\0';
    return false;
}

// The text of a word up to its first blank or tab, for messages.
std::string WordText(const char* start) {
    const char* end = start;
    while (*end != '\0' && *end != ' ' && *end != '\t') ++end;
    size_t n = static_cast<size_t>(end - start);
    if (n > static_cast<size_t>(MaxPath)) n = MaxPath;
    return std::string(start, n);
}

int BadOption(const char* wordStart) {
    const std::string word = WordText(wordStart);
    // TakeSwitch passes this result on, and its caller takes 2, the value of ResultError, as
    // "error reported".
    return ReportError(ERROR_INVALID_PARAMETER, word.c_str());
}

// "/POS=x,y,h,w" or "/SIZE=r,c" at `word` (the switch character first): the numbers are
// read from the text itself, since commas separate words. Moves `next` past them.
bool ReadNumbers(char* word, size_t prefix, uint32_t* values, int count, char*& next) {
    const char* from = word + prefix;
    int32_t used = 0;
    int got = 0;
    if (count == 4) {
        got = ScanFormatted(from, "%u,%u,%u,%u%n", &values[0], &values[1], &values[2], &values[3], &used);
    } else {
        got = ScanFormatted(from, "%u,%u%n", &values[0], &values[1], &used);
    }
    // A full match counts the %n store as well: 3 for two numbers, 5 for four. For `/SIZE=25,80
    // dir` the prefix is 6 and `used` becomes 5, so `next` ends up at the blank before `dir`.
    if (got != count + 1) return false;
    // The numbers must end the word: "/pos=1,2,3,4x" is no position.
    const char after = from[used];
    if (after != '\0' && after != ' ' && after != '\t' && after != ',') return false;
    next = word + prefix + used;
    return true;
}

// Copies the /D argument (quotes removed) into the options; false when it is too long.
bool TakeDirectory(const char* text, StartOptions& o) {
    size_t n = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // Quotes are dropped wherever they stand and do not count towards the limit. A bare /D
        // leaves the directory empty, which CmdStart treats as none given.
        if (*p == '"') continue;
        if (n >= static_cast<size_t>(StartDirectoryMax)) return false;
        o.directory[n++] = *p;
    }
    o.directory[n] = '\0';
    return true;
}

void TakeTitle(const char* word, StartOptions& o) {
    size_t n = 0;
    // Starts behind the opening quote and ends at the closing one. A title that is too long is
    // cut, while a directory that is too long is refused.
    for (const char* p = word + 1; *p != '\0' && *p != '"' && n < static_cast<size_t>(StartTitleMax); ++p) {
        o.title[n++] = *p;
    }
    o.title[n] = '\0';
    // Set for an empty title too, so that in `"" "my prog"` the second quoted word is taken as the
    // command.
    o.haveTitle = true;
}

// One switch word (without its switch character); 0 done, 1 options end with the next
// word as the command (/PGM), 2 error reported. `next` may be moved past extra words.
int TakeSwitch(char* wordStart, const char* name, StartOptions& o, char*& next) {
    struct Simple {
        const char* name;
        uint32_t setBits;
        uint32_t clearBits;
    };
    static const Simple Bits[] = {
        {"C", StartShellNeeded | StartClose, 0},
        {"I", StartInitialEnv, 0},
        {"K", StartShellNeeded, StartClose},
        {"L", StartLocalAll, 0},
        {"LA", StartLocalAliases, 0},
        {"LH", StartLocalHistory, 0},
        {"WAIT", StartWait, 0},
    };
    for (const Simple& s : Bits) {
        if (EqualsNoCase(name, s.name)) {
            // Clearing comes before setting, so the later of /C and /K decides: /K takes back the
            // StartClose of an earlier /C, and a later /C sets it again.
            o.bits = (o.bits & ~s.clearBits) | s.setBits;
            return 0;
        }
    }
    struct Priority {
        const char* name;
        uint32_t value;
    };
    static const Priority Priorities[] = {
        {"HIGH", HIGH_PRIORITY_CLASS},
        {"LOW", IDLE_PRIORITY_CLASS},
        {"NORMAL", NORMAL_PRIORITY_CLASS},
        {"REALTIME", REALTIME_PRIORITY_CLASS},
    };
    for (const Priority& p : Priorities) {
        if (EqualsNoCase(name, p.name)) {
            o.priorityClass = p.value;
            return 0;
        }
    }
    struct Show {
        const char* name;
        uint16_t value;
    };
    static const Show Shows[] = {
        {"INV", SW_HIDE},
        {"MAX", SW_SHOWMAXIMIZED},
        {"MIN", SW_MINIMIZE},
    };
    for (const Show& s : Shows) {
        if (EqualsNoCase(name, s.name)) {
            o.showWindow = s.value;
            // Without this flag CreateProcessA ignores wShowWindow.
            o.startFlags |= STARTF_USESHOWWINDOW;
            return 0;
        }
    }
    if (EqualsNoCase(name, "B")) {
        // Without a new console the child shares the shell's own.
        o.creationFlags &= ~static_cast<uint32_t>(CREATE_NEW_CONSOLE);
        return 0;
    }
    if (EqualsNoCase(name, "SEPARATE")) {
        o.creationFlags |= CREATE_SEPARATE_WOW_VDM;
        return 0;
    }
    if (EqualsNoCase(name, "PGM")) return 1;
    if (StartsWithNoCase(name, "POS=")) {
        uint32_t v[4];
        // The 5 is the switch character and `POS=`; for `SIZE=` below it is 6. The numbers come
        // from `wordStart` because `name` holds the parsed word, which a comma has already ended.
        if (!ReadNumbers(wordStart, 5, v, 4, next)) return BadOption(wordStart);
        o.x = v[0];
        o.y = v[1];
        // The third number is the height and the fourth the width, the reverse of the usual order.
        o.height = v[2];
        o.width = v[3];
        o.startFlags |= STARTF_USEPOSITION | STARTF_USESIZE;
        return 0;
    }
    if (StartsWithNoCase(name, "SIZE=")) {
        uint32_t v[2];
        if (!ReadNumbers(wordStart, 6, v, 2, next)) return BadOption(wordStart);
        o.rows = v[0];
        o.columns = v[1];
        o.startFlags |= STARTF_USECOUNTCHARS;
        return 0;
    }
    // Matches any name that begins with D, since the directory follows the letter directly. A new
    // switch starting with D has to be tested above this line.
    if (StartsWithNoCase(name, "D")) {
        if (!TakeDirectory(name + 1, o)) return BadOption(wordStart);
        return 0;
    }
    return BadOption(wordStart);
}

// The console's text attribute, for the new window's fill.
WORD CurrentAttribute() {
    // Opens the console itself, so the colours are found even when standard output is redirected
    // to a file.
    OwnedHandle out(CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (out.get() != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(out.get(), &info)) return info.wAttributes;
    return DefaultFillAttribute;
}

// A copy of the master environment as a block CreateProcessA takes.
std::string MasterEnvironmentBlock() {
    std::string block;
    for (char* e = Lists.MasterEnv.start; e != nullptr && *e != '\0'; e = NextEntry(e)) {
        block.append(e);
        block.push_back('\0');
    }
    // The block is a run of NUL-terminated entries with one more NUL at its end: `A=1` and `B=2`
    // make 9 bytes. No entries at all give two NULs. The result is therefore never an empty
    // string, which CmdStart uses to mean that no block was asked for.
    if (block.empty()) block.push_back('\0');
    block.push_back('\0');
    return block;
}

bool ExtensionIs(const char* path, const char* ext) { return EqualsNoCase(ExtensionPart(path), ext); }

// The command word of `command` when it names an executable file that can start on its
// own: its full upper-case path in `path`. 1 found a program, 0 needs a shell, 2 error.
int ResolveStartCommand(char* command, char (&path)[MaxPath]) {
    const char* word = FirstWord(command);
    if (word == nullptr) return 0;
    char name[MaxPath + 1];
    // Copied because `word` belongs to the parser, whose buffer the lookups below may reuse.
    FormatToBuffer(name, "%s", word);
    // Internal commands and aliases exist only inside a shell, so they need one even if a program
    // of the same name is on PATH.
    if (FindCommand(command) >= 0 || GetAlias(name) != nullptr) return 0;
    const char* found = SearchExecutable(name);
    if (found == nullptr) return ReportError(ErrUnknownCommand, name);
    FormatToBuffer(path, "%s", found);
    if (MakeFullPath(std::span<char>(path, MaxPath), false) == nullptr) return ResultError;
    CharUpperBuffA(path, static_cast<DWORD>(std::strlen(path)));
    return 1;
}

} // namespace

bool NeedsQuotes(std::string_view text) {
    // Without quotes an empty word would vanish from the line.
    if (text.empty()) return true;
    for (char c : text) {
        // `C:\Program Files\X.EXE` needs quotes for its blank, `C:\BIN\X.EXE` does not. The
        // separator and the escape character come from Config, so the answer can change with the
        // configuration.
        if (c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=' || c == '&' || c == '|' || c == '<' ||
            c == '>' || c == '^' || c == '(' || c == ')' || c == '`' || c == '%' || c == Config.CommandSep ||
            c == Config.EscapeChar) {
            return true;
        }
    }
    return false;
}

bool BuildChildShellLine(std::span<char> out, std::string_view programPath, uint32_t bits, std::string_view command) {
    size_t at = 0;
    if (out.empty()) return false;
    out[0] = '\0';
    if (!AppendWord(out, at, programPath)) return Fail(out);
    // The switches stand before the command, whose text is appended without quotes for the child
    // to parse. With StartClose, StartLocalAliases and the command `dir`, the line reads
    // `SHELL.EXE /C /LA dir` for a shell of that path.
    if (!Append(out, at, (bits & StartClose) ? " /C " : " /K ")) return Fail(out);
    // At most one of the three goes into the line; the first whose bits are set wins.
    const char* local = (bits & StartLocalAll) ? "/L " : (bits & StartLocalAliases) ? "/LA " : (bits & StartLocalHistory) ? "/LH " : "";
    if (!Append(out, at, local) || !Append(out, at, command)) return Fail(out);
    return true;
}

bool BuildProgramLine(std::span<char> out, std::string_view path, std::string_view rest) {
    size_t at = 0;
    if (out.empty()) return false;
    out[0] = '\0';
    // `rest` brings its own leading blank, being the text right behind the command word.
    if (!AppendWord(out, at, path) || !Append(out, at, rest)) return Fail(out);
    return true;
}

int ParseStartOptions(char* text, StartOptions& o) {
    o = StartOptions{};
    o.creationFlags = CREATE_NEW_CONSOLE;
    o.priorityClass = NORMAL_PRIORITY_CLASS;
    char* p = text;
    for (;;) {
        const char* word = FirstWord(p);
        if (word == nullptr) return 0;
        char* start = Parser.wordStart;
        // A word of MaxPath or more characters moves on to the end of the text; a shorter one
        // moves just past itself.
        char* next = start + std::strlen(start);
        if (std::strlen(word) < static_cast<size_t>(MaxPath)) next = start + std::strlen(word);
        if (word[0] == '"') {
            // Only the first quoted word is a title. `"Build" /MIN make all` gives the title
            // `Build`, a minimised window and the command `make all`, while a second quoted word
            // ends the options.
            if (o.haveTitle) break;
            TakeTitle(word, o);
        } else if (word[0] == Config.SwitchChar && word[1] != '\0') {
            char name[MaxPath + 1];
            FormatToBuffer(name, "%s", word + 1);
            const int r = TakeSwitch(start, name, o, next);
            if (r == 2) return r;
            if (r == 1) {
                // After /PGM the next word is the command even if it is quoted or starts with the
                // switch character.
                if (FirstWord(next) != nullptr) o.command = Parser.wordStart;
                return 0;
            }
        } else {
            break;
        }
        p = next;
    }
    // The word that ended the loop was the last one parsed, so Parser.wordStart still points at
    // it. Running out of words returns earlier and sets no command.
    o.command = Parser.wordStart;
    return 0;
}

int CmdStart(int argc, char** argv) {
    char empty[1] = "";
    char* text = argc > 1 ? argv[1] : empty;
    StartOptions o;
    if (const int r = ParseStartOptions(text, o); r != 0) return r;

    // The command text is copied: the search below reuses the parser's word buffer.
    char command[LineBufferSize];
    FormatToBuffer(command, "%s", o.command != nullptr ? o.command : "");
    StripTrailing(command, RunTrailingChars);

    char path[MaxPath] = "";
    // Options such as /C and /K ask for a shell whatever the command turns out to be.
    bool shell = (o.bits & StartShellNeeded) != 0;
    if (command[0] == '\0') {
        shell = true;
    } else {
        const int found = ResolveStartCommand(command, path);
        // The error has been reported by then. Otherwise `path` is filled only for 1; for 0 it
        // stays empty, and the line below keeps the command as typed.
        if (found > 1) return found;
        // Batch files and scripts are found by the search as well, but CreateProcessA gets them
        // only through a shell.
        if (found == 0 || !(ExtensionIs(path, ".exe") || ExtensionIs(path, ".com"))) shell = true;
        // START takes no redirection of its own, so "<" and ">" belong to the command: only
        // a shell can apply them, a program would get them as arguments.
        if (std::strpbrk(command, "<>") != nullptr) shell = true;
    }

    // A file that was found is named by its full path, so the child runs exactly it.
    char line[LineBufferSize];
    if (path[0] != '\0') {
        char* rest = command;
        // Parsed again, because the search has used the parser since the first time.
        if (FirstWord(command) != nullptr) rest = Parser.wordStart + std::strlen(Parser.word);
        if (!BuildProgramLine(line, path, rest)) return ReportError(ErrLineTooLong);
    } else {
        FormatToBuffer(line, "%s", command);
    }
    char application[MaxPath];
    if (shell) {
        char child[LineBufferSize];
        if (!BuildChildShellLine(child, Shell.ProgramPath, o.bits, line)) return ReportError(ErrLineTooLong);
        // Built in a second buffer because `line` is itself part of the new text.
        std::memcpy(line, child, std::strlen(child) + 1);
        FormatToBuffer(application, "%s", Shell.ProgramPath);
    } else {
        FormatToBuffer(application, "%s", path);
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // The flags tell CreateProcessA which of the fields below count, so those of options not given
    // can stay at their defaults.
    startup.dwFlags = STARTF_USEFILLATTRIBUTE | o.startFlags;
    startup.dwFillAttribute = CurrentAttribute();
    startup.wShowWindow = o.showWindow;
    startup.dwX = o.x;
    startup.dwY = o.y;
    startup.dwXSize = o.width;
    startup.dwYSize = o.height;
    startup.dwXCountChars = o.columns;
    startup.dwYCountChars = o.rows;
    if (o.haveTitle && o.title[0] != '\0') startup.lpTitle = o.title;

    std::string environment;
    if (o.bits & StartInitialEnv) environment = MasterEnvironmentBlock();

    PROCESS_INFORMATION process{};
    // The child's command line is a copy: CreateProcessA may write into it.
    char commandLine[LineBufferSize];
    std::memcpy(commandLine, line, std::strlen(line) + 1);
    if (!CreateProcessA(application, commandLine, nullptr, nullptr, FALSE, o.creationFlags | o.priorityClass,
                        environment.empty() ? nullptr : environment.data(), o.directory[0] != '\0' ? o.directory : nullptr,
                        &startup, &process)) {
        return ReportError(0, line);
    }
    // Closing the handles does not end the child. They are held until return so that /WAIT can use
    // the process handle.
    OwnedHandle thread(process.hThread);
    OwnedHandle child(process.hProcess);
    if (!(o.bits & StartWait)) return 0;

    // The title names the command as it was typed, or the shell when there was none.
    char programWord[MaxPath + 1];
    FormatToBuffer(programWord, "%s", FirstWord(command) != nullptr ? Parser.word : Shell.ProgramPath);
    UpdateTitle(programWord);
    // A program in this console sees Ctrl+C itself; the shell only waits for it.
    Shell.IgnoreBreak = 1;
    if (WaitForSingleObject(child.get(), INFINITE) == WAIT_FAILED) {
        // When waiting or reading the exit code fails, the system error takes the place of the
        // exit code, and it is returned as the command's result too.
        Shell.LastExitCode = static_cast<int32_t>(GetLastError());
    } else {
        DWORD code = 0;
        Shell.LastExitCode = GetExitCodeProcess(child.get(), &code) ? static_cast<int32_t>(code)
                                                                    : static_cast<int32_t>(GetLastError());
    }
    UpdateTitle();
    return Shell.LastExitCode;
}

int CmdDetach(int argc, char** argv) {
    if (argc < 2 || *SkipBlanks(argv[1]) == '\0') return ReportUsage("command");
    char text[LineBufferSize];
    FormatToBuffer(text, "%s", SkipBlanks(argv[1]));
    StripTrailing(text, RunTrailingChars);
    // Publishes the current configuration first, so that a child shell inherits it.
    SaveShellBlock();

    char line[LineBufferSize];
    char application[MaxPath];
    bool direct = false;
    // Redirection, pipes and `&` need a shell to interpret them, so such text skips the direct
    // way.
    if (const char* word = FirstWord(text); word != nullptr && std::strpbrk(text, "<>|&") == nullptr) {
        char name[MaxPath + 1];
        FormatToBuffer(name, "%s", word);
        // Taken at once: it points into `text` and stays valid when the lookups below parse other
        // words.
        const char* rest = Parser.wordStart + std::strlen(Parser.word);
        if (FindCommand(text) < 0 && GetAlias(name) == nullptr) {
            // A name that is not found is no error here; the child shell gets the text and deals
            // with it.
            if (const char* found = SearchExecutable(name); found != nullptr && (ExtensionIs(found, ".exe") || ExtensionIs(found, ".com"))) {
                char path[MaxPath];
                FormatToBuffer(path, "%s", found);
                if (MakeFullPath(std::span<char>(path, MaxPath), true) != nullptr) {
                    // The span offers 1024 of the 2048 bytes, which sets the limit for a DETACH
                    // line.
                    if (!BuildProgramLine(std::span<char>(line, DetachLineMax), path, rest)) return ReportError(ErrLineTooLong);
                    FormatToBuffer(application, "%s", path);
                    direct = true;
                }
            }
        }
    }
    if (!direct) {
        // StartClose gives `/C`, so the child shell ends with its command instead of staying on
        // without a window.
        if (!BuildChildShellLine(std::span<char>(line, DetachLineMax), Shell.ProgramPath, StartClose, text)) {
            return ReportError(ErrLineTooLong);
        }
        FormatToBuffer(application, "%s", Shell.ProgramPath);
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    char commandLine[LineBufferSize];
    std::memcpy(commandLine, line, std::strlen(line) + 1);
    // Unlike START, the child inherits handles. CREATE_NO_WINDOW gives a console program a console
    // that is not shown.
    if (!CreateProcessA(application, commandLine, nullptr, nullptr, TRUE, CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &startup, &process)) {
        ReportError(0, text);
        Shell.LastExitCode = ResultError;
        return ResultError;
    }
    // Nobody waits for the child, so both handles are given up at once; the printed process ID is
    // what remains to identify it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    PrintFormatted("The process ID is %d\n", static_cast<int>(process.dwProcessId));
    return 0;
}
