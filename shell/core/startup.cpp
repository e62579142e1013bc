/*
 * Brings the shell process up, runs an initial command if one was given, then reads and executes
 * lines until input ends. ShellMain drives it: StartupSequence fills the global Shell and splits
 * the command line, ProcessSwitches consumes the leading switches, and configuration, lists and
 * hooks follow before the start-up batch runs. The order matters because later steps read what
 * earlier ones stored, such as the decimal separator used in the version text. Unwindings land in
 * a RecoveryPoint: during start-up they end the process, while in the main loop they cost just the
 * current line. A transient shell skips the banner and the main loop.
 */
#include "shell/core/startup.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "shell/batch/batch_state.h"
#include "shell/batch/block_state.h"
#include "shell/batch/frames.h"
#include "shell/config/config.h"
#include "shell/config/ini.h"
#include "shell/console/screen.h"
#include "shell/core/breaks.h"
#include "shell/core/executor.h"
#include "shell/core/exit.h"
#include "shell/core/handover.h"
#include "shell/core/parser.h"
#include "shell/core/prompt.h"
#include "shell/core/rexx.h"
#include "shell/core/shell_block.h"
#include "shell/core/shell_state.h"
#include "shell/core/exec_hooks.h"
#include "shell/files/descriptions.h"
#include "shell/files/selection.h"
#include "shell/input/editor.h"
#include "shell/input/linereader.h"
#include "shell/system/datetime.h"
#include "shell/system/log.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"
#include "shell/vars/expand.h"
#include "shell/vars/functions.h"
#include "shell/vars/lists.h"
#include "shell/text/chars.h"

ShellState Shell{};

namespace {

// Changes ASCII letters alone, whatever the locale: 'c' (99) becomes 'C' (67), and accented bytes
// pass through as they are.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Cuts a source that is too long to capacity - 1 characters and still terminates it. The two
// buffers must not overlap.
void CopyText(char* dest, size_t capacity, const char* src) {
    std::snprintf(dest, capacity, "%s", src);
}

bool IsExistingFile(const char* path) {
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The test for INVALID_FILE_ATTRIBUTES has to stay: that value has every bit set, so a missing
// path would otherwise count as a directory.
bool IsExistingDirectory(const char* path) {
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Remove the enclosing quotes of a whole text when its quoted first word names no file.
void StripEnclosingQuotes(char* text) {
    size_t len = std::strlen(text);
    // The length test keeps a lone quote from serving as both ends. It also guarantees that the
    // search for a closing quote below finds one.
    if (len < 2 || text[0] != '"' || text[len - 1] != '"') return;
    char word[MAX_PATH] = "";
    const char* close = std::strchr(text + 1, '"');
    size_t wlen = static_cast<size_t>(close - (text + 1));
    if (wlen < sizeof word) {
        std::memcpy(word, text + 1, wlen);
        word[wlen] = '\0';
        // A text such as "C:\a b.exe" "x" starts and ends with quotes that belong to two different
        // words, so an existing file in the first word leaves the text untouched.
        if (IsExistingFile(word)) return;
    }
    // For "dir /w" with its quotes, len is 8: six characters move down one place and the
    // terminator goes to index 6.
    std::memmove(text, text + 1, len - 2);
    text[len - 2] = '\0';
}

// Runs twice: early, because the version and banner texts need the separator, and again in
// ShellMain once the configuration has been loaded.
void ReadLocale() {
    LoadLocale();
    Shell.DecimalSeparator = CurrentLocale().decimalSeparator;
    Shell.ThousandsSeparator = CurrentLocale().thousandsSeparator;
    SetThousandsSeparator(Shell.ThousandsSeparator);
}

// Needs ReadLocale first, since the decimal separator goes into OsVersionText.
void ReadVersion() {
    OSVERSIONINFOA v{};
    // GetVersionExA fails unless the size field is filled in beforehand.
    v.dwOSVersionInfoSize = sizeof v; // 148 bytes
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExA(&v);
#pragma GCC diagnostic pop
    std::snprintf(Shell.OsVersionText, sizeof Shell.OsVersionText, "%lu%c%lu", v.dwMajorVersion,
                  Shell.DecimalSeparator, v.dwMinorVersion);
    // Major and minor share one number for easy comparison: 4.0 gives 400 and 6.2 gives 602.
    Shell.OsVersionNumber = v.dwMajorVersion * 100 + v.dwMinorVersion;
    // On the Windows 95 family the high word repeats the version number, so just the low word is
    // the build.
    Shell.OsBuildNumber = v.dwBuildNumber & 0xFFFF;
    Shell.Windows95 = v.dwPlatformId == 1;
}

// KERNEL32 entries looked up by name; absent ones are simply not used.
struct KernelEntries {
    HMODULE module = nullptr;
    HMODULE vdmModule = nullptr;
    FARPROC freeEnvironmentStrings = nullptr;
    FARPROC vdmCurrentDirectories = nullptr; // never called: it is a stub that aborts under Wine
} Kernel;

// Depends on Shell.Windows95 from ReadVersion; where that is set, module and
// freeEnvironmentStrings stay null.
void LoadKernelEntries() {
    if (!Shell.Windows95) {
        Kernel.module = LoadLibraryA("KERNEL32.DLL");
        if (Kernel.module) Kernel.freeEnvironmentStrings = GetProcAddress(Kernel.module, "FreeEnvironmentStringsA");
    }
    Kernel.vdmModule = LoadLibraryA("KERNEL32.DLL");
    if (Kernel.vdmModule) Kernel.vdmCurrentDirectories = GetProcAddress(Kernel.vdmModule, "GetVDMCurrentDirectories");
}

void OpenConsole() {
    Shell.StdIn = GetStdHandle(STD_INPUT_HANDLE);
    Shell.StdOut = GetStdHandle(STD_OUTPUT_HANDLE);
    Shell.StdErr = GetStdHandle(STD_ERROR_HANDLE);
    // The standard handles may be redirected to files or pipes. CONIN$ and CONOUT$ reach the
    // console itself even then.
    Shell.ConIn = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    Shell.ConOut = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    HandleSetText(0, true);
    HandleSetText(1, true);
    HandleSetText(2, true);
    // These calls fail without effect on a redirected handle, so their results are not checked.
    SetConsoleMode(static_cast<HANDLE>(Shell.StdIn), 0x0F);
    SetConsoleMode(static_cast<HANDLE>(Shell.StdOut), 3);
    SetConsoleMode(static_cast<HANDLE>(Shell.StdErr), 3);
    // GetActiveWindow gives nothing to a console process on current Windows; the console's
    // own window is what is meant.
    Shell.ConsoleWindow = GetConsoleWindow();
}

// Must follow both ReadLocale and the reading of ProgramPath. With '.' as separator the banner
// ends in 2.51B.
void BuildTexts() {
    std::snprintf(Shell.BannerText, sizeof Shell.BannerText, "Kivo for Windows NT %u%c%02u%c", 2u,
                  Shell.DecimalSeparator, 51u, 'B');
    std::snprintf(Shell.VersionText, sizeof Shell.VersionText, "2%c51", Shell.DecimalSeparator);
    CopyText(Shell.HelpFilePath, sizeof Shell.HelpFilePath, Shell.ProgramPath);
    // Points into HelpFilePath itself, so the file name is replaced in place: C:\bin\kiv.exe
    // becomes C:\bin\KIV.HLP. The room left is the buffer size less the 7 characters before the
    // name.
    char* name = const_cast<char*>(FileNamePart(Shell.HelpFilePath));
    size_t room = sizeof Shell.HelpFilePath - static_cast<size_t>(name - Shell.HelpFilePath);
    std::snprintf(name, room, "KIV.HLP");
}

// Re-enter the current directory so the per-drive "=X:" entry records it.
void ReenterCurrentDirectory() {
    char dir[MAX_PATH + 1];
    DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
    // Zero means failure; a count of at least the buffer size is the size required, and dir then
    // holds no usable path.
    if (n == 0 || n >= sizeof dir) return;
    SetCurrentDirectoryA(dir);
    // A network path has no drive letter and gets no entry. For c:\work the variable "=C:" is set
    // to c:\work.
    if (dir[1] == ':') {
        char name[4] = {'=', Upper(dir[0]), ':', '\0'};
        SetProcessVariable(name, dir);
    }
}

// Gives the drive letter of the system directory, or that of the shell's own program when the
// directory can't be had. ProgramPath must be set by then.
char BootDriveCandidate() {
    char sys[256];
    UINT n = GetSystemDirectoryA(sys, sizeof sys);
    if (n > 0 && n < sizeof sys) return Upper(sys[0]);
    return Upper(Shell.ProgramPath[0]);
}

// The command line after the program's own name, leading blanks and tabs removed.
void BuildCommandTail() {
    const char* line = GetCommandLineA();
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    // Blanks inside quotes do not end the program name, so "C:\my dir\kiv.exe" /C dir leaves /C
    // dir.
    bool quoted = false;
    while (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
        if (*p == '"') quoted = !quoted;
        ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    // The argument pointers made later point into this copy, so it must stay in place and
    // unchanged while they are in use.
    CopyText(Shell.CommandTail, sizeof Shell.CommandTail, p);
    StripEnclosingQuotes(Shell.CommandTail);
}

void ApplyWindowPlacement() {
    HWND window = static_cast<HWND>(Shell.ConsoleWindow);
    if (window == nullptr || Config.WindowState == 0) return;
    // The current placement is read first so that fields not set below keep their values when it
    // is written back.
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (!GetWindowPlacement(window, &wp)) return;
    switch (Config.WindowState) {
    case 1: wp.showCmd = SW_SHOWMAXIMIZED; break;
    case 2: wp.showCmd = SW_SHOWMINIMIZED; break;
    case 3:
        wp.showCmd = SW_SHOWNORMAL;
        wp.rcNormalPosition.left = static_cast<LONG>(Config.WindowX);
        wp.rcNormalPosition.top = static_cast<LONG>(Config.WindowY);
        // The rectangle holds edges, not sizes: X 100 with width 640 gives a right edge of 740.
        wp.rcNormalPosition.right = static_cast<LONG>(Config.WindowX + Config.WindowWidth);
        wp.rcNormalPosition.bottom = static_cast<LONG>(Config.WindowY + Config.WindowHeight);
        break;
    default: return;
    }
    SetWindowPlacement(window, &wp);
}

// The pointers refer to Shell.CommandTail and own nothing. Words are not cut apart there, so each
// entry runs on to the end of the tail; this lets initialCommand carry its own arguments.
struct StartupArguments {
    char* argv[MaxShellArguments + 1] = {};
    int argc = 0;
    int next = 0;                 // index of the first argument not yet consumed
    char* initialCommand = nullptr;
    bool noCtrlHandler = false;
};

// Switch processing; sets args.initialCommand to the first argument that is no switch.
void ProcessSwitches(StartupArguments& args) {
    // Taken once, so an INI file loaded inside the loop does not change how the remaining words
    // are read.
    const char sw = Config.SwitchChar;
    while (args.next < args.argc) {
        char* arg = args.argv[args.next];
        if (arg[0] != sw && arg[0] != '-' && arg[0] != '@') break;
        if (arg[0] == '@') {
            char word[MAX_PATH];
            FirstArgumentWord(arg, word, sizeof word);
            // A file that does not load ends switch processing, and the word with its '@' becomes
            // the initial command.
            if (LoadIniFile(word) != 0) break;
            ++args.next;
            continue;
        }
        if (arg[0] == sw && arg[1] == sw) {
            // Loaded before the directive is applied, so that the directive can override what the
            // file sets.
            LoadDefaultIni();
            if (ApplyCommandLineDirective(arg + 2) != 0) ReportError(ErrCommandLineDirective, arg);
            ++args.next;
            continue;
        }
        const char letter = Upper(arg[1]);
        // A '-' word is a switch only for the letters that change what the shell does; any
        // other '-' word (such as -x) is the initial command.
        if (arg[0] == '-' && std::strchr("CKLS", letter) == nullptr) break;
        switch (letter) {
        case 'C': {
            Shell.Transient = true;
            // For /Cdir the entry is moved on to "dir" and the loop looks at it again; for "/C
            // dir" the next entry is already the command. Switches after /C are therefore still
            // processed.
            if (arg[2] != '\0' && !IsDelimiter(arg[2])) {
                args.argv[args.next] = arg + 2; // /Cdir: the text is the next argument
            } else {
                ++args.next;
            }
            // /C followed by nothing but the shell's own name asks for a plain shell, so it stays
            // interactive. The comparison covers the rest of the tail, so a name with arguments
            // does not match. Inside a batch taken over from a parent the rule does not apply.
            if (Batch.current == -1 && args.next < args.argc &&
                EqualsNoCase(FileNamePart(args.argv[args.next]), Shell.ProgramName)) {
                Shell.Transient = false;
                ++args.next;
            }
            continue;
        }
        case 'K':
            Shell.Transient = false;
            // Just a letter or digit counts as text attached to /K. With anything else the whole
            // word is skipped, unlike /C, which takes over any character that is no delimiter.
            if ((arg[2] >= 'A' && arg[2] <= 'Z') || (arg[2] >= 'a' && arg[2] <= 'z') || (arg[2] >= '0' && arg[2] <= '9')) {
                args.argv[args.next] = arg + 2;
            } else {
                ++args.next;
            }
            continue;
        case 'L': {
            LoadDefaultIni();
            const char which = Upper(arg[2]);
            if (which == 'A') {
                Config.LocalAliases = 1;
            } else if (which == 'D') {
                Config.LocalDirHistory = 1;
            } else if (which == 'H') {
                Config.LocalHistory = 1;
            } else {
                // Plain /L, or /L with another letter, makes all three lists local.
                Config.LocalAliases = Config.LocalDirHistory = Config.LocalHistory = 1;
            }
            ++args.next;
            continue;
        }
        case 'S':
            args.noCtrlHandler = true;
            ++args.next;
            continue;
        case 'A':
        case 'Q':
        case 'U':
        case 'X':
            ++args.next;
            continue;
        default:
            // A lone '-' at the end of the tail gets here, because strchr also finds the
            // terminating null of "CKLS". This break leaves the switch and the next one the loop,
            // making the dash the initial command.
            if (arg[0] == '-') break;
            ReportError(ERROR_INVALID_PARAMETER, arg);
            ++args.next;
            continue;
        }
        break;
    }
    if (args.next < args.argc) args.initialCommand = args.argv[args.next];
}

void StartupSequence(StartupArguments& args) {
    InstallBatchSupport();
    // 1-4: own path, locale, version, KERNEL32 entries, the REXX library.
    DWORD n = GetModuleFileNameA(nullptr, Shell.ProgramPath, MaxPath);
    // A full buffer means the path was cut, and older Windows does not terminate it in that case.
    if (n >= MaxPath) Shell.ProgramPath[MaxPath - 1] = '\0';
    ReadLocale();
    ReadVersion();
    LoadKernelEntries();
    LoadRexx();
    // 5: console and process basics.
    OpenConsole();
    // Has to come before AdoptHandover, or it would wipe the state taken over from the parent. A
    // current of -1 means that no batch file is running.
    std::memset(&Batch, 0, sizeof Batch);
    Batch.current = -1;
    Shell.LowestFrame = -1;
    BuildTexts();
    InitMasterEnv(); // a failure is reported by CreateLists, which tries again
    ReenterCurrentDirectory();
    Shell.ProcessId = GetCurrentProcessId();
    const char boot = BootDriveCandidate();
    // 6: a pipe child takes over its parent's batch state.
    AdoptHandover();
    // 7: the cursor shape of the editing mode.
    Console::SetCursorShape(false);
    // 8: shell number and configuration.
    if (!AttachShellBlock(boot)) {
        ReportError(ERROR_NOT_ENOUGH_MEMORY);
        ExitProcess(2);
    }
    // 9-11: command tail, arguments, program name.
    BuildCommandTail();
    // The span leaves out the last element of argv, which therefore stays null as an end mark.
    args.argc = SplitArguments(Shell.CommandTail, std::span<char*>(args.argv, MaxShellArguments));
    const char* programName = Shell.ProgramPath;
    // A leading directory name is consumed here, so ProcessSwitches starts at the second argument.
    // The entry runs to the end of the tail, so its first word is copied out for the test.
    if (args.argc > 0 && args.argv[0][0] != Config.SwitchChar) {
        char word[MAX_PATH];
        FirstArgumentWord(args.argv[0], word, sizeof word);
        if (IsExistingDirectory(word)) {
            programName = "KIV.EXE";
            args.next = 1;
        }
    }
    // ProcessSwitches compares the word after /C with this name, so it must be set before the
    // switches are read.
    CopyText(Shell.ProgramName, sizeof Shell.ProgramName, FileNamePart(programName));
    // 12: the base console title.
    Title.BaseTitle[0] = '\0';
    UpdateTitle();
}

} // namespace

void ShowBanner() {
    PrintFormatted(Shell.Windows95 ? "\n%s   Win95 %s\n" : "\n%s   Windows NT %s\n", Shell.BannerText,
                   Shell.OsVersionText);
    char line[256];
    // The message goes through "%s" so that a percent sign in it is not read as a format.
    PrintFormatted("%s", GetPackedMessage(21, line));
    PutNewline();
}

// Returns a pointer into path, not a copy. C:kiv.exe gives kiv.exe, and a path ending in a
// separator gives an empty string.
const char* FileNamePart(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    }
    return name;
}

// Quotes are copied along with the word, and delimiters between them do not end it. A word too
// long is cut to capacity - 1 characters; capacity must be at least 1.
void FirstArgumentWord(const char* arg, char* out, int capacity) {
    int len = 0;
    bool quoted = false;
    for (const char* p = arg; *p && (quoted || !IsDelimiter(*p)); ++p) {
        if (*p == '"') quoted = !quoted;
        if (len < capacity - 1) out[len++] = *p;
    }
    out[len] = '\0';
}

// Records where words begin and writes no terminators: "/S dir /w" gives "/S dir /w", "dir /w" and
// "/w". Words beyond the size of argv are left out of the count.
int SplitArguments(char* tail, std::span<char*> argv) {
    int count = 0;
    char* p = tail;
    while (*p != '\0' && static_cast<size_t>(count) < argv.size()) {
        argv[count++] = p;
        p = SkipDelimiters(QuotedWordEnd(p));
    }
    return count;
}

void MainLoop() {
    // True at first so that the first pass clears any block state left from start-up.
    bool unwound = true;
    for (;;) {
        Batch.abort = 0;
        // An IFF block typed over several lines stays open from one line to the next, or
        // its ELSE branch would run as well; an unwinding (a break, a fatal error) closes it.
        // DO and the skip counters it suspends belong to batch files only.
        if (unwound) {
            Batch.iffSkip = 0;
            Batch.nesting = 0;
        } else {
            Batch.nesting &= IffNestingBits;
        }
        Config.SingleStep = 0;
        bool inputEnded = false;
        // RecoveryPoint gives false when the body was unwound, and the next pass then closes open
        // blocks.
        unwound = !RecoveryPoint([&] {
            Shell.IgnoreBreak = 0;
            ShowPrompt();
            Shell.IgnoreBreak = 0;
            int count = ReadBatchLine(0, Shell.LineBuffer, MaxReadLine, 0x001);
            if (count > 0) {
                // Added before execution, so a line that ends in an unwinding is in the history
                // too.
                ExecHooks.addHistory(Shell.LineBuffer);
                ExecuteLine(Shell.LineBuffer, 1);
            } else if (count == 0) {
                // Redirected input at its end. The console gives 0 for an empty line; a
                // device such as NUL that is no console would give 0 for ever.
                DWORD mode = 0;
                inputEnded = !GetConsoleMode(static_cast<HANDLE>(HandleOs(0)), &mode);
            }
        });
        // Tested out here because the body is a lambda and cannot leave the loop itself.
        if (inputEnded) break;
    }
}

void ShellMain() {
    StartupArguments args;
    // Until the main loop starts, an unwinding that lands here ends the process.
    const bool started = RecoveryPoint([&] {
        InstallLogging();
        StartupSequence(args);
        ProcessSwitches(args);
        // Comes after the switches, so an INI file named with '@' is loaded ahead of the default
        // one.
        LoadDefaultIni();
        Console::SetCursorShape(false);
        ReadLocale();
        if (CreateLists() != 0) ExitProcess(2);
        InstallExpansion();
        InstallVariableFunctions();
        InstallEditor();
        SelectionHooks.purgeDescriptions = [](const char* dir) { PurgeDescriptions(dir); };
        // Waits until the switches are known, since /S suppresses the handler.
        if (!args.noCtrlHandler) InstallConsoleCtrlHandler();
        if (!Shell.Transient) {
            ApplyWindowPlacement();
            ShowBanner();
        }
        // Still inside the recovery point, so an unwinding out of this batch ends the process with
        // code 1.
        RunStartExitBatch("KIVSTART");
    });
    if (!started) ExitProcess(1);

    if (args.initialCommand != nullptr) {
        CopyText(Shell.LineBuffer, sizeof Shell.LineBuffer, args.initialCommand);
        StripEnclosingQuotes(Shell.LineBuffer);
        // An unwinding here just abandons the command: an interactive shell goes on to its main
        // loop and a transient one to its exit.
        RecoveryPoint([&] { ExecuteLine(Shell.LineBuffer, Shell.Transient ? 0 : 1); });
    }
    if (!Shell.Transient) MainLoop();
    // From here on breaks are ignored and a pending abort is cleared, so that neither cuts the
    // exit work short.
    Shell.IgnoreBreak = 1;
    Batch.abort = 0;
    ExitShell(Shell.LastExitCode);
}
