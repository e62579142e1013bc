// Test helper: prints its command line exactly as it was given, then a line feed.
#include <windows.h>

#include <cstdio>

int main() {
    std::printf("%s\n", GetCommandLineA());
    return 0;
}
