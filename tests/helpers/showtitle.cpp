// Test helper: prints the console title it sees as "title=[...]".
#include <windows.h>

#include <cstdio>

int main() {
    char title[512] = "";
    GetConsoleTitleA(title, sizeof title);
    std::printf("title=[%s]\n", title);
    return 0;
}
