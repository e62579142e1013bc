// Test helper: prints the file name it was started from (so copies under other names,
// such as FOO.COM and FOO.EXE, tell which one ran).
#include <windows.h>

#include <cstdio>
#include <cstring>

int main() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    path[n < MAX_PATH ? n : MAX_PATH - 1] = '\0';
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') name = p + 1;
    }
    std::printf("%s\n", name);
    return 0;
}
