// The help topics: for each key (a command name, "_" + internal variable, "@" + function)
// its syntax line and a line saying what it does. Kept sorted by key.
#include "shell/core/help_topics.h"

namespace {

const HelpTopic Topics[] = {
    {"?", "?", "Lists the internal commands."},
    {"DELAY", "DELAY [seconds]", "Waits the number of seconds (default 1); Ctrl+C ends the wait."},
    {"ECHO", "ECHO [ON | OFF | text]", "Shows the text, or switches command echoing on or off."},
    {"ECHOS", "ECHOS text", "Shows the text without a line end."},
    {"EXIT", "EXIT [code]", "Ends the shell with the exit code (default: the last exit code)."},
    {"REM", "REM [text]", "A comment: does nothing (REM >file creates an empty file)."},
};

} // namespace

std::span<const HelpTopic> HelpTopics() { return std::span<const HelpTopic>(Topics); }
