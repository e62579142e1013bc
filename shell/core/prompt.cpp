#include "shell/core/prompt.h"

#include <windows.h>

#include "shell/text/format.h"

// Plain prompt: the current directory in brackets.
void ShowPrompt() {
    char dir[MAX_PATH + 1];
    DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
    if (n == 0 || n >= sizeof dir) dir[0] = '\0';
    PrintFormatted("[%s]", dir);
}
