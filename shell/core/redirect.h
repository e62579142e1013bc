// Redirection of the standard descriptors: SetupRedirection takes the operators (>, >>, >&,
// >&>, >&n, !, <, <&n, d>, d>>, d<) and their targets off a command and points the
// descriptors at files, devices or other descriptors, saving what they were in the
// command line's RedirSave; RestoreRedirection puts them back (and ends a pipe, see
// pipes.h). Descriptors 0 to 2 are the process's standard handles, which children inherit.
// Descriptors 3 to 9 reach no program: redirecting one only opens (and creates) its target
// for the length of the command, so that ">&n" may name it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/core/redir_save.h"
#include "shell/core/shell_state.h"

/// One redirection operator as written in a command, with its target.
struct RedirOperator {
    uint16_t descriptors = 0;  // bit n: descriptor n is redirected
    bool input = false;        // <, <<, <&n, d<
    bool append = false;       // >> forms
    bool force = false;        // '!': NoClobber does not apply
    int duplicateOf = -1;      // >&n, <&n: the descriptor to copy instead of a file
    bool badDuplicate = false; // <& not followed by exactly one digit
    size_t start = 0;          // first character of the operator (its handle digit, if any)
    size_t end = 0;            // just past the target
    char target[MaxPath] = {}; // the target without its quotes, at most 259 characters
};

/// Read the operator whose '>' or '<' stands at `at` in `cmd` (pure text work).
RedirOperator ParseRedirOperator(const char* cmd, size_t at);

/// Reduce `name` the way the device test sees it: names beginning with two backslashes
/// stay; a name longer than two characters loses a trailing ':' and keeps its file-name part.
void ReduceDeviceName(const char* name, char (&out)[MaxPath]);
/// The system's device names, in any case: "NUL", "LPT1" to "LPT4", "CON", "PRN", "AUX",
/// "COM1" to "COM4".
bool IsReservedDeviceName(const char* bare);
/// 1 when `name` names a device (a reserved device name, or anything that opens as a
/// character device); `name` is then replaced by the bare device name.
int IsDeviceName(char* name);

/// Take the redirections off `cmd` and apply them: 0, or the result of a reported error.
/// Redirections applied before an error stay saved for RestoreRedirection.
int SetupRedirection(char* cmd, RedirSave& save);
/// Put every saved descriptor back; after a pipe, wait for its right side (its exit code
/// becomes LastExitCode, and *result when nonzero) and take the text it handed back.
void RestoreRedirection(RedirSave& save, int* result);

/// Save descriptor `d` (0..9) in `save` and make it a copy of `target` (which the caller
/// keeps and closes). 0, or a Win32 error code.
uint32_t RedirectDescriptor(RedirSave& save, int d, void* target);
/// Put descriptor `d` back from its saved copy and clear the slot (no-op when not saved).
void PutBackDescriptor(RedirSave& save, int d);

/// 1 when descriptor `d` (0..2) is the console: never a pipe; for 0 a character device;
/// for 1 and 2 a handle that console output can be read from.
int IsConsole(int d);
