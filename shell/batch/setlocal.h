// SETLOCAL and ENDLOCAL: a batch frame's one snapshot of the environment, the alias list and
// the current drive and directory, restored by ENDLOCAL or when the frame ends.
#pragma once

struct BatchFrame;

int CmdSetlocal(int argc, char** argv);
int CmdEndlocal(int argc, char** argv);

/// Put the frame's snapshot back (environment, aliases, then the directory) and release
/// it. Returns the result of the directory change (0 or 2), 0 without a saved directory.
int RestoreLocalSnapshot(BatchFrame& frame);
