// VERIFY and BREAK: settings kept for old batch files. Neither changes anything: writes
// are always verified by the file system, and Ctrl+C is always seen.
#pragma once

int CmdVerify(int argc, char** argv);
int CmdBreak(int argc, char** argv);
