// ExecuteLine: runs a command line one command at a time (aliases, block filters, variable
// expansion, compound and conditional commands, pipes, redirection) and ExecuteCommand,
// which runs one prepared command (group, drive change, internal, directory, external).
#pragma once

/// Execute `line` (normally Shell.LineBuffer, 2048 bytes, edited in place).
/// `interactive` is 1 for lines typed at the prompt. Returns the last command's result.
int ExecuteLine(char* line, int interactive);
/// Execute one command whose redirection has been applied; `rest` is the text after it.
/// On return Shell.LineBuffer holds a copy of `rest`.
int ExecuteCommand(char* command, const char* rest);
/// Execute a command for @EXEC with the batch state set aside. `countedText` is one length
/// byte (0 to 255) followed by that many characters.
int ExecuteIsolated(const char* countedText);

/// While `cmd` (in Shell.LineBuffer) ends with the escape character, join the next line
/// (batch file, or "More? " on standard input). 0, or EndLoop after "Command line too long".
int ContinueEscapedLine(char* cmd);
/// Complete the group that opens at `text` (in Shell.LineBuffer) by reading further lines
/// until its ")" arrives; with `strip` the outer parentheses are removed. 0, 2 after an
/// unclosed back-quote, or EndLoop after "Command line too long" or "Unbalanced parentheses".
int CollectGroup(char* text, bool strip);
