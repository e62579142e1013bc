/*
 * Ends the shell and runs the batch file belonging to its start or end. An exit code, parsed from
 * the argument or taken from the last command, goes to one routine that runs the clean-up hooks,
 * then the exit batch, then unloads REXX before the process ends. The batch runner builds a full
 * path without extension, lets the executable search complete it, and hands the quoted command to
 * the executor with the pipe hand-over view set aside.
 */
#include "shell/core/exit.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "shell/batch/batch_state.h"
#include "shell/config/config.h"
#include "shell/core/executor.h"
#include "shell/core/resolve.h"
#include "shell/core/rexx.h"
#include "shell/core/shell_state.h"

void (*EndAllBatchFramesHook)() = nullptr;
void (*RestoreHiddenFilesHook)() = nullptr;

namespace {

// Leading blanks, an optional sign, digits; anything else counts as 0.
int ParseExitCode(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    // Unsigned, so long input wraps modulo 2^32 rather than overflowing a signed int: "4294967297"
    // gives 1. Parsing stops at the first non-digit, so "12ab" gives 12.
    uint32_t value = 0;
    while (*text >= '0' && *text <= '9') value = value * 10 + static_cast<uint32_t>(*text++ - '0');
    return static_cast<int>(negative ? 0u - value : value);
}

// The candidate searched as a command: the executable extensions are tried in order.
bool FindAsCommand(const char* candidate, char (&found)[MAX_PATH]) {
    const char* path = SearchExecutable(candidate);
    if (path == nullptr) return false;
    std::snprintf(found, sizeof found, "%s", path);
    return true;
}

} // namespace

void RunStartExitBatch(const char* defaultName) {
    char def[MAX_PATH];
    std::snprintf(def, sizeof def, "C:\\%s", defaultName);
    if (Config.BootDrive != 0) def[0] = Config.BootDrive;
    const char* baseName = defaultName;

    char candidate[MAX_PATH];
    const char* startPath = ConfigString(Config.KivStartPath);
    if (startPath != nullptr) {
        size_t len = std::strlen(startPath);
        const char* sep = (len > 0 && startPath[len - 1] == '\\') ? "" : "\\";
        std::snprintf(candidate, sizeof candidate, "%s%s%s", startPath, sep, baseName);
    } else {
        char comspec[MAX_PATH];
        DWORD n = GetEnvironmentVariableA("COMSPEC", comspec, sizeof comspec);
        // For a value that does not fit, the call returns the size needed and the buffer holds no
        // usable path.
        if (n == 0 || n >= 260) return;
        char* slash = std::strrchr(comspec, '\\');
        if (slash == nullptr) return;
        slash[1] = '\0';
        std::snprintf(candidate, sizeof candidate, "%s%s", comspec, baseName);
    }
    char found[MAX_PATH];
    bool ok = FindAsCommand(candidate, found);
    // The root of the boot drive is a fallback for the COMSPEC directory; a configured start path
    // is the sole place searched.
    if (!ok && startPath == nullptr && _stricmp(candidate, def) != 0) ok = FindAsCommand(def, found);
    if (!ok) return;

    char command[LineBufferSize];
    const bool quote = std::strpbrk(found, " \t,&") != nullptr;
    if (Shell.CommandTail[0] != '\0') {
        std::snprintf(command, sizeof command, quote ? "\"%s\" %s" : "%s %s", found, Shell.CommandTail);
    } else {
        std::snprintf(command, sizeof command, quote ? "\"%s\"" : "%s", found);
    }
    const int savedExit = Shell.LastExitCode;
    void* savedView = Shell.HandoverView;
    // With the view cleared, commands in the batch file do not hand back a rest of line to a
    // parent shell.
    Shell.HandoverView = nullptr;
    Batch.callMode = 1;
    ExecuteCommand(command, "");
    Shell.HandoverView = savedView;
    Shell.LastExitCode = savedExit;
    Batch.callMode = 0;
}

void ExitShell(int code) {
    if (RestoreHiddenFilesHook) RestoreHiddenFilesHook();
    if (EndAllBatchFramesHook) EndAllBatchFramesHook();
    // Set before the run: an EXIT inside KIVEXIT comes back here, skips this block and ends the
    // process instead of starting KIVEXIT again.
    if (!Shell.ExitBatchDone) {
        Shell.ExitBatchDone = true;
        RunStartExitBatch("KIVEXIT");
    }
    UnloadRexx();
    ExitProcess(static_cast<UINT>(code));
}

int CmdExit(int argc, char** argv) {
    ExitShell(argc > 1 ? ParseExitCode(argv[1]) : Shell.LastExitCode);
}
