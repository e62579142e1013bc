// The switch parser the file commands share: switch words checked against a command's
// allowed letters and removed from the line, and the "/A:" attribute selection.
#pragma once
#include <cstdint>

/// End of the argument that starts at `p` (not at a delimiter): arguments are separated by
/// blanks, tabs and commas, a switch character followed by text begins a new argument, and
/// double quotes and back-quotes protect what they enclose.
char* ArgumentEnd(char* p);

/// Copy the next argument of `p` into `word` (at most 259 characters) and move `p` past
/// it; false when no argument is left.
bool TakeArgument(char*& p, char* word, int capacity);

/// The argument text of a command handler: the text after the command name (nullptr when
/// there are no arguments).
char* HandlerArguments(int argc, char** argv);

/// Read attribute letters (R H S D A, N and "_" add nothing; "-" before a letter excludes
/// it) into the attribute selection; an optional ":" first is skipped. Returns the position
/// after the letters.
const char* ParseAttributeSwitch(const char* text);

/// Parse and remove the switch words of `line` (the argument text) against `allowed` (upper
/// case; a leading "*" accepts "/A:" and reserves bit 0 for it, which also clears the
/// attribute selection first). Letter n of `allowed` sets bit n of `mask`. Range switches
/// ("/[") are left for ParseRanges. With `leadingOnly` parsing stops at the first argument
/// that is not a switch, and the blanks after each removed switch go too. A letter that is
/// not allowed reports system error 87 with the rest of its word and, when `usage` is
/// given, the command's usage line. Returns 0, or 2 after an error.
int ParseSwitches(char* line, const char* allowed, uint32_t& mask, bool leadingOnly, const char* usage = nullptr);
