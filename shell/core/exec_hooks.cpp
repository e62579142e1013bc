#include "shell/core/exec_hooks.h"

#include <windows.h>

#include <cstring>

#include "shell/core/parser.h"
#include "shell/core/shell_state.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"

namespace {

int FindNoAlias(char*) { return 0; }

int LeaveVariablesUnexpanded(char*, int) { return 0; }

int NoIffBlockOpen(const char*, char*) { return 0; }

int NoDoBlockOpen(const char*) { return 0; }

bool NoBatchFrameEnded() { return false; }

int EndOfBatchFile(char* dest, int) {
    *dest = '\0';
    return 0;
}

// One byte at a time, so that nothing beyond the line end is taken from a shared input.
int ReadStandardInputLine(char* dest, int max) {
    int stored = 0;
    int consumed = 0;
    for (;;) {
        char c;
        if (HandleRead(0, &c, 1) != 1) break;
        if (c == '\n') {
            ++consumed;
            break;
        }
        if (c == 0x1A) break;
        ++consumed;
        if (c == '\r') continue;
        dest[stored++] = c;
        if (stored >= max) break;
    }
    dest[stored] = '\0';
    // At the console an empty line counts as nothing read.
    return HandleIsDevice(0) ? stored : consumed;
}

void NoHistoryList(const char*) {}

void NoLogWriter(const char*, bool) {}

int LeaveRedirectionInText(char*, RedirSave&) { return 0; }

void NothingRedirected(RedirSave&, int*) {}

int PipesUnavailable(RedirSave&, char*) { return ReportError(ERROR_NOT_SUPPORTED); }

void NotAPipeChild(char*) {}

int SelectDrive(char* cmd) {
    char drive[3] = {cmd[0], ':', '\0'};
    if (!SetCurrentDirectoryA(drive)) return ReportError(0, drive);
    return 0;
}

int SetDirectoryFromWord(char* cmd) {
    const char* word = FirstWord(cmd);
    if (word == nullptr) return 0;
    if (!SetCurrentDirectoryA(word)) return ReportError(0, word);
    return 0;
}

int UnknownCommand(char*, const char* name) {
    char upper[MaxPath + 1];
    size_t n = 0;
    for (; name != nullptr && name[n] != '\0' && n < MaxPath; ++n) {
        char c = name[n];
        upper[n] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    upper[n] = '\0';
    return ReportError(ErrUnknownCommand, upper);
}

} // namespace

ExecutorHooks ExecHooks = {
    FindNoAlias,
    LeaveVariablesUnexpanded,
    NoIffBlockOpen,
    NoDoBlockOpen,
    NoBatchFrameEnded,
    EndOfBatchFile,
    ReadStandardInputLine,
    NoHistoryList,
    NoLogWriter,
    LeaveRedirectionInText,
    NothingRedirected,
    PipesUnavailable,
    NotAPipeChild,
    SelectDrive,
    SetDirectoryFromWord,
    UnknownCommand,
};

ExecutorState Exec{};
