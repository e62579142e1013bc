#include "shell/files/wildcard.h"

#include <windows.h>

#include <array>
#include <cstddef>

namespace {

// The system's 8-bit case maps, built once: file names compare as the file system does.
struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    CaseTables() {
        std::array<char, 256> u{};
        std::array<char, 256> l{};
        for (int i = 0; i < 256; ++i) u[i] = l[i] = static_cast<char>(i);
        CharUpperBuffA(u.data() + 1, 255);
        CharLowerBuffA(l.data() + 1, 255);
        for (int i = 0; i < 256; ++i) {
            upper[i] = static_cast<unsigned char>(u[i]);
            lower[i] = static_cast<unsigned char>(l[i]);
        }
    }
};

const CaseTables& Tables() {
    static const CaseTables tables;
    return tables;
}

constexpr size_t NoStar = static_cast<size_t>(-1);

// Test one name character (0 = the end of the name) against the class at pattern[at] ("[").
// Returns whether it matched; `next` receives the position after the class's "]".
bool ClassMatches(std::string_view pattern, size_t at, unsigned char ch, size_t& next) {
    size_t i = at + 1;
    bool invert = false;
    if (i < pattern.size() && pattern[i] == '!') {
        invert = true;
        ++i;
    }
    bool hit = false;
    if (i < pattern.size() && pattern[i] == ']') {
        hit = (ch == 0); // "[]" stands for the end of the name
    } else {
        const unsigned char c = UpperChar(ch);
        while (i < pattern.size() && pattern[i] != ']') {
            const unsigned char m = static_cast<unsigned char>(pattern[i]);
            if (m == '?') {
                if (ch != 0) hit = true;
                ++i;
            } else if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
                const unsigned char lo = UpperChar(m);
                const unsigned char hi = UpperChar(static_cast<unsigned char>(pattern[i + 2]));
                if (ch != 0 && c >= lo && c <= hi) hit = true;
                i += 3;
            } else {
                if (ch != 0 && UpperChar(m) == c) hit = true;
                ++i;
            }
        }
    }
    next = (i < pattern.size()) ? i + 1 : pattern.size();
    return hit != invert;
}

} // namespace

unsigned char UpperChar(unsigned char c) { return Tables().upper[c]; }
unsigned char LowerChar(unsigned char c) { return Tables().lower[c]; }

int MatchPattern(std::string_view pattern, std::string_view name, bool dotRules) {
    if (dotRules && (name == "." || name == "..") && !(pattern.size() > 0 && pattern[0] == '[')) {
        name = std::string_view();
    }
    const size_t plen = pattern.size();
    const size_t nlen = name.size();
    size_t pi = 0;
    size_t ni = 0;
    // Only the most recent star can take more characters: on a mismatch it takes one more
    // and the pattern after it is tried again from there.
    size_t starP = NoStar;
    size_t starN = 0;
    for (;;) {
        bool mismatch = false;
        if (pi < plen) {
            const char c = pattern[pi];
            if (c == '*') {
                while (pi < plen && (pattern[pi] == '*' || pattern[pi] == '?')) ++pi;
                starP = pi;
                starN = ni;
                continue;
            }
            if (c == '?') {
                if (dotRules && ni < nlen && name[ni] == '.') {
                    // A "?" does not cross the dot of a short name: the rest of the base
                    // pattern matches nothing and the extensions are compared next.
                    while (pi < plen && (pattern[pi] == '?' || pattern[pi] == '*')) ++pi;
                    if (pi < plen && pattern[pi] == '.') ++pi;
                    ++ni;
                } else {
                    if (ni < nlen) ++ni;
                    ++pi;
                }
                continue;
            }
            if (c == '[') {
                size_t next = pi;
                const unsigned char ch = ni < nlen ? static_cast<unsigned char>(name[ni]) : 0;
                if (ClassMatches(pattern, pi, ch, next)) {
                    if (ni < nlen) ++ni;
                    pi = next;
                    continue;
                }
                mismatch = true;
            } else if (c == '.') {
                if (ni < nlen && name[ni] == '.') {
                    ++pi;
                    ++ni;
                    continue;
                }
                if (dotRules && ni == nlen) { // "name." matches the bare name
                    ++pi;
                    continue;
                }
                mismatch = true;
            } else if (ni < nlen &&
                       UpperChar(static_cast<unsigned char>(name[ni])) == UpperChar(static_cast<unsigned char>(c))) {
                ++pi;
                ++ni;
                continue;
            } else {
                mismatch = true;
            }
        } else if (ni == nlen) {
            return 0;
        } else {
            mismatch = true;
        }
        if (mismatch) {
            if (starP == NoStar || starN >= nlen) return 1;
            ++starN;
            ni = starN;
            pi = starP;
        }
    }
}

int MatchWildcard(const char* pattern, const char* name, bool dotRules) {
    if (pattern == nullptr || name == nullptr) return 1;
    // Cut the pattern at its end and drop its double quotes; longer patterns than any name
    // could use are cut.
    std::array<char, 1024> buffer{};
    size_t n = 0;
    bool inClass = false;
    for (const char* p = pattern; *p != '\0' && n < buffer.size(); ++p) {
        const char c = *p;
        if (inClass) {
            if (c == ']') inClass = false;
        } else if (c == ';' || c == '=') {
            break;
        } else if (c == '"') {
            continue;
        } else if (c == '[') {
            inClass = true;
        }
        buffer[n++] = c;
    }
    return MatchPattern(std::string_view(buffer.data(), n), name, dotRules);
}
