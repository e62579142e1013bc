// SHIFT: move the batch arguments by a number of places, either way.
#pragma once

int CmdShift(int argc, char** argv);
