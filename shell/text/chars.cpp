/*
 * Compares texts byte by byte with a-z folded to upper case; the equality and prefix tests check
 * lengths first and then rely on CompareNoCase.
 */
#include "shell/text/chars.h"

bool EqualsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Taken as unsigned, so bytes from 0x80 up sort after ASCII instead of before it.
        const int x = static_cast<unsigned char>(AsciiUpper(a[i]));
        const int y = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (x != y) return x - y;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}
