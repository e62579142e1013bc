// The command log and the history log: LOG and LOG /H, the log file names (by default
// "KIVLOG" and "KIVHLOG" in the root of the boot drive), and WriteLog, which the executor
// calls for every command it runs while the command log is on and for every line typed at
// the prompt while the history log is on.
//
// A log file is open only while one line is written, and meanwhile it sits in the
// command's transient-file slot, so that a break closes it.
#pragma once
#include <span>

/// The log file name of the history log (`history` true) or the command log. While the
/// setting is unset the default name is stored into it first, so later listings show it.
/// The text lives in the configuration's string area: copy it before changing a setting.
const char* LogFileName(bool history);

/// One log line: for the command log "[date time] " first, then `text` without its
/// leading blanks and a line feed. `date` and `time` are ignored for the history log.
/// Returns the characters stored (`out` always NUL-terminated, never overrun).
int FormatLogLine(std::span<char> out, const char* text, bool history, const char* date, const char* time);

/// Append `text` as one line to the log, stamped with today's short date and the 24-hour
/// time in the command log. Returns 0; when the file cannot be opened or written, that log
/// is switched off and the result of the reported system error is returned.
int WriteLog(const char* text, bool history);

/// Point the executor's log hook at WriteLog (start-up).
void InstallLogging();

int CmdLog(int argc, char** argv);
