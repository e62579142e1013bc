/*
 * Builds the prompt text and the console title, and tells file systems apart. ShowPrompt takes the
 * PROMPT variable or a default chosen by the current drive, lets ExpandVariables work on the
 * variable's text in Shell.LineBuffer, and passes the result to ExpandPromptCodes, so a variable's
 * value can itself bring in $ codes. UpdateTitle works on the shared Title state instead: a call
 * without text fills an empty BaseTitle, and later calls build on it, so that call belongs before
 * the first one for a program.
 */
#include "shell/core/prompt.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "shell/batch/batch_state.h"
#include "shell/config/config.h"
#include "shell/core/shell_state.h"
#include "shell/system/datetime.h"
#include "shell/text/format.h"
#include "shell/vars/expand.h"
#include "shell/vars/lists.h"
#include "shell/vars/varlist.h"

TitleState Title;

namespace {

constexpr const char* DefaultTitle = "Kivo/NT Prompt";
constexpr int ProgramTitleBaseMax = 80;
constexpr int TitleTextRoom = 122;
constexpr uint32_t CaseKeepingVersion = 350; // from NT 3.50 on directories keep their case

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The current directory, or an empty text when it cannot be read.
std::string CurrentDirectory() {
    // On success the API returns the length without the terminator, but for too small a buffer it
    // returns the size needed, so n >= sizeof dir means that no path was stored.
    char dir[MAX_PATH + 1];
    DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
    return (n == 0 || n >= sizeof dir) ? std::string() : std::string(dir, n);
}

// The current directory of drive `letter` as the system keeps it.
std::string DriveDirectory(char letter) {
    const char spec[3] = {letter, ':', '\0'};
    char full[MAX_PATH + 1];
    DWORD n = GetFullPathNameA(spec, sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return std::string();
    // Only a root keeps its backslash.
    if (n > 3 && (full[n - 1] == '\\' || full[n - 1] == '/')) --n;
    return std::string(full, n);
}

std::string Upper(std::string s) {
    for (char& c : s) c = UpperChar(c);
    return s;
}

std::string LowerCase(std::string s) {
    if (!s.empty()) CharLowerBuffA(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// "h:mm:ss" with the suffix; without seconds the separator and seconds go, the suffix stays.
std::string Time(bool hour24, bool seconds) {
    char text[32];
    TimeText(text, hour24);
    std::string t(text);
    if (!seconds && t.size() >= 8) t.erase(5, 3);
    return t;
}

int CurrentDrive() {
    const std::string dir = CurrentDirectory();
    if (dir.size() >= 2 && dir[1] == ':' && IsLetter(dir[0])) return UpperChar(dir[0]) - 'A' + 1;
    return 0;
}

} // namespace

// The first switch handles the codes whose case matters (d, m, t, p, x) and continues the loop.
// The others reach a second switch on the lower-cased code, so "$G" and "$g" both give '>'. A '$'
// that ends the text is shown as it stands.
std::string ExpandPromptCodes(const char* prompt, int drive) {
    std::string out;
    for (const char* p = prompt; *p != '\0'; ++p) {
        if (*p != '$' || p[1] == '\0') {
            out += *p;
            continue;
        }
        const char code = *++p;
        switch (code) {
        case 'd': {
            char longDate[64], shortDate[32];
            DateText(longDate, 0);
            DateText(shortDate, 1);
            out.append(longDate, std::min<size_t>(4, std::strlen(longDate)));
            out += shortDate;
            continue;
        }
        case 'D': {
            char longDate[64];
            DateText(longDate, 0);
            out += longDate;
            continue;
        }
        case 'M': out += Time(false, false); continue;
        case 'm': out += Time(true, false); continue;
        case 'T': out += Time(false, true); continue;
        case 't': out += Time(true, true); continue;
        case 'P': {
            std::string dir = CurrentDirectory();
            // Below version 350 the path is shown in capitals unless the drive is HPFS (kind 1).
            // The order of the tests spares newer systems the volume query.
            if (Shell.OsVersionNumber < CaseKeepingVersion && FileSystemKind(dir.c_str()) != 1) dir = Upper(dir);
            out += dir;
            continue;
        }
        case 'p': out += LowerCase(CurrentDirectory()); continue;
        case 'X':
        case 'x': {
            std::string dir;
            // A letter right after the code is taken as a drive, along with an optional colon:
            // "$xd:" shows the directory of D:, and in "$xabc" only "bc" is left as text.
            if (IsLetter(p[1])) {
                dir = DriveDirectory(p[1]);
                ++p;
                if (p[1] == ':') ++p;
            } else {
                dir = CurrentDirectory();
            }
            out += (code == 'X') ? Upper(dir) : dir;
            continue;
        }
        default: break;
        }
        switch (Lower(code)) {
        case '$':
        case 'i': out += '$'; break;
        case 'a': out += '&'; break;
        case 'b': out += '|'; break;
        case 'c': out += '('; break;
        case 'e': out += '\x1b'; break;
        case 'f': out += ')'; break;
        case 'g': out += '>'; break;
        case 'h': out += "\b \b"; break;
        case 'l': out += '<'; break;
        case 'n':
            if (drive > 0) out += static_cast<char>('A' + drive - 1);
            break;
        case 'q': out += '='; break;
        case 'r': {
            char n[16];
            FormatToBuffer(n, "%d", Shell.LastExitCode);
            out += n;
            break;
        }
        case 's': out += ' '; break;
        case 'v': out += Shell.OsVersionText; break;
        case 'z': {
            char n[16];
            FormatToBuffer(n, "%u", Config.ShellNumber);
            out += n;
            break;
        }
        case '_': out += '\n'; break;
        default: break; // an unknown code shows nothing
        }
    }
    return out;
}

void ShowPrompt() {
    const int drive = CurrentDrive();
    const char* source = (drive == 1 || drive == 2) ? "[$n]" : "[$p]";
    if (const char* prompt = GetEnvVar("PROMPT")) {
        // Working on a copy leaves the variable unchanged but overwrites whatever Shell.LineBuffer
        // held, so a caller must be done with the old line by now.
        FormatToBuffer(Shell.LineBuffer, "%s", prompt);
        ExpandVariables(Shell.LineBuffer, 1); // after an error: the text as far as it got
        source = Shell.LineBuffer;
    }
    const std::string text = ExpandPromptCodes(source, drive);
    PutText(text);
}

void UpdateTitle(const char* text) {
    if (Shell.Transient) return;
    char current[TitleMax + 1] = "";
    GetConsoleTitleA(current, sizeof current);
    char title[TitleMax + 1];
    if (text != nullptr) {
        // This shortens the stored base title itself, so the cut lasts. With at most 80 characters
        // there, the base, " - " and the text come to at most 125, which fits TitleMax: a base of
        // 14 leaves 122 - 14 = 108 for the text.
        Title.BaseTitle[ProgramTitleBaseMax] = '\0';
        const int room = TitleTextRoom - static_cast<int>(std::strlen(Title.BaseTitle));
        FormatToBuffer(title, "%s - %.*s", Title.BaseTitle, room > 0 ? room : 0, text);
    } else if (Title.BaseTitle[0] == '\0') {
        // Only the part after the last separator or colon is compared, so a console titled with
        // the full path of the shell's program gets DefaultTitle. Another nonempty title is
        // adopted as the base.
        const char* name = current;
        for (const char* p = current; *p != '\0'; ++p) {
            if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
        }
        const bool ours = current[0] == '\0' || SameName(name, Shell.ProgramName);
        FormatToBuffer(Title.BaseTitle, "%.*s", TitleMax, ours ? DefaultTitle : current);
        FormatToBuffer(title, "%s", Title.BaseTitle);
    } else {
        const char* batch = (BatchRunning() && Title.batchTitle) ? Title.batchTitle() : nullptr;
        FormatToBuffer(title, "%s", (batch && *batch) ? batch : Title.BaseTitle);
    }
    SetConsoleTitleA(title);
}

int FileSystemKind(const char* path) {
    char root[4] = {'\0', ':', '\\', '\0'};
    if (path != nullptr && IsLetter(path[0]) && path[1] == ':') {
        root[0] = path[0];
    } else {
        const std::string dir = CurrentDirectory();
        root[0] = (dir.size() >= 2 && dir[1] == ':') ? dir[0] : 'C';
    }
    char system[32] = "";
    DWORD maxName = 0;
    // Without this mode an empty removable drive could bring up a system error dialog. The mode is
    // process-wide, so it is put back right after the query.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    const BOOL ok = GetVolumeInformationA(root, nullptr, 0, nullptr, &maxName, nullptr, system, sizeof system);
    SetErrorMode(oldMode);
    if (!ok) {
        std::strcpy(system, "FAT");
        maxName = 0;
    }
    if (SameName(system, "HPFS")) return 1;
    if (SameName(system, "NTFS")) return 2;
    // The three-character comparison accepts "FAT32" too. A name limit of 255 gives 3 and one of
    // 12 gives 0, as does the 0 set above for a volume that cannot be queried.
    if (std::strncmp(system, "FAT", 3) == 0 || SameName(system, "LAN")) return maxName <= 128 ? 0 : 3;
    return 4;
}
