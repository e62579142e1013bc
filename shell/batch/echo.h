// ECHO, ECHOS and REM: output and the echo switch.
#pragma once

/// 0 for "OFF", 1 for "ON" (the whole text after leading blanks, any case), -1 otherwise.
int OnOff(const char* text);

int CmdEcho(int argc, char** argv);
int CmdEchos(int argc, char** argv);
int CmdRem(int argc, char** argv);
