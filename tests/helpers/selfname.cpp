// Test helper: prints the full path it was started from (so copies under other names and in
// other directories, such as FOO.COM and BIN\FOO.EXE, tell which one ran).
#include <windows.h>

#include <cstdio>

int main() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    path[n < MAX_PATH ? n : MAX_PATH - 1] = '\0';
    std::printf("%s\n", path);
    return 0;
}
