// The points where the executor reaches subsystems that are built on their own: aliases,
// variable expansion, the IFF and DO block filters, batch-file line reading, the line
// reader and history, the logs, redirection and pipes, the drive change and the external
// command path. Each hook starts out with the behaviour the shell has before its owner
// exists (no alias is defined, no IFF block is open, no redirection is taken off the line,
// no external program is found ...); the owning module assigns its routine at start-up.
#pragma once
#include "shell/core/redir_save.h"

struct ExecutorHooks {
    /// Replace an alias name at the start of `cmd`: 0, or 2 after a reported error.
    int (*expandAlias)(char* cmd);
    /// Expand % forms in `text` in place (`nested` 1 inside brackets): 0 or a reported error.
    int (*expandVariables)(char* text, int nested);
    /// IFF block filter for the command whose first word is `word`: 0 runs it.
    int (*iffFilter)(const char* word, char* line);
    /// DO block filter: 0 runs the command, EndLoop ends the pass, other values skip it.
    int (*doFilter)(const char* word);
    /// True when the running batch file's frame is marked to end (its offset is -1).
    bool (*batchFrameEnded)();
    /// Read the next line of the running batch file into `dest` (at most `max` characters,
    /// NUL-terminated) and count it in the frame; the bytes consumed, 0 at the end.
    int (*readBatchLine)(char* dest, int max);
    /// The line reader on standard input (the line editor at the console): reads at most
    /// `max` characters into `dest`, NUL-terminated; the count read, 0 at the end of input
    /// or for an empty line typed at the console.
    int (*readInputLine)(char* dest, int max);
    /// Record a typed line in the command history.
    void (*addHistory)(const char* line);
    /// Write `text` to the history log (`history` true) or to the command log.
    void (*writeLog)(const char* text, bool history);
    /// Take the redirections off `cmd` and apply them: 0, or the result of a reported error.
    int (*setupRedirection)(char* cmd, RedirSave& save);
    /// Put the saved descriptors back; after a pipe, wait for its right side.
    void (*restoreRedirection)(RedirSave& save, int* result);
    /// Start the right side of a pipe (`rightSide` is the text after `|`): 0 or an error result.
    int (*startPipe)(RedirSave& save, char* rightSide);
    /// In a pipe child: hand the unexecuted rest back to the parent and empty it.
    void (*handBackRest)(char* rest);
    /// Change the current drive to the one `cmd` names ("X:").
    int (*changeDrive)(char* cmd);
    /// Change to the directory named by the first word of `cmd` (when no CDD command exists).
    int (*changeDirectory)(char* cmd);
    /// Run `cmd` as an external command whose first word is `name`.
    int (*runExternal)(char* cmd, const char* name);
};
extern ExecutorHooks ExecHooks;

/// The executor's process-wide flags.
struct ExecutorState {
    bool NoAtMark = true; // cleared while the current command began with '@'
};
extern ExecutorState Exec;
