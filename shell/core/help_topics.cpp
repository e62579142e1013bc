// The help topics: for each key (a command name, "_" + internal variable, "@" + function)
// its syntax line and a line saying what it does. Kept sorted by key.
#include "shell/core/help_topics.h"

namespace {

const HelpTopic Topics[] = {
    {"?", "?", "Lists the internal commands."},
    {"ALIAS", "ALIAS [/P /R file...] [name[=][value]]", "Defines, shows or lists aliases, or reads definitions from files."},
    {"DATE", "DATE [date]", "Shows the date and asks for a new one, or sets the date given (in the country's order)."},
    {"DELAY", "DELAY [seconds]", "Waits the number of seconds (default 1); Ctrl+C ends the wait."},
    {"ECHO", "ECHO [ON | OFF | text]", "Shows the text, or switches command echoing on or off."},
    {"ECHOS", "ECHOS text", "Shows the text without a line end."},
    {"EXIT", "EXIT [code]", "Ends the shell with the exit code (default: the last exit code)."},
    {"REM", "REM [text]", "A comment: does nothing (REM >file creates an empty file)."},
    {"SET", "SET [/M /P /R file...] [name[=value]]", "Sets, shows or lists environment variables, or reads definitions from files."},
    {"SETDOS", "SETDOS [/C? /D\"name\" /D0|1 /E? /Fx.y /I-|+cmd /Mn /Nn /P? /So:i /Un /Vn /X[+|-]n /Yn]",
     "Shows or changes the special characters, expansion, editing and other run-time settings."},
    {"TIME", "TIME [hh:mm[:ss][a|p]]", "Shows the time and asks for a new one, or sets the time given."},
    {"TIMER", "TIMER [/1 | /2 | /3] [/S] [ON]", "Starts or stops one of three stopwatches; /S shows a split time."},
    {"UNALIAS", "UNALIAS [/Q] name... | *", "Removes the named aliases, or all of them."},
    {"UNSET", "UNSET [/M /Q] name... | *", "Removes the named environment variables, or all of them."},
};

} // namespace

std::span<const HelpTopic> HelpTopics() { return std::span<const HelpTopic>(Topics); }
