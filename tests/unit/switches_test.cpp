// The shared switch parser: allowed letters to bits, removal from the line, the "/A:"
// attribute selection, and error 87 with the usage line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/config/config.h"
#include "shell/core/shell_state.h"
#include "shell/files/selection.h"
#include "shell/files/switches.h"
#include "std_capture.h"

namespace {

class Switches : public ::testing::Test {
protected:
    void SetUp() override {
        // Config and Selection are globals that the parser reads or writes, so both start afresh.
        LoadDefaults(Config);
        Selection = FileSelectionState{};
    }
};

TEST_F(Switches, AttributeLetters) {
    // A minus excludes just the letter after it: ":d-a" requires 0x10 and excludes 0x20, and "-rs"
    // excludes r but requires s. The colon is optional and case does not matter.
    struct Case {
        const char* text;
        uint32_t required;
        uint32_t excluded;
        size_t consumed;
    } cases[] = {
        {":rh", 0x03, 0, 3},
        {"-h", 0, 0x02, 2},
        {":d-a", 0x10, 0x20, 4},
        {"r-r", 0, 0x01, 3}, // the later letter wins
        {"-rs", 0x04, 0x01, 3},
        {"_n", 0, 0, 2},
        {"HSx", 0x06, 0, 2},
        {":", 0, 0, 1},
    };
    for (const auto& c : cases) {
        Selection = FileSelectionState{};
        const char* end = ParseAttributeSwitch(c.text);
        EXPECT_EQ(Selection.requiredAttributes, c.required) << c.text;
        EXPECT_EQ(Selection.excludedAttributes, c.excluded) << c.text;
        // The parser returns the first character it did not take, so "HSx" stops at the x after 2.
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << c.text;
    }
}

TEST_F(Switches, LettersToBitsAndRemoval) {
    // A letter's place in the allowed list is its bit: in "*LP" the star is 0x1, L 0x2 and P 0x4,
    // so "/l /p" gives 0x6 and "/a:h /l" gives 0x3. With leadingOnly, reading ends at the first
    // ordinary word and the blanks after the switches go too; otherwise the whole line is searched
    // and blanks stay, as in "  foo". A "/[d-1]" word is left in the line, yet the switch after it
    // is still taken.
    struct Case {
        const char* allowed;
        const char* line;
        bool leadingOnly;
        uint32_t mask;
        const char* rest;
    } cases[] = {
        {"*LP", "/l /p foo", false, 0x6, "  foo"},
        {"*LP", "/l /p foo", true, 0x6, "foo"},
        {"*LP", "/LP foo", true, 0x6, "foo"},
        {"*LP", "/l/p foo", true, 0x6, "foo"},
        {"*LP", "foo /l", true, 0, "foo /l"},
        {"*LP", "foo /l", false, 0x2, "foo "},
        {"*LP", "/a:h /l x", true, 0x3, "x"},
        {"*LP", "/[d-1] /l x", true, 0x2, "/[d-1] x"},
        {"ABC", "/c,/a", false, 0x5, ","},
        {"123S", "/2 /s", true, 0x2 | 0x8, ""},
        {"*LP", "/l? x", true, 0x2, "x"}, // another character ends the word silently
        {"*LP", "\"/l\" x", true, 0, "\"/l\" x"},
    };
    for (const auto& c : cases) {
        // Switches are removed in place, so each row needs a writable copy.
        char line[128];
        std::strcpy(line, c.line);
        // A junk value, to show that the mask is set anew and not added to.
        uint32_t mask = 0xDEAD;
        EXPECT_EQ(ParseSwitches(line, c.allowed, mask, c.leadingOnly), 0) << c.line;
        EXPECT_EQ(mask, c.mask) << c.allowed << " " << c.line;
        EXPECT_STREQ(line, c.rest) << c.allowed << " " << c.line;
    }
}

TEST_F(Switches, AttributeSelectionIsClearedForEachCommand) {
    char line[32];
    std::strcpy(line, "/a:-h x");
    uint32_t mask = 0;
    ASSERT_EQ(ParseSwitches(line, "*LP", mask, true), 0);
    EXPECT_EQ(Selection.excludedAttributes, 0x02u);
    std::strcpy(line, "/l x");
    ASSERT_EQ(ParseSwitches(line, "*LP", mask, true), 0);
    // The second line has no "/a:", so the exclusion of the first must be gone.
    EXPECT_EQ(Selection.excludedAttributes, 0u);
    // "/A" with a colon is the selection only where "*" allows it; "A" alone is a letter.
    std::strcpy(line, "/a");
    ASSERT_EQ(ParseSwitches(line, "*AB", mask, true), 0);
    EXPECT_EQ(mask, 0x2u);
}

TEST_F(Switches, BadLetterReportsError87AndTheUsage) {
    // The usage line takes the command's name from here.
    std::strcpy(Shell.CurrentCommand, "TYPE");
    char line[32];
    std::strcpy(line, "/lx foo");
    uint32_t mask = 0;
    int rc = -1;
    const std::string err =
        CaptureStd(STD_ERROR_HANDLE, [&] { rc = ParseSwitches(line, "*LP", mask, true, "[/A:-rhsda /LP] ?..."); });
    EXPECT_EQ(rc, 2);
    // Searching backwards from position 0 can match only at the start, which makes this a test of
    // the prefix.
    EXPECT_EQ(err.rfind("Kivo/NT: ", 0), 0u) << err;
    // In "/lx" the l is allowed, so the x alone is named and not the whole word.
    EXPECT_NE(err.find("\"x\"\r\n"), std::string::npos) << err;
    // The "?" of the usage text has been expanded to "[d:][path]name".
    EXPECT_NE(err.find("Usage : TYPE [/A:-rhsda /LP] [d:][path]name...\r\n"), std::string::npos) << err;

    std::strcpy(line, "/q");
    // Without a usage text the error is still reported, but no usage line follows.
    const std::string quiet = CaptureStd(STD_ERROR_HANDLE, [&] { rc = ParseSwitches(line, "*LP", mask, true); });
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(quiet.find("Usage"), std::string::npos);
}

} // namespace
