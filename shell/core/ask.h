// AskYesNo: the shell's one-key question, " (Y/N)? " or " (Y/N/R)? ", answered by a key.
#pragma once

constexpr int AnswerEsc = 27;

/// Write `question` followed by " (Y/N)? " (" (Y/N/R)? " with `allowR`) to standard output,
/// or to standard error when only standard input is the console, and read keys without
/// echo until one answers. Returns 'Y', 'N', 'R' or AnswerEsc (the last two only with
/// `allowR`), or -1 at the end of input. Other keys beep; printable ones are echoed and
/// taken back with a backspace. A newline follows the answer.
int AskYesNo(const char* question, bool allowR);
