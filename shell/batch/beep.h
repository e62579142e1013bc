// BEEP: tones (or silent pauses) of a frequency and a length in clock ticks.
#pragma once

int CmdBeep(int argc, char** argv);
