// kiv.exe: the command interpreter.
#include "shell/core/startup.h"

int main() { ShellMain(); }
