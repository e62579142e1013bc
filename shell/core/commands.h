// The internal command table: one sorted row per command (name, handler, CommandFlags),
// looked up by binary search, and the dispatcher that splits arguments and calls handlers.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

/// Every internal command has this shape; argv[0] is the command text from its name on.
using CommandHandler = int (*)(int argc, char** argv);

enum CommandFlags : uint32_t {
    FlagX = 0x001, // expand % variables in the whole command before it runs
    FlagR = 0x002, // redirection is taken off the line and applied first
    FlagQ = 0x004, // argument splitting removes back-quotes and translates escapes
    FlagT = 0x008, // each argument is NUL-terminated
    FlagG = 0x010, // the arguments may hold a command group continued on further lines
    FlagC = 0x020, // close the current batch file before running
    FlagB = 0x040, // only valid inside a batch file
    FlagD = 0x080, // disabled (SETDOS /I-): FindCommand does not find it
    FlagE = 0x200, // the result becomes LastExitCode
    FlagP = 0x400, // the name may be followed directly by a backslash (CD\)
    FlagW = 0x800, // takes the whole rest of the line
};

struct CommandEntry {
    const char* name;
    CommandHandler handler;
    uint32_t flags;
};

constexpr int MaxArguments = 510;

/// The table, sorted by name (mutable only in its flags: SETDOS disables entries).
std::span<CommandEntry> CommandTable();

/// Index of the command `text` starts with, or -1. Only SETDOS passes includeDisabled.
int FindCommand(const char* text, bool includeDisabled = false);
/// Run `cmd` when it starts with an internal command; -1 otherwise.
int RunInternal(char* cmd);
/// Split argText into the shared argument vector and call the handler (0 without one).
int InvokeHandler(char* cmdText, char* argText, CommandHandler handler, uint32_t flags);

/// Hook: close the running batch file before a C-flagged command (the batch module sets it).
extern void (*CloseBatchFileHook)();

int CmdQuestion(int argc, char** argv); // the ? command
