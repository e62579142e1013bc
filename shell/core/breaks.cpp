/*
 * Carries a break from the console to the running command. Windows calls the control handler on a
 * thread of its own, so it just sets a bit in Batch.abort; the command's thread finds that bit in
 * PollBreak, and ServiceBreak and AbortCommand then clean up and throw. Whatever is listed in
 * Transients at that moment gets released, so a command must register a resource while it holds it
 * and take it out afterwards.
 */
#include "shell/core/breaks.h"

#include <windows.h>

#include "shell/batch/batch_state.h"
#include "shell/console/screen.h"
#include "shell/core/exit.h"
#include "shell/core/rexx.h"
#include "shell/core/shell_state.h"
#include "shell/text/handles.h"

TransientResources Transients;

namespace {

BOOL WINAPI ConsoleCtrlHandler(DWORD event) {
    // A waited-for pipe child is ended with the break result.
    if (HANDLE child = static_cast<HANDLE>(Transients.pipeChild)) TerminateProcess(child, 3);
    switch (event) {
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Files that EXCEPT hid must not stay hidden when the window closes under it.
        if (RestoreHiddenFilesHook) RestoreHiddenFilesHook();
        UnloadRexx();
        ExitProcess(0);
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        // Atomic, because the command's thread may be changing other bits of the same word.
        if (!Shell.IgnoreBreak) InterlockedOr(reinterpret_cast<volatile LONG*>(&Batch.abort), AbortBreakPending);
        break;
    default:
        break;
    }
    Transients.pipeChild = nullptr;
    // TRUE marks the event as handled, which keeps Windows from running its default handler and
    // ending the shell.
    return TRUE;
}

} // namespace

bool BreakPending() { return (Batch.abort & AbortBreakPending) != 0; }

void PollBreak() {
    if (BreakPending()) ServiceBreak();
}

void ServiceBreak() {
    // While this is set, the control handler drops further Ctrl+C presses, so clean-up is not
    // marked for another break.
    Shell.IgnoreBreak = 1;
    // Swaps the pending bit and the low byte for AbortCancel; higher bits stay, so 0x605 keeps its
    // 0x400.
    Batch.abort = (Batch.abort & ~static_cast<uint32_t>(AbortBreakPending) & ~0xFFu) | AbortCancel;
    Console::WriteConsoleText("^C\r\n");
    if (!BatchRunning()) {
        Batch.iffSkip = 0;
        Batch.nesting &= 0xFF000000u;
    }
    AbortCommand();
}

void AbortCommand() {
    if (Transients.restoreCommaDelimiter) Transients.restoreCommaDelimiter();
    if (Transients.resetCursor) Transients.resetCursor();
    if (Transients.openFile >= 0) {
        HandleClose(Transients.openFile);
        // Resetting the slot tells ~RegisteredReadFile, which runs during the unwind, that the
        // file is already closed.
        Transients.openFile = -1;
    }
    if (Transients.openSearch != nullptr) {
        FindClose(static_cast<HANDLE>(Transients.openSearch));
        Transients.openSearch = nullptr;
    }
    if (HANDLE child = static_cast<HANDLE>(Transients.pipeChild)) {
        TerminateProcess(child, 3);
        Transients.pipeChild = nullptr;
    }
    throw UnwindToRecovery{};
}

void WaitSeconds(int n) {
    // Three seconds make 12 sleeps, with a break noticed after at most about 250 ms.
    for (int i = 0; i < n * 4; ++i) {
        Sleep(250);
        PollBreak();
    }
    PollBreak();
}

void InstallConsoleCtrlHandler() { SetConsoleCtrlHandler(ConsoleCtrlHandler, TRUE); }

RegisteredReadFile::RegisteredReadFile(const char* path) : handle_(HandleOpen(path, OpenRead)) {
    if (handle_ >= 0) Transients.openFile = handle_;
}

RegisteredReadFile::~RegisteredReadFile() {
    // A break may already have closed it.
    if (handle_ >= 0 && Transients.openFile == handle_) {
        Transients.openFile = -1;
        HandleClose(handle_);
    }
}
