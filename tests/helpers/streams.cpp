// Test helper: writes its first argument to standard output and its second to standard
// error, each followed by a line feed.
#include <cstdio>

int main(int argc, char** argv) {
    if (argc > 1) std::printf("%s\n", argv[1]);
    std::fflush(stdout);
    if (argc > 2) std::fprintf(stderr, "%s\n", argv[2]);
    return 0;
}
