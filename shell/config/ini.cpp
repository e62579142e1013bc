/*
 * Reads settings from an INI file or a single command-line directive into the shared Config
 * record. ReadIniFile takes one line at a time, asks the user about it if INIQuery is on, and
 * hands it to ParseDirective, which finds the table entry, cuts out the value by its type and
 * passes it to ApplyValue to be checked and stored. A refused line is reported and reading goes
 * on. A successful load sets Shell.IniFileRead, after which LoadDefaultIni does nothing.
 */
#include "shell/config/ini.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "shell/config/directives.h"
#include "shell/console/colours.h"
#include "shell/console/sound.h"
#include "shell/core/shell_state.h"
#include "shell/input/keymap.h"
#include "shell/input/keynames.h"
#include "shell/input/linereader.h"
#include "shell/input/readkey.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/chars.h"

IniInputHooks IniInput;

namespace {

constexpr const char* MsgInvalidItem = "Invalid item name";
constexpr const char* MsgInvalidNumber = "Invalid numeric value for";
constexpr const char* MsgInvalidCharacter = "Invalid character value for";
constexpr const char* MsgInvalidChoice = "Invalid choice value for";
constexpr const char* MsgInvalidColour = "Invalid color for";
constexpr const char* MsgInvalidKey = "Invalid key substitution for";
constexpr const char* MsgKeyMapFull = "Keystroke substitution table full";
constexpr const char* MsgStringOverflow = "String area overflow";
constexpr const char* MsgInvalidPath = "Invalid path or file name for";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int SectionValue(const char* text) {
    std::string_view name(text);
    while (!name.empty() && (IsBlank(name.back()) || name.back() == ']')) name.remove_suffix(1);
    if (EqualsNoCase(name, "Primary")) return IniSectionPrimary;
    if (EqualsNoCase(name, "Secondary")) return IniSectionSecondary;
    return IniSectionOther;
}

// A decimal number that is all digits with an optional leading minus, within [lo, hi].
bool ParseNumber(std::string_view text, int64_t lo, int64_t hi, int64_t& out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        // Tested after each digit, so v cannot overflow. The limit lies above every maximum in the
        // directive table.
        if (v > (int64_t{1} << 40)) return false;
    }
    if (negative) v = -v;
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

bool IsDirectory(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A path directive's value must name an existing directory (a file-name directive: its
// directory part must exist).
bool PathIsValid(const Directive& d, const std::string& path) {
    if (d.flags & DirNotValidated) return true;
    if (!(d.flags & DirFileName)) return IsDirectory(path);
    size_t cut = path.find_last_of("\\/:");
    if (cut == std::string::npos) return true;
    std::string dir = path.substr(0, cut + 1);
    // "C:\x\f" checks "C:\x"; a file in a root ("C:\f", "\f") checks the root itself.
    if (dir.size() > 1 && dir.back() != ':' && dir[dir.size() - 2] != ':') dir.pop_back();
    return IsDirectory(dir);
}

// The value's text: strings run to a tab, colours to a ";", everything else to a blank, tab
// or ";" (a path that begins with a quote runs to its closing quote).
std::string_view ValueText(const char* p, DirectiveType type) {
    const char* e = p;
    switch (type) {
    case DirString:
        while (*e != '\0' && *e != '\t') ++e;
        break;
    case DirColour:
        while (*e != '\0' && *e != ';') ++e;
        break;
    case DirPath:
        if (*e == '"') {
            const char* close = std::strchr(e + 1, '"');
            if (close != nullptr) {
                e = close + 1;
                break;
            }
        }
        // A quote that is never closed falls through, and the path ends at the first blank, tab or
        // semicolon.
        [[fallthrough]];
    default:
        while (*e != '\0' && *e != ' ' && *e != '\t' && *e != ';') ++e;
        break;
    }
    return std::string_view(p, static_cast<size_t>(e - p));
}

std::string_view StripQuotes(std::string_view v) {
    if (!v.empty() && v.front() == '"') v.remove_prefix(1);
    if (!v.empty() && v.back() == '"') v.remove_suffix(1);
    return v;
}

int Refuse(DirectiveError& error, const char* message) {
    error.message = message;
    return 1;
}

int ApplyValue(const Directive& d, std::string_view value, ShellConfig& config, DirectiveError& error) {
    switch (d.type) {
    case DirCharacter: {
        // One character stands for itself; only longer text is looked up as a key name.
        if (value.size() == 1) {
            SetDirectiveField(config, d, static_cast<unsigned char>(value[0]));
            return 0;
        }
        KeyCode key = ParseKeyName(value);
        if (key == KeyNone) return Refuse(error, MsgInvalidCharacter);
        SetDirectiveField(config, d, key & 0xFF);
        return 0;
    }
    case DirSigned:
    case DirUnsigned: {
        int64_t v = 0;
        if (!ParseNumber(value, d.minimum, d.maximum, v)) return Refuse(error, MsgInvalidNumber);
        SetDirectiveField(config, d, v);
        return 0;
    }
    case DirChoice: {
        int index = ChoiceIndex(d, value);
        if (index < 0) return Refuse(error, MsgInvalidChoice);
        SetDirectiveField(config, d, index);
        return 0;
    }
    case DirColour: {
        std::string text(value);
        int attribute = ParseColourAttribute(text.c_str());
        // Foreground and background must differ, or the text could not be seen: 0x17 compares 7
        // with 1 and passes, 0x11 is refused.
        if (attribute < 0 || (attribute & 0x0F) == (attribute >> 4)) return Refuse(error, MsgInvalidColour);
        SetDirectiveField(config, d, attribute);
        return 0;
    }
    case DirKey: {
        KeyCode key = ParseKeyName(value);
        if (key == KeyNone) return Refuse(error, MsgInvalidKey);
        if (AddKeyMapping(config, key, static_cast<uint32_t>(d.defaultValue)) != KeyMapDone) {
            return Refuse(error, MsgKeyMapFull);
        }
        return 0;
    }
    case DirString:
        if (SetConfigString(config, DirectiveStringField(config, d), value) != ConfigStringDone) {
            return Refuse(error, MsgStringOverflow);
        }
        return 0;
    case DirPath: {
        std::string path(StripQuotes(value));
        // A pair of quotes with nothing inside is refused here and does not clear the setting.
        if (path.empty() || !PathIsValid(d, path)) return Refuse(error, MsgInvalidPath);
        if (SetConfigString(config, DirectiveStringField(config, d), path) != ConfigStringDone) {
            return Refuse(error, MsgStringOverflow);
        }
        return 0;
    }
    case DirClearKeyMap:
        ClearKeyMap(config);
        return 0;
    }
    return 0;
}

// Closes the INI file however the reading ends (a break may unwind through the query).
struct IniFile {
    int handle;
    ~IniFile() {
        if (handle >= 0) HandleClose(handle);
    }
};

int ReadQueryKey(int flags) {
    if (IniInput.readKey != nullptr) return IniInput.readKey(flags);
    return ReadKey(static_cast<uint32_t>(flags));
}

void QueryBeep() {
    if (IniInput.errorBeep != nullptr) {
        IniInput.errorBeep();
    } else {
        Console::ErrorBeep();
    }
}

// Lets the user change the line. Until the line editor is installed, a line typed at the
// console replaces it (an empty one keeps it); redirected input holds the commands to run
// and is left alone.
void EditQueryLine(char (&line)[MaxIniLine + 1]) {
    if (LineReader.editLine != nullptr) {
        LineReader.editLine(line, MaxIniLine, 0x028);
        return;
    }
    if (!StdInIsConsole()) return;
    char text[MaxIniLine + 1];
    if (ReadBatchLine(0, text, MaxIniLine, 0x028) > 0 && text[0] != '\0') std::memcpy(line, text, sizeof text);
}

enum QueryAnswer { QueryProcess, QuerySkip, QueryStop };

// Repeats the prompt until a known answer comes. The line is the caller's buffer, so an edit
// reaches ParseDirective.
QueryAnswer AskAboutLine(char (&line)[MaxIniLine + 1]) {
    for (;;) {
        PrintFormatted("%s  (Y/N/Q/R/E) ? ", line);
        int key = ReadQueryKey(KeyUpperCase | KeyFromConsole | KeyNewline);
        switch (key) {
        case 'Y':
            return QueryProcess;
        case 'N':
            return QuerySkip;
        case 'Q':
        case KeyNone: // no more input: nothing can answer the rest
            return QueryStop;
        case 'R':
            // ReadIniFile tests this before each line, so the questions stop from the next line
            // on.
            Config.INIQuery = 0;
            return QueryProcess;
        case 'E':
            // The changed line is not shown again for an answer. If it is now blank or a comment,
            // ParseDirective finds no name and does nothing.
            EditQueryLine(line);
            return QueryProcess;
        default:
            PutChar(1, '\b');
            QueryBeep();
            break;
        }
    }
}

void ReportLineError(int lineNumber, const char* path, const DirectiveError& error) {
    FormatToHandle(2, "Error on line %d of %s:\n  %s \"%s\"\n", lineNumber, path, error.message, error.name);
    // Read from the live record, so PauseOnError=No early in the file already covers the errors
    // below it.
    if (Config.PauseOnError) {
        FormatToHandle(2, "Press any key when ready...");
        ReadQueryKey(KeyNoEcho | KeyFromConsole | KeyNewline);
    }
}

int LoadIniPath(std::string_view name) {
    char full[MaxPath];
    std::string given(name);
    DWORD n = GetFullPathNameA(given.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return 1;
    // The first shell skips the Secondary section, a later shell the Primary one.
    const int skip = Config.ShellNumber == 0 ? IniSectionSecondary : IniSectionPrimary;
    if (ReadIniFile(full, skip) != 0) return 1;
    // Recorded only once the file could be opened; lines refused in it do not count as a failure.
    SetConfigString(Config, Config.IniFileName, full);
    Shell.IniFileRead = true;
    return 0;
}

} // namespace

// Returns a negative section value for a header, 1 for a refused line with the reason in error,
// and 0 otherwise. BeepFreq = 500 splits into the name BeepFreq and, past the blanks and the
// equals sign, the value 500, which ApplyValue checks against 0 to 20000.
int ParseDirective(const char* line, ShellConfig& config, int skip, DirectiveError& error) {
    error = DirectiveError{};
    const char* p = line;
    while (IsBlank(*p)) ++p;
    if (*p == '[') return -SectionValue(p + 1);
    // Comes after the header test, since a skipped section must still end at the next header.
    if (skip != 0) return 0;

    const char* nameStart = p;
    while (*p != '\0' && *p != ' ' && *p != ';' && *p != '=' && *p != '\t') ++p;
    error.name = std::string_view(nameStart, static_cast<size_t>(p - nameStart));
    if (error.name.empty()) return 0;
    const Directive* d = FindDirective(error.name);
    if (d == nullptr) return Refuse(error, MsgInvalidItem);
    // It takes no value, so it must run before the test for an empty one.
    if (d->type == DirClearKeyMap) return ApplyValue(*d, {}, config, error);

    while (IsBlank(*p) || *p == '=') ++p;
    std::string_view value = ValueText(p, d->type);
    // A name with nothing after it leaves the setting as it was.
    if (value.empty()) return 0;
    return ApplyValue(*d, value, config, error);
}

int ReadIniFile(const char* path, int skipSection) {
    IniFile file{HandleOpen(path, OpenRead)};
    if (file.handle < 0) return -1;
    char line[MaxIniLine + 1];
    int lineNumber = 0;
    int section = 0;
    uint32_t seen = 0;
    while (ReadBatchLine(file.handle, line, MaxIniLine, 0) > 0) {
        // Blank and comment lines count too, so that the number in a message matches the file.
        ++lineNumber;
        const char* first = line;
        while (IsBlank(*first)) ++first;
        if (*first == '\0' || *first == ';') continue;
        // Headers and lines of a section to be skipped are asked about as well. Answering N to a
        // header leaves the previous section in force.
        if (Config.INIQuery) {
            QueryAnswer answer = AskAboutLine(line);
            // Lines already applied stay, and the file still counts as read.
            if (answer == QueryStop) break;
            if (answer == QuerySkip) continue;
        }
        DirectiveError error;
        // The section is 0 before the first header, so lines at the top apply to every shell.
        // Below a header the mask is nonzero for the section to skip and for unknown names.
        int rc = ParseDirective(line, Config, (skipSection | IniSectionOther) & section, error);
        if (rc < 0) {
            section = -rc;
            if (section & 0xFF) seen |= static_cast<uint32_t>(section);
        } else if (rc == 1) {
            ReportLineError(lineNumber, path, error);
        }
    }
    Config.sectionsSeen = seen;
    return 0;
}

int LoadIniFile(const char* name) {
    if (name == nullptr) return 1;
    std::string_view n(name);
    // The prefix, the trailing blanks and the quotes come off in this order: with a blank still at
    // the end, the closing quote would not be the last character and the pair would stay.
    if (!n.empty() && n.front() == '@') n.remove_prefix(1);
    while (!n.empty() && IsBlank(n.back())) n.remove_suffix(1);
    if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
    if (n.empty()) return 1;
    return LoadIniPath(n);
}

void LoadDefaultIni() {
    if (Shell.IniFileRead) return;
    std::string path(Shell.ProgramPath);
    size_t cut = path.find_last_of("\\/:");
    path.resize(cut == std::string::npos ? 0 : cut + 1);
    path += "KIV.INI";
    if (LoadIniPath(path) != 0 && Config.BootDrive != 0) {
        std::string root = std::string(1, Config.BootDrive) + ":\\KIV.INI";
        char full[MaxPath];
        DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
        // No second try when the program already lies in the root of the boot drive, where the
        // same file has just failed.
        if (n == 0 || n >= sizeof full || !EqualsNoCase(full, root)) LoadIniPath(root);
    }
    // Set even when neither file was found, so a later call does not search again.
    Shell.IniFileRead = true;
}

int ApplyCommandLineDirective(const char* text) {
    if (text == nullptr) return 0;
    DirectiveError error;
    // A section header, a negative result, counts as success here. The message in error is not
    // shown; the caller learns only that the text was refused.
    return ParseDirective(text, Config, 0, error) == 1 ? 1 : 0;
}
