// Command resolution: a command that is no internal command is searched for along PATH with
// the executable extensions, and the kind of file found decides how it runs (program,
// script, batch file, or a data file opened by the program of its `.ext=program`
// association). Names that resolve to nothing go to the UNKNOWN_CMD alias.
#pragma once
#include "shell/core/commands.h"
#include "shell/core/shell_state.h"

/// The resolver's process-wide values.
struct ResolveState {
    char searchBuffer[MaxPath];  // the candidate path, and the path found on success
    char commandWord[MaxPath];   // upper-cased command name (argument 0 of a batch file)
    char* externalCommand;       // the whole command being run: the program's command line
    int unknownNesting;          // UNKNOWN_CMD rounds in progress
};
extern ResolveState Resolve;

/// Run `cmd` (alias and variables expanded, redirection removed) whose first word is
/// `word`: the result of the program, script or batch file, or of the error reported.
int RunExternal(char* cmd, const char* word);

/// The path of the file `name` resolves to (in Resolve.searchBuffer, valid until the next
/// search), or nullptr.
char* SearchExecutable(const char* name);

/// The program of the first `.ext=program` environment entry whose pattern matches the
/// extension of `path`, or an empty text.
const char* FindAssociation(const char* path);

/// The batch-file launcher (".btm", ".bat", and ".cmd" files that are no REXX or EXTPROC
/// file), set by the batch interpreter: argv[0] is the file's full path, the arguments
/// follow. Until it is set such files cannot run and say so.
extern CommandHandler StartBatchHook;

/// Run a batch file through StartBatchHook (argument splitting with Q, T and C).
int RunBatchFile(char* path, char* arguments);
