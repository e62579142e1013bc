// ESET: edit the value of an environment variable or alias in place with the line editor.
#pragma once

/// The ESET command: [/A] [/M] name...
int CmdEset(int argc, char** argv);
