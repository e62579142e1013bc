/*
 * Ends the Windows session by logging off, restarting or shutting down. CmdReboot reads the
 * switches with ParseRebootSwitches, asks if told to, runs the exit batch once, and then takes one
 * of three routes: log off, the Windows 95 call, or ShutDownNt. Each route yields a system error
 * code, and one place at the end reports it.
 */
#include "shell/system/reboot.h"

#include <windows.h>

#include "shell/config/config.h"
#include "shell/core/ask.h"
#include "shell/core/exit.h"
#include <cstring>

#include "shell/core/parser.h"
#include "shell/core/shell_state.h"
#include "shell/text/messages.h"
#include "shell/vars/varlist.h"

namespace {

constexpr const char* RebootUsage = "[/LSV]";

// Closes the process token when it goes out of scope.
class TokenHandle {
public:
    TokenHandle() = default;
    ~TokenHandle() {
        if (h_ != nullptr) CloseHandle(h_);
    }
    TokenHandle(const TokenHandle&) = delete;
    TokenHandle& operator=(const TokenHandle&) = delete;
    HANDLE* out() { return &h_; }
    HANDLE get() const { return h_; }

private:
    HANDLE h_ = nullptr;
};

// Enables the shutdown privilege and asks for a restart or shutdown of this machine.
// 0, or the system error code.
DWORD ShutDownNt(bool shutdown) {
    TokenHandle token;
    // The error code is fetched before the destructor of `token` closes the handle, so closing
    // cannot disturb it.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.out())) return GetLastError();
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) return GetLastError();
    if (!AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr)) return GetLastError();
    // Without the privilege the call above still succeeds; this says so.
    if (GetLastError() == ERROR_NOT_ALL_ASSIGNED) return ERROR_NOT_ALL_ASSIGNED;
    // No machine name means this one, and the delay is 0 seconds. TRUE forces programs to close,
    // so their unsaved work is lost; the last argument asks for a restart.
    if (!InitiateSystemShutdownA(nullptr, nullptr, 0, TRUE, shutdown ? FALSE : TRUE)) return GetLastError();
    return 0;
}

} // namespace

// Letters may share a word or stand apart: "/ls /V" gives 1 | 2 | 4 = 7. No text at all is valid
// and leaves `bits` at 0.
bool ParseRebootSwitches(char* text, uint32_t& bits) {
    bits = 0;
    if (text == nullptr) return true;
    for (char* p = text;;) {
        const char* word = FirstWord(p);
        if (word == nullptr) return true;
        // FirstWord leaves the word and its place in Parser, so the next search starts just behind
        // it.
        p = Parser.wordStart + std::strlen(Parser.word);
        if (word[0] != Config.SwitchChar || word[1] == '\0') return false;
        for (const char* c = word + 1; *c != '\0'; ++c) {
            switch (UpperChar(*c)) {
            case 'L': bits |= RebootLogoff; break;
            case 'S': bits |= RebootShutdown; break;
            case 'V': bits |= RebootVerify; break;
            default: return false;
            }
        }
    }
}

int CmdReboot(int argc, char** argv) {
    uint32_t bits = 0;
    if (!ParseRebootSwitches(argc > 1 ? argv[1] : nullptr, bits)) return ReportUsage(RebootUsage);
    if ((bits & RebootVerify) && AskYesNo("Confirm system reboot", false) != 'Y') return 0;

    if (!Shell.ExitBatchDone) {
        // Set before the batch runs, so a REBOOT inside KIVEXIT does not start it again.
        Shell.ExitBatchDone = true;
        RunStartExitBatch("KIVEXIT");
    }
    DWORD error = 0;
    // Tested first, so /L wins when /S is given too.
    if (bits & RebootLogoff) {
        if (!ExitWindowsEx(EWX_LOGOFF, 0)) error = GetLastError();
    } else if (Shell.Windows95) {
        if (!ExitWindowsEx((bits & RebootShutdown) ? EWX_SHUTDOWN : EWX_REBOOT, 0)) error = GetLastError();
    } else {
        error = ShutDownNt((bits & RebootShutdown) != 0);
    }
    if (error != 0) return ReportError(error);
    return 0;
}
