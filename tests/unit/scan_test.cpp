// The input side of the format dialect: conversions that never fail, scan sets without
// ranges, the counting rule, only space and tab as white space, and bounded targets.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "shell/text/format.h"

namespace {

// Targets are described by letters: 'i' an integer, 's' a 64-byte string, 'c' a 4-byte
// character field. Integers start as a sentinel and fields as dots, so the rendering shows
// "?" or "...." for targets that were never written.
constexpr int32_t Untouched = 0x5A5A5A5A;

struct ScanCase {
    const char* text;
    const char* fmt;
    const char* kinds;
    int expected;
    const char* stored; // the targets rendered and joined by "|"
};

std::string ScanCaseRun(const ScanCase& c, int& result) {
    std::vector<int32_t> ints(8, Untouched);
    std::vector<std::array<char, 64>> strs(8);
    std::vector<std::array<char, 5>> chars(8);
    std::vector<ScanTarget> targets;
    size_t ni = 0, ns = 0, nc = 0;
    for (const char* k = c.kinds; *k; ++k) {
        switch (*k) {
        case 'i': targets.emplace_back(&ints[ni++]); break;
        case 's':
            std::memcpy(strs[ns].data(), "?", 2);
            targets.emplace_back(std::span<char>(strs[ns++]));
            break;
        default:
            std::memcpy(chars[nc].data(), "....", 5);
            targets.emplace_back(std::span<char>(chars[nc].data(), 4)); // no room for a NUL
            ++nc;
            break;
        }
    }
    result = ScanFormattedV(c.text, c.fmt, targets);
    std::string out;
    ni = ns = nc = 0;
    for (const char* k = c.kinds; *k; ++k) {
        if (!out.empty()) out += '|';
        if (*k == 'i') {
            int32_t v = ints[ni++];
            out += v == Untouched ? "?" : std::to_string(v);
        } else if (*k == 's') {
            out += strs[ns++].data();
        } else {
            out += chars[nc++].data();
        }
    }
    return out;
}

TEST(Scan, Conversions) {
    const std::string letters40(40, 'q');
    const std::string blanksAndLetters = "  " + letters40;
    const std::string first31AndPosition = std::string(31, 'q') + "|33";
    const ScanCase cases[] = {
        // numbers with no digits store 0 and are not counted
        {"abc", "%d", "i", 0, "0"},
        {"-x", "%d", "i", 0, "0"},
        {"", "%d%c", "ic", 1, "0|...."},
        {"FF", "%x%n", "ii", 2, "255|2"},
        {"ab", "%x", "i", 1, "171"},
        {"0x1F", "%x%s", "is", 2, "0|x1F"},
        {"+7", "%u", "i", 1, "7"},
        {"-1", "%u", "i", 1, "-1"},
        {"-12abc", "%d%s", "is", 2, "-12|abc"},
        {"\t 42", "%ld", "i", 1, "42"},
        {"12345", "%3d%d", "ii", 2, "123|45"},
        {"4294967297", "%u", "i", 1, "1"},
        // a literal mismatch ends the scan and leaves later targets alone
        {"5", "%d,%d", "ii", 1, "5|?"},
        {"x", "y%d", "i", 0, "?"},
        {"1 2", "%d%d%d%d", "iiii", 2, "1|2|0|0"},
        // strings
        {"", "%s", "s", 1, ""},
        {blanksAndLetters.c_str(), "%31s%n", "si", 2, first31AndPosition.c_str()},
        {"  abc", "%*s%n", "i", 1, "5"},
        {"%abc", "%%%s", "s", 1, "abc"},
        // characters: no skipping, exactly the width, fewer only at the end
        {" x", "%c", "c", 1, " ..."},
        {"abc", "%2c%c", "cc", 2, "ab..|c..."},
        {"ab", "%5c", "c", 1, "ab.."},
        // scan sets: no ranges, "-" is a member, "]" closes at once
        {",abc", "%[^,]", "s", 1, ""},
        {"-sure!", "%14[-acdeginsurtz]%n", "si", 2, "-sure|5"},
        {"a-z", "%[a-z]", "s", 1, "a-z"},
        {"abc", "%[a-c]", "s", 1, "a"},
        {"a]b", "%[^]]", "s", 1, "a]b"},
        {"aaab", "%2[a]%s", "ss", 2, "aa|ab"},
        // the shell's own formats
        {"line1\r\nline2", "%*[^\r\n\x1a]%n%*1[\r]%*1[\n]%n", "ii", 2, "5|7"},
        {"tail\x1a", "%*[^\r\n\x1a]%n%*1[\r]%*1[\n]%n", "ii", 2, "4|4"},
        {"000123", "%*15[0]%s", "s", 1, "123"},
        {"12/31/99", "%u%*c%u%*c%u", "iii", 3, "12|31|99"},
        {"  word:rest", " %29F[^ \t:;] %n", "si", 2, "word|6"},
        {";;,a b;c", "%*[;,=]%255[^;,=]%n", "si", 2, "a b|6"},
        // only space and tab are white space
        {"\r5", " %d", "i", 0, "0"},
        {"\n", "%s", "s", 1, "\n"},
        {"a \tb", "a b%n", "i", 1, "4"},
    };
    for (const auto& c : cases) {
        int result = -1;
        std::string stored = ScanCaseRun(c, result);
        EXPECT_EQ(result, c.expected) << "text \"" << c.text << "\" format \"" << c.fmt << "\"";
        EXPECT_EQ(stored, c.stored) << "text \"" << c.text << "\" format \"" << c.fmt << "\"";
    }
}

TEST(Scan, VariadicForm) {
    int32_t a = 0, b = 0;
    uint32_t u = 0;
    char word[8];
    EXPECT_EQ(ScanFormatted("10 -3 ab 7", "%d%d%s%u", &a, &b, word, &u), 4);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, -3);
    EXPECT_STREQ(word, "ab");
    EXPECT_EQ(u, 7u);
}

TEST(Scan, TargetsAreNeverOverrun) {
    char small[4];
    char guard[4] = {'#', '#', '#', '\0'};
    int32_t pos = 0;
    // The whole field is consumed; only what fits is stored.
    EXPECT_EQ(ScanFormatted("abcdefgh!", "%s%n", small, &pos), 2);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(pos, 9);
    EXPECT_STREQ(guard, "###");

    char field[2] = {'.', '.'};
    EXPECT_EQ(ScanFormatted("wxyz", "%4c%n", std::span<char>(field), &pos), 2);
    EXPECT_EQ(std::string(field, 2), "wx");
    EXPECT_EQ(pos, 4);

    // Fewer targets than conversions: the rest is scanned but stored nowhere.
    EXPECT_EQ(ScanFormatted("1 2 3", "%d%d%d", &pos), 1);
    EXPECT_EQ(pos, 1);
    // An unclosed set and a lone "%" end the format without reading past it.
    EXPECT_EQ(ScanFormatted("abc", "%[abc", small), 1);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(ScanFormatted("abc", "abc%"), 0);
}

} // namespace
