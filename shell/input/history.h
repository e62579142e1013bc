// The command and directory history: how lines and directories enter the shell's two
// history lists (AddHistory, AddDirHistory, under the list lock), the recall position the
// line editor shares (HistoryPosition), and the HISTORY and KEYS commands.
#pragma once
#include <string_view>

struct RecallState {
    /// Offset into the history list of the entry last recalled into the command line, or
    /// -1. One past an entry's start after that entry was run unchanged.
    int HistoryPosition = -1;
};
extern RecallState Recall;

/// Record a command line in the command history (nothing while HistoryPosition is set).
void AddHistory(const char* line);
/// Record a directory being left in the directory history.
void AddDirHistory(std::string_view dir);
/// Remove the history entry at `pos` under the list lock.
void DeleteHistoryEntry(int pos);

/// The HISTORY command: list, /A add, /F free, /P paged, /R read from a file.
int CmdHistory(int argc, char** argv);
/// The KEYS command: ON, OFF, LIST, or the current state.
int CmdKeys(int argc, char** argv);
