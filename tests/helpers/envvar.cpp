// Test helper: prints "NAME=value" for each environment variable named on its command
// line, or "NAME unset" when it is not set.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        char value[4096];
        DWORD n = GetEnvironmentVariableA(argv[i], value, sizeof value);
        if (n == 0 || n >= sizeof value) {
            std::printf("%s unset\n", argv[i]);
        } else {
            std::printf("%s=%s\n", argv[i], value);
        }
    }
    return 0;
}
