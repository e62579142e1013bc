// Test helper: ignores Ctrl+C and Ctrl+Break and reads standard input until it ends, then
// exits with 0. Ended any other way (the shell terminating it) its exit code tells.
#include <windows.h>

int main() {
    SetConsoleCtrlHandler(nullptr, TRUE);
    char buffer[256];
    DWORD n = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &n, nullptr) && n > 0) {
    }
    return 0;
}
