// Interim executor: one command per line, internal commands only. The full parser and
// executor replace this file.
#include "shell/core/executor.h"

#include <cstring>

#include "shell/core/commands.h"
#include "shell/text/messages.h"

int ExecuteCommand(char* command, const char*) {
    while (*command == ' ' || *command == '\t' || *command == '@') ++command;
    if (*command == '\0') return 0;
    int r = RunInternal(command);
    if (r != -1) return r;
    char word[64];
    size_t n = std::strcspn(command, " \t");
    if (n >= sizeof word) n = sizeof word - 1;
    for (size_t i = 0; i < n; ++i) word[i] = (command[i] >= 'a' && command[i] <= 'z') ? command[i] - 32 : command[i];
    word[n] = '\0';
    return ReportError(ErrUnknownCommand, word);
}

int ExecuteLine(char* line, int) { return ExecuteCommand(line, ""); }

int ExecuteIsolated(const char* line) {
    char copy[2048];
    std::strncpy(copy, line, sizeof copy - 1);
    copy[sizeof copy - 1] = '\0';
    return ExecuteLine(copy, 0);
}
