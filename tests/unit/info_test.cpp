// The pure parts of the information commands: 64-bit figures with their thousands
// grouping, the volume line, and the entries PATH and PROMPT store.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "shell/config/config.h"
#include "shell/system/info.h"
#include "shell/system/paths.h"

namespace {

class InfoFormatting : public ::testing::Test {
protected:
    // Config is global, so defaults are loaded before each test to keep settings left by another
    // one out of the results.
    void SetUp() override { LoadDefaults(Config); }
};

TEST_F(InfoFormatting, GroupedFiguresKeepEvery64BitValue) {
    struct Case {
        uint64_t value;
        char separator;
        const char* shown;
    } cases[] = {
        {0, ',', "0"},
        {999, ',', "999"},
        {1000, ',', "1,000"},
        {123456, ',', "123,456"},
        {1234567, '.', "1.234.567"},
        {4294967295ull, ',', "4,294,967,295"},
        {4294967296ull, ',', "4,294,967,296"},          // one past 32 bits: no wrap to 0
        {5000000000ull, ',', "5,000,000,000"},
        {18446744073709551615ull, ',', "18,446,744,073,709,551,615"},
        {1234567, '\0', "1234567"},                     // no separator: no grouping
    };
    for (const Case& c : cases) {
        std::array<char, 32> out{};
        const int n = FormatGrouped(out, c.value, c.separator);
        EXPECT_EQ(std::string(out.data()), c.shown) << c.value;
        // The returned length leaves out the closing NUL.
        EXPECT_EQ(n, static_cast<int>(std::string(c.shown).size())) << c.value;
    }
}

TEST_F(InfoFormatting, GroupedFigureNeverOverrunsItsBuffer) {
    std::array<char, 8> out{};
    out.fill('#');
    // Five bytes hold four characters and the NUL, so 123,456,789 is cut to "123,", separator
    // included. The "#" just past the span shows that nothing was written beyond it. An empty span
    // has no room even for the NUL and gives 0.
    const int n = FormatGrouped(std::span<char>(out.data(), 5), 123456789ull, ',');
    EXPECT_EQ(n, 4);
    EXPECT_EQ(std::string(out.data()), "123,");
    EXPECT_EQ(out[5], '#');
    EXPECT_EQ(FormatGrouped(std::span<char>(), 1, ','), 0);
}

// The label is padded to 12 characters and three blanks precede the serial text: "SYSTEM" is
// followed by 6 + 3 blanks. A longer label is not cut and pushes the rest to the right. The serial
// prints as two hexadecimal halves, so 0x1A2B3C4D becomes 1A2B:3C4D.
TEST_F(InfoFormatting, VolumeLine) {
    struct Case {
        char drive;
        const char* label;
        uint32_t serial;
        const char* line;
    } cases[] = {
        {'c', "SYSTEM", 0x1A2B3C4D, " Volume in drive C is SYSTEM         Serial number is 1A2B:3C4D"},
        {'D', "", 0x00000001, " Volume in drive D is unlabeled      Serial number is 0000:0001"},
        {'E', nullptr, 0, " Volume in drive E is unlabeled   "},           // serial 0: no serial text
        {'F', "DATA", 0, " Volume in drive F is DATA        "},
        {'G', "A_VERY_LONG_LABEL", 0xFFFF0000, " Volume in drive G is A_VERY_LONG_LABEL   Serial number is FFFF:0000"},
    };
    for (const Case& c : cases) {
        std::array<char, 128> out{};
        const int n = FormatVolumeLine(out, c.drive, c.label, c.serial);
        EXPECT_EQ(std::string(out.data()), c.line) << c.drive;
        EXPECT_EQ(n, static_cast<int>(std::string(c.line).size())) << c.drive;
    }
}

// Blanks, tabs and equals signs before the value are dropped, while the name keeps its case and
// trailing blanks stay. For a path list, a value made up of semicolons and blanks counts as empty,
// but the semicolon ending "c:\a;" is kept.
TEST_F(InfoFormatting, SettingEntries) {
    struct Case {
        const char* name;
        const char* args;
        bool pathList;
        const char* entry;
    } cases[] = {
        {"PATH", "c:\\bin", true, "PATH=c:\\bin"},
        {"path", "= c:\\bin;d:\\util", true, "path=c:\\bin;d:\\util"},
        {"PATH", " \t==  x", true, "PATH=x"},
        {"PATH", ";", true, "PATH="},                 // PATH ; clears the search path
        {"PATH", " ; ;", true, "PATH="},
        {"PATH", "c:\\a;", true, "PATH=c:\\a;"},
        {"PATH", "", true, "PATH="},
        {"PROMPT", "$p$g", false, "PROMPT=$p$g"},
        {"Prompt", "= [$P] ", false, "Prompt=[$P] "},
        {"PROMPT", ";", false, "PROMPT=;"},           // only the search path treats ";" so
        {"PROMPT", "", false, "PROMPT="},
    };
    for (const Case& c : cases) {
        std::array<char, 64> out{};
        ASSERT_TRUE(BuildSettingEntry(out, c.name, c.args, c.pathList)) << c.args;
        EXPECT_EQ(std::string(out.data()), c.entry) << c.args;
    }
}

TEST_F(InfoFormatting, SettingEntryThatDoesNotFitIsRefused) {
    std::array<char, 13> out{};
    out.fill('#');
    // "PATH=" and "c:\bin" make 5 + 6 characters, so 12 bytes are an exact fit. One more character
    // makes the call fail, where FormatGrouped would have shortened its text.
    EXPECT_TRUE(BuildSettingEntry(std::span<char>(out.data(), 12), "PATH", "c:\\bin", true)); // 11 + NUL
    EXPECT_FALSE(BuildSettingEntry(std::span<char>(out.data(), 12), "PATH", "c:\\bin2", true));
    EXPECT_EQ(out[12], '#');
}

} // namespace
