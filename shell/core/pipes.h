// Pipes: StartPipe starts the right side of `a | b` at once, reading from an anonymous pipe
// -- a program directly, anything else in a child copy of the shell that receives this
// shell's batch state through a hand-over block "KIV%03x" named in KIVSHARE -- and points
// standard output (and with |& standard error) at the pipe while the left side runs.
// After the left side, RestoreRedirection waits for the right side through
// FinishPipeChild. A child shell gives back the unexecuted rest of its line with
// HandBackRest.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/core/redir_save.h"

/// Longest command line a pipe's right side is started with.
constexpr size_t PipeCommandMax = 1024;
/// Bytes of the hand-over block's text area that carry the handed-back rest.
constexpr size_t HandBackSize = 1024;

/// Start the right side of a pipe; `rightSide` is the text after '|' (beginning with '&'
/// for |&). 0, or the result of a reported error (nothing is then redirected).
int StartPipe(RedirSave& save, char* rightSide);

/// In a child shell that still holds its hand-over view: give `rest` back to the parent
/// and make it empty (only the first command of the right side runs in the child).
void HandBackRest(char* rest);

/// After the left side: wait for the right side, set LastExitCode and LastResult to its
/// exit code (and *result when nonzero), copy what a child shell handed back into
/// Shell.LineBuffer and release the child and its hand-over block.
void FinishPipeChild(RedirSave& save, int* result);

/// The command line of a pipe's right side: `program` (quoted when it holds a blank or a
/// tab), then `switches` when not empty, then `tail` when not empty, each after one blank.
/// False when it would not fit in PipeCommandMax - 1 characters.
bool BuildPipeCommand(const char* program, const char* switches, const char* tail, char (&out)[PipeCommandMax]);

/// Installed by the batch frames: write the frame table image (840 bytes) and the running
/// batch file's name and arguments (NUL-separated, ended by an empty string, at most
/// `capacity` bytes) for a child shell.
extern void (*ExportFramesHook)(uint8_t* frames, char* strings, size_t capacity);
