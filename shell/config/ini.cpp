// Interim: the INI reader lands with the configuration work; until then no file is read
// and a command-line directive is refused.
#include "shell/config/ini.h"

#include "shell/core/shell_state.h"

int LoadIniFile(const char*) { return 1; }
void LoadDefaultIni() { Shell.IniFileRead = true; }
int ApplyCommandLineDirective(const char*) { return 1; }
