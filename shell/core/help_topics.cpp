// The help topics: for each key (a command name, "_" + internal variable, "@" + function)
// its syntax line and a line saying what it does. Kept sorted by key.
#include "shell/core/help_topics.h"

namespace {

const HelpTopic Topics[] = {
    {"?", "?", "Lists the internal commands."},
    {"ALIAS", "ALIAS [/P /R file...] [name[=][value]]", "Defines, shows or lists aliases, or reads definitions from files."},
    {"BREAK", "BREAK [ON | OFF]", "Accepted for old batch files; Ctrl+C is always checked."},
    {"CD", "CD [d:][path | -]", "Changes the current directory of a drive, or shows it."},
    {"CDD", "CDD [d:][path | -]", "Changes the current drive and directory."},
    {"CHDIR", "CHDIR [d:][path | -]", "Changes the current directory of a drive, or shows it."},
    {"DATE", "DATE [date]", "Shows the date and asks for a new one, or sets the date given (in the country's order)."},
    {"DELAY", "DELAY [seconds]", "Waits the number of seconds (default 1); Ctrl+C ends the wait."},
    {"DIRS", "DIRS", "Lists the directory stack, oldest first."},
    {"ECHO", "ECHO [ON | OFF | text]", "Shows the text, or switches command echoing on or off."},
    {"ECHOS", "ECHOS text", "Shows the text without a line end."},
    {"EXIT", "EXIT [code]", "Ends the shell with the exit code (default: the last exit code)."},
    {"FREE", "FREE [d: ...]", "Shows the total, used and free space of drives."},
    {"HELP", "HELP [topic]", "Shows help for a command, an internal variable or a function, or the list of topics."},
    {"LOG", "LOG [/H] [ON | OFF | /W file | text]", "Shows or switches the command log (/H: the history log), names its file, or writes text to it."},
    {"MD", "MD [/S] [d:]path...", "Creates directories (/S: with their missing parents)."},
    {"MEMORY", "MEMORY", "Shows the memory load, physical memory, page file, alias list and history sizes."},
    {"MKDIR", "MKDIR [/S] [d:]path...", "Creates directories (/S: with their missing parents)."},
    {"PATH", "PATH [[=]dir[;dir...] | ;]", "Shows or sets the program search path (; alone clears it)."},
    {"POPD", "POPD [*]", "Changes back to the directory saved last by PUSHD (*: empties the stack)."},
    {"PROMPT", "PROMPT [[=]text]", "Sets the prompt text with its $ codes; PROMPT alone goes back to the default prompt."},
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
    {"VER", "VER [/R]", "Shows the shell and system versions (/R: revision and build numbers)."},
    {"VERIFY", "VERIFY [ON | OFF]", "Accepted for old batch files; writes are always verified."},
    {"VOL", "VOL [d: ...]", "Shows the volume label and serial number of drives."},
    {"Y", "Y [file...]", "Copies standard input to standard output, then shows the files."},
};

} // namespace

std::span<const HelpTopic> HelpTopics() { return std::span<const HelpTopic>(Topics); }
