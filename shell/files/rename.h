// REN and RENAME: rename the files (and directories) the source arguments select after the
// target pattern, moving a file into a directory named as the target, with per-file
// prompts, the total, and each description moving with its file.
#pragma once

int CmdRen(int argc, char** argv); // REN and RENAME
