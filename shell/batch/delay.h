// DELAY: wait a number of seconds, interruptible by Ctrl+C within a quarter second.
#pragma once

int CmdDelay(int argc, char** argv);
