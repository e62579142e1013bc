// ExecuteLine: runs a command line one command at a time (aliases, block filters, variable
// expansion, compound and conditional commands, pipes, redirection) and ExecuteCommand,
// which runs one prepared command (group, drive change, internal, directory, external).
#pragma once

/// Execute `line` (normally Shell.LineBuffer, 2048 bytes, edited in place).
/// `interactive` is 1 for lines typed at the prompt. Returns the last command's result.
int ExecuteLine(char* line, int interactive);
/// Execute one command whose redirection has been applied; `rest` is the text after it.
int ExecuteCommand(char* command, const char* rest);
/// Execute a line in isolation for @EXEC (saves and restores the line state).
int ExecuteIsolated(const char* line);
