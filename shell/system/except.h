// EXCEPT: hide the files of a list, run a command line that therefore does not see them,
// and make them visible again however the command ends (error, break, or EXIT).
#pragma once

int CmdExcept(int argc, char** argv);

/// Make every file still hidden by a running EXCEPT visible again (the shell's exit path
/// calls this before the process ends).
void RestoreExceptedFiles();
