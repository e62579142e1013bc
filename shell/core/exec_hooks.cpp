#include "shell/core/exec_hooks.h"

#include <windows.h>

#include <cstring>

#include "shell/core/parser.h"
#include "shell/core/pipes.h"
#include "shell/core/redirect.h"
#include "shell/core/resolve.h"
#include "shell/core/shell_state.h"
#include "shell/input/linereader.h"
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

// The shell's one line reader, as the main loop uses it for command lines. At the console
// the count is the length of the text typed, so an empty line counts as nothing read.
int ReadCommandLineInput(char* dest, int max) {
    const int n = ReadBatchLine(0, dest, max, 0x001);
    return (n > 0 && HandleIsDevice(0)) ? static_cast<int>(std::strlen(dest)) : n;
}

void NoHistoryList(const char*) {}

void NoLogWriter(const char*, bool) {}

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

} // namespace

ExecutorHooks ExecHooks = {
    FindNoAlias,
    LeaveVariablesUnexpanded,
    NoIffBlockOpen,
    NoDoBlockOpen,
    NoBatchFrameEnded,
    EndOfBatchFile,
    ReadCommandLineInput,
    NoHistoryList,
    NoLogWriter,
    SetupRedirection,
    RestoreRedirection,
    StartPipe,
    HandBackRest,
    SelectDrive,
    SetDirectoryFromWord,
    RunExternal,
};

ExecutorState Exec{};
