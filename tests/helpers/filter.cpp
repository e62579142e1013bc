// Test helper: copies standard input to standard output in upper case. With an argument,
// writes that text (and a line feed) to standard error first.
#include <cctype>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc > 1) std::fprintf(stderr, "%s\n", argv[1]);
    int c;
    while ((c = std::getchar()) != EOF) std::putchar(std::toupper(c));
    return 0;
}
