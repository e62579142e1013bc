// PAUSE: show a message and wait for one key.
#pragma once

int CmdPause(int argc, char** argv);
