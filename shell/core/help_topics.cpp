// The help topics: for each key (a command name, "_" + internal variable, "@" + function)
// its syntax line and a line saying what it does. Kept sorted by key.
#include "shell/core/help_topics.h"

namespace {

// Lookup compares the whole key without regard to case and takes the first match, so a duplicate
// further down would stay hidden. Commands with two names, such as CD and CHDIR or MD and MKDIR,
// therefore need an entry each, and a change to one text belongs in its twin too. The order here
// is the order of the contents list, which pads keys to 12 characters: a key that long or longer
// would run into its neighbour. Syntax and purpose are printed as arguments, not as format
// strings, so a percent sign in them needs no doubling.
const HelpTopic Topics[] = {
    {"?", "?", "Lists the internal commands."},
    {"ALIAS", "ALIAS [/P /R file...] [name[=][value]]", "Defines, shows or lists aliases, or reads definitions from files."},
    {"CD", "CD [d:][path | -]", "Changes the current directory of a drive, or shows it."},
    {"CDD", "CDD [d:][path | -]", "Changes the current drive and directory."},
    {"CHDIR", "CHDIR [d:][path | -]", "Changes the current directory of a drive, or shows it."},
    {"DATE", "DATE [date]", "Shows the date and asks for a new one, or sets the date given (in the country's order)."},
    {"DELAY", "DELAY [seconds]", "Waits the number of seconds (default 1); Ctrl+C ends the wait."},
    {"DIRS", "DIRS", "Lists the directory stack, oldest first."},
    {"ECHO", "ECHO [ON | OFF | text]", "Shows the text, or switches command echoing on or off."},
    {"ECHOS", "ECHOS text", "Shows the text without a line end."},
    {"ESET", "ESET [/A /M] name...", "Edits the value of environment variables or aliases in place."},
    {"EXIT", "EXIT [code]", "Ends the shell with the exit code (default: the last exit code)."},
    {"HISTORY", "HISTORY [/A text | /F | /P | /R file]", "Lists the command history, adds a line, empties it or reads lines from a file."},
    {"KEYS", "KEYS [ON | OFF | LIST]", "Turns recording of the command history on or off, or lists it numbered."},
    {"MD", "MD [/S] [d:]path...", "Creates directories (/S: with their missing parents)."},
    {"MKDIR", "MKDIR [/S] [d:]path...", "Creates directories (/S: with their missing parents)."},
    {"POPD", "POPD [*]", "Changes back to the directory saved last by PUSHD (*: empties the stack)."},
    {"PUSHD", "PUSHD [d:][path]", "Saves the current directory on the stack, then changes directory."},
    {"RD", "RD [/S] [d:]path...", "Removes empty directories (/S: whole trees, without asking)."},
    {"REM", "REM [text]", "A comment: does nothing (REM >file creates an empty file)."},
    {"RMDIR", "RMDIR [/S] [d:]path...", "Removes empty directories (/S: whole trees, without asking)."},
    {"SET", "SET [/M /P /R file...] [name[=value]]", "Sets, shows or lists environment variables, or reads definitions from files."},
    {"SETDOS", "SETDOS [/C? /D\"name\" /D0|1 /E? /Fx.y /I-|+cmd /Mn /Nn /P? /So:i /Un /Vn /X[+|-]n /Yn]", "Shows or changes the special characters, expansion, editing and other run-time settings."},
    {"TEE", "TEE [/A] file...", "Copies standard input to standard output and to files (/A: appends)."},
    {"TIME", "TIME [hh:mm[:ss][a|p]]", "Shows the time and asks for a new one, or sets the time given."},
    {"TIMER", "TIMER [/1 | /2 | /3] [/S] [ON]", "Starts or stops one of three stopwatches; /S shows a split time."},
    {"TYPE", "TYPE [/A:-rhsda /LP] [d:][path]name...", "Shows files (/L numbers the lines, /P pauses)."},
    {"UNALIAS", "UNALIAS [/Q] name... | *", "Removes the named aliases, or all of them."},
    {"UNSET", "UNSET [/M /Q] name... | *", "Removes the named environment variables, or all of them."},
    {"Y", "Y [file...]", "Copies standard input to standard output, then shows the files."},
};

} // namespace

// The span takes its length from the array, so a new entry needs no count changed elsewhere. It
// refers to the table itself, which lives as long as the process; that is why the help lookup can
// return pointers to single topics after its loop over this temporary span has ended.
std::span<const HelpTopic> HelpTopics() { return std::span<const HelpTopic>(Topics); }
