// CALL, CANCEL, QUIT and LOADBTM: running a batch file nested, ending one or every running
// batch file with an optional exit code, and holding the running file in memory.
#pragma once

int CmdCall(int argc, char** argv);
/// CANCEL and QUIT (the command's first letter decides).
int CmdCancel(int argc, char** argv);
int CmdLoadbtm(int argc, char** argv);
