// GLOBAL: run a command line in the current directory and then in every directory below
// it, depth first, with an optional question per directory, hidden directories on request,
// and the starting directory restored however the walk ends.
#pragma once
#include <cstdint>

/// The switch bits of GLOBAL.
enum GlobalFlags : uint32_t {
    GlobalHidden = 1, // /H: enter hidden and system directories too
    GlobalIgnore = 2, // /I: a failing command does not end the walk
    GlobalPrompt = 4, // /P: ask before each directory
    GlobalQuiet = 8,  // /Q: no directory header
};

int CmdGlobal(int argc, char** argv);
