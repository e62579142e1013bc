/*
 * Finds the file behind a command word and starts it in the way its extension calls for.
 * RunExternal cuts the name from the word, searches for it, publishes the command text and then
 * branches on the extension, with the `.ext=program` entries of the environment as the last
 * choice. The search builds its candidates in the shared Resolve.searchBuffer, so a result has to
 * be copied before another search overwrites it. Associated programs and the UNKNOWN_CMD alias go
 * back through ExecuteLine with a rebuilt Shell.LineBuffer, and nesting counters stop commands
 * that lead back to themselves.
 */
#include "shell/core/resolve.h"

#include <windows.h>

#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "shell/batch/batch_state.h"
#include "shell/core/exec_hooks.h"
#include "shell/core/executor.h"
#include "shell/core/extensions.h"
#include "shell/core/parser.h"
#include "shell/core/programs.h"
#include "shell/core/prompt.h"
#include "shell/core/results.h"
#include "shell/files/find.h"
#include "shell/files/paths.h"
#include "shell/files/wildcard.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

ResolveState Resolve{};
CommandHandler StartBatchHook = nullptr;

namespace {

constexpr int UnknownCmdLimit = 10;
constexpr size_t AssociationLineMax = 1024;
constexpr size_t PathEntryMax = 255;
constexpr size_t ExtensionEntryMax = 13;
// A data file whose association names a program that resolves to the same kind of file
// again would recurse without end; ten rounds are more than any real chain needs.
constexpr int AssociationNestingLimit = 10;
int AssociationNesting = 0;

bool EqualNoCase(std::string_view a, const char* b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b, -1) == CSTR_EQUAL;
}

// Copies at most MaxPathText characters of `text` into `out` (NUL-terminated).
void CopyPath(std::span<char> out, std::string_view text) {
    size_t n = text.size() < MaxPathText ? text.size() : MaxPathText;
    // Leaves room for the NUL, so `out` must hold at least one character.
    if (n >= out.size()) n = out.size() - 1;
    std::memcpy(out.data(), text.data(), n);
    out[n] = '\0';
}

// The command name: the word cut before the first back-quote or '=' outside double quotes,
// looking from its second character on.
void CommandName(const char* word, std::span<char> out) {
    // The first character is taken without a test, so `=x` stays whole while `foo=bar` gives
    // `foo`. A leading quote has to be noted here because the loop starts behind it: `"a=b"=c` is
    // cut to `"a=b"`.
    size_t n = word[0] != '\0' ? 1 : 0;
    bool quoted = word[0] == '"';
    for (; word[n] != '\0'; ++n) {
        if (word[n] == '"') quoted = !quoted;
        if (!quoted && (word[n] == '`' || word[n] == '=')) break;
    }
    CopyPath(out, std::string_view(word, n));
}

void UpperCase(char* text) { CharUpperBuffA(text, static_cast<DWORD>(std::strlen(text))); }

// Where the arguments begin: just after the first word of `cmd`.
char* ArgumentsOf(char* cmd) {
    // FirstWord leaves the word and its position in Parser, so both must be read before anything
    // else is parsed. Without a word the result points at the NUL, which gives empty arguments.
    if (FirstWord(cmd) == nullptr) return cmd + std::strlen(cmd);
    return Parser.wordStart + std::strlen(Parser.word);
}

// The environment entries that begin with '.': extension associations.
template <class F>
void ForEachAssociation(F&& visit) {
    VarList& env = EnvList();
    for (char* e = env.start; e != nullptr && *e != '\0'; e = NextEntry(e)) {
        // `visit` returns true to go on and false to stop, so the first entry it accepts wins.
        if (*e == '.' && !visit(e)) return;
    }
}

// The tests of one candidate in the search buffer (directory and name).
struct Search {
    char* buffer = Resolve.searchBuffer;
    bool explicitExtension = false;
    // Set when FileSystemKind gives 0; a name that has an extension is then tried exactly as
    // written.
    bool shortNamesOnly = false;

    // Extends the name in place: on success the buffer holds the path found, on failure the name
    // as it came.
    bool Test() {
        if (explicitExtension) {
            if (FileExists(buffer)) return true;
            // On a long-name volume "my.prog" may also be "my.prog.exe".
            if (shortNamesOnly) return false;
        }
        // One probe for `name.*` comes first. When it finds nothing, no extension can match
        // either, and the single tests are spared.
        const size_t base = std::strlen(buffer);
        if (base + 2 > MaxPathText) return false;
        std::memcpy(buffer + base, ".*", 3);
        if (!FileExists(buffer)) {
            buffer[base] = '\0';
            return false;
        }
        for (const char* ext : ExecutableExtensions()) {
            buffer[base] = '\0';
            // An extension that would make the path too long is passed over, not cut, since a cut
            // one could name another file.
            if (base + std::strlen(ext) > MaxPathText) continue;
            std::memcpy(buffer + base, ext, std::strlen(ext) + 1);
            if (FileExists(buffer)) return true;
        }
        buffer[base] = '\0';
        bool found = false;
        ForEachAssociation([&](const char* entry) {
            // Takes the entry up to its '=', at most 13 characters: `.txt=edit` gives `.txt`, and
            // with `C:\DOC\memo` in the buffer the search is for `C:\DOC\memo.txt`. The entry may
            // be a pattern, so the name FindFile reports replaces the buffer.
            size_t n = 0;
            while (entry[n] != '\0' && entry[n] != '=' && n < ExtensionEntryMax) ++n;
            if (base + n > MaxPathText) return true;
            char spec[MaxPath];
            std::memcpy(spec, buffer, base);
            std::memcpy(spec + base, entry, n);
            spec[base + n] = '\0';
            FileEntry file;
            char out[MaxPath];
            if (FindFile(FindFirst, spec, FindSingle | FindQuiet | 0x07, file, out) == 1) {
                CopyPath(std::span<char>(buffer, MaxPath), out);
                found = true;
                return false;
            }
            return true;
        });
        if (!found) buffer[base] = '\0';
        return found;
    }
};

// PATH holds a "." entry after a ';': the current directory is searched only there.
bool HasDotEntry(std::string_view path) {
    for (size_t at = path.find(";."); at != std::string_view::npos; at = path.find(";.", at + 1)) {
        const size_t after = at + 2;
        // `C:\BIN;.;D:\X` and `C:\BIN;.` count. `C:\BIN;..\X` does not, because another dot
        // follows the first.
        if (after == path.size() || path[after] == ';') return true;
    }
    return false;
}

bool IsPathSeparatorChar(char c) { return c == ';' || c == ',' || c == '='; }

int Unresolved(char* cmd) {
    if (GetAlias("UNKNOWN_CMD") == nullptr) return ReportError(ErrUnknownCommand, Resolve.commandWord);
    // The alias may itself name an unknown command and come back here. Counting comes before the
    // test, so ten nested rounds pass and the eleventh reports the loop.
    if (++Resolve.unknownNesting > UnknownCmdLimit) {
        Resolve.unknownNesting = 0;
        return ReportError(ErrUnknownCmdLoop, cmd);
    }
    // The 14 covers `UNKNOWN_CMD ` (12 characters) and the NUL with one to spare: a command of
    // 1010 characters passes, one of 1011 does not.
    if (std::strlen(cmd) + 14 > AssociationLineMax) {
        Resolve.unknownNesting = 0;
        return ReportError(ErrLineTooLong, cmd);
    }
    // Built aside first, so the copy also works when `cmd` points into Shell.LineBuffer.
    char line[LineBufferSize];
    FormatToBuffer(line, "UNKNOWN_CMD %s", cmd);
    std::memcpy(Shell.LineBuffer, line, std::strlen(line) + 1);
    const int result = ExecuteLine(Shell.LineBuffer, 0);
    Resolve.unknownNesting = 0;
    return result;
}

int RunAssociated(const char* program, const char* path, const char* arguments) {
    // The 1 is the blank between program and path, so the finished line has at most 1023
    // characters.
    if (std::strlen(path) + std::strlen(program) + std::strlen(arguments) + 1 >= AssociationLineMax) {
        return ReportError(ErrLineTooLong);
    }
    if (AssociationNesting >= AssociationNestingLimit) return ReportError(ErrStackOverflow, path);
    char line[LineBufferSize];
    FormatToBuffer(line, "%s %s%s", program, path, arguments);
    std::memcpy(Shell.LineBuffer, line, std::strlen(line) + 1);
    struct Nesting {
        Nesting() { ++AssociationNesting; }
        // Runs on unwinding too, so a command left through an exception does not use up a round
        // for good.
        ~Nesting() { --AssociationNesting; }
    } nesting;
    return ExecuteLine(Shell.LineBuffer, 0);
}

// The external command text stays valid while the command runs, not longer.
struct ExternalCommandScope {
    // Saved so that a nested external command gives the outer one its text back.
    char* previous = Resolve.externalCommand;
    explicit ExternalCommandScope(char* cmd) { Resolve.externalCommand = cmd; }
    ~ExternalCommandScope() { Resolve.externalCommand = previous; }
    ExternalCommandScope(const ExternalCommandScope&) = delete;
    ExternalCommandScope& operator=(const ExternalCommandScope&) = delete;
};

} // namespace

char* SearchExecutable(const char* name) {
    Search search;
    char* buffer = search.buffer;
    // Double quotes only group a name that holds blanks; they are no part of it.
    size_t n = 0;
    for (const char* p = name; *p != '\0' && n < MaxPathText; ++p) {
        if (*p != '"') buffer[n++] = *p;
    }
    buffer[n] = '\0';
    if (n == 0) return nullptr;
    search.explicitExtension = !ExtensionPart(buffer).empty();
    if (search.explicitExtension) search.shortNamesOnly = FileSystemKind(buffer) == 0;

    // A name with `...` is expanded to a full path and tested in that one place; PATH plays no
    // part, just as for a name with a directory below.
    if (std::strstr(buffer, "...") != nullptr) {
        if (MakeFullPath(std::span<char>(buffer, MaxPath), true) == nullptr) return nullptr;
        return search.Test() ? buffer : nullptr;
    }
    if (!PathPart(buffer).empty()) return search.Test() ? buffer : nullptr;

    char fileName[MaxPath];
    // Kept apart because the buffer is rebuilt from the next PATH directory for each try.
    CopyPath(fileName, buffer);
    const char* pathValue = GetEnvVar("PATH");
    if (pathValue == nullptr) return search.Test() ? buffer : nullptr;
    const std::string path(pathValue); // the environment block may be re-read meanwhile
    // Without a `.` entry the current directory is tried before the listed ones.
    if (!HasDotEntry(path) && search.Test()) return buffer;

    size_t at = 0;
    for (;;) {
        while (at < path.size() && IsPathSeparatorChar(path[at])) ++at;
        size_t end = at;
        while (end < path.size() && !IsPathSeparatorChar(path[end])) ++end;
        // Separators were skipped above, so an empty entry means that PATH is used up.
        if (end == at) return nullptr;
        const std::string_view dir(path.data() + at, end - at < PathEntryMax ? end - at : PathEntryMax);
        at = end;
        CopyPath(std::span<char>(buffer, MaxPath), dir);
        if (!AppendPathComponent(std::span<char>(buffer, MaxPath), fileName)) continue;
        if (search.Test()) return buffer;
    }
}

const char* FindAssociation(const char* path) {
    std::string_view ext = ExtensionPart(path);
    if (!ext.empty()) ext.remove_prefix(1);
    char extension[MaxPath];
    CopyPath(extension, ext);
    const char* program = "";
    ForEachAssociation([&](const char* entry) {
        // MatchWildcard gives 0 for a match. With `.txt=edit.exe` in the environment, `memo.txt`
        // is answered with `edit.exe`. The result points into that entry, so it has to be copied
        // before the environment can change.
        if (MatchWildcard(entry + 1, extension, true) != 0) return true;
        const char* eq = std::strchr(entry, '=');
        if (eq == nullptr) return true;
        program = eq + 1;
        return false;
    });
    return program;
}

int RunBatchFile(char* path, char* arguments) {
    if (StartBatchHook == nullptr) return ReportError(ERROR_NOT_SUPPORTED, path);
    return InvokeHandler(path, arguments, StartBatchHook, FlagQ | FlagT | FlagC);
}

int RunExternal(char* cmd, const char* word) {
    char name[MaxPath];
    CommandName(word != nullptr ? word : "", name);
    CopyPath(Resolve.commandWord, name);
    UpperCase(Resolve.commandWord);

    // A wildcard cannot name a program, so such a word goes to Unresolved without a search.
    if (name[0] == '\0' || std::strpbrk(name, "?*[") != nullptr) return Unresolved(cmd);
    const char* found = SearchExecutable(name);
    if (found == nullptr) return Unresolved(cmd);

    {
        char text[LineBufferSize + 16];
        if (Exec.NoAtMark) {
            FormatToBuffer(text, "CMDLINE=%s", cmd);
        } else {
            FormatToBuffer(text, "CMDLINE");
        }
        SetEnvVar(text);
    }
    ExternalCommandScope scope(cmd);

    char* arguments = ArgumentsOf(cmd);
    char path[MaxPath];
    // Copied out of Resolve.searchBuffer, which the next search reuses.
    CopyPath(path, found);
    if (MakeFullPath(std::span<char>(path, MaxPath), false) == nullptr) return ResultError;
    UpperCase(path);

    const std::string_view ext = ExtensionPart(path);
    if (EqualNoCase(ext, ".com") || EqualNoCase(ext, ".exe")) {
        const int result = InvokeHandler(path, arguments, LaunchProgram, FlagQ | FlagC);
        Shell.LastExitCode = result;
        return result;
    }
    if (EqualNoCase(ext, ".rex")) {
        // REXX runs the file only while `.rex` is listed. LoadRexx drops it when the library is
        // unusable, and the file then falls through to the associations.
        for (const char* listed : ExecutableExtensions()) {
            if (std::strcmp(listed, ".rex") == 0) return RunScript(path, arguments, 1);
        }
    }
    if (EqualNoCase(ext, ".cmd")) return RunScript(path, arguments, 0);
    if (EqualNoCase(ext, ".btm") || EqualNoCase(ext, ".bat")) return RunBatchFile(path, arguments);

    char program[LineBufferSize];
    FormatToBuffer(program, "%s", FindAssociation(path));
    // A file that exists but has no association ends as an unknown command too.
    if (program[0] == '\0') return Unresolved(cmd);
    char args[LineBufferSize];
    FormatToBuffer(args, "%s", arguments);
    return RunAssociated(program, path, args);
}
