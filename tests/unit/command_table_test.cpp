// The internal command table: sorted, and every row's flags as the command list fixes them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "shell/config/config.h"
#include "shell/core/commands.h"

namespace {

// Every internal command with its flag letters.
const std::map<std::string, std::string> Reference = {
    {"?", "XRQ"}, {"ACTIVATE", "XRQT"}, {"ALIAS", "XRQC"}, {"ATTRIB", "XRQEP"}, {"BEEP", "XRQT"},
    {"BREAK", "XRQT"}, {"CALL", "CP"}, {"CANCEL", "XRQB"}, {"CD", "XRQEP"}, {"CDD", "XRQEP"},
    {"CHDIR", "XRQTEP"}, {"CLS", "XRQ"}, {"COLOR", "XRQ"}, {"COPY", "XRQCEP"}, {"DATE", "XRQE"},
    {"DEL", "XRQCP"}, {"DELAY", "XRQT"}, {"DESCRIBE", "XRQC"}, {"DETACH", "QCEW"}, {"DIR", "XRQEP"},
    {"DIRS", "XRQ"}, {"DO", "QGB"}, {"DRAWBOX", "XRQ"}, {"DRAWHLINE", "XRQ"}, {"DRAWVLINE", "XRQ"},
    {"ECHO", "XRQP"}, {"ECHOS", "XRQ"}, {"ENDLOCAL", "XRQB"}, {"ERASE", "XRQCEP"}, {"ESET", "XRQ"},
    {"EXCEPT", "G"}, {"EXIT", "XRQ"}, {"FFIND", "XRQ"}, {"FOR", "GC"}, {"FREE", "XRQT"},
    {"GLOBAL", "G"}, {"GOSUB", "XRQTB"}, {"GOTO", "XRQB"}, {"HELP", "XRQ"}, {"HISTORY", "XRQC"},
    {"IF", "G"}, {"IFF", "G"}, {"INKEY", "XRQ"}, {"INPUT", "XRQ"}, {"KEYBD", "XRQT"},
    {"KEYS", "XRQT"}, {"LIST", "XRQ"}, {"LOADBTM", "XRQTB"}, {"LOG", "XRQ"}, {"MD", "XRQEP"},
    {"MEMORY", "XRQ"}, {"MKDIR", "XRQEP"}, {"MOVE", "XRQCE"}, {"MSGBOX", "XQ"}, {"ON", "GB"},
    {"PATH", "XRQP"}, {"PAUSE", "XRQC"}, {"POPD", "XRQ"}, {"PROMPT", "XRQP"}, {"PUSHD", "XRQTP"},
    {"QUIT", "XRQ"}, {"RD", "XRQEP"}, {"REBOOT", "XRQ"}, {"REM", "XRQP"}, {"REN", "XRQCEP"},
    {"RENAME", "XRQCEP"}, {"RETURN", "XRQB"}, {"RMDIR", "XRQEP"}, {"SCREEN", "XRQ"}, {"SCRPUT", "XR"},
    {"SELECT", "G"}, {"SET", "XRQE"}, {"SETDOS", "XRQT"}, {"SETLOCAL", "XRQB"}, {"SHIFT", "XRQB"},
    {"START", "XQCE"}, {"TEE", "XRQC"}, {"TEXT", "XRQB"}, {"TIME", "XRQE"}, {"TIMER", "XRQ"},
    {"TITLE", "XRQ"}, {"TYPE", "XRQCEP"}, {"UNALIAS", "XRQ"}, {"UNSET", "XRQ"}, {"VER", "XRQ"},
    {"VERIFY", "XRQT"}, {"VOL", "XRQTE"}, {"VSCRPUT", "XR"}, {"WINDOW", "XRQE"}, {"Y", "XRQC"},
};

// Turns flag letters into one bit mask by OR, so their order and repeats do not matter: "QGB"
// gives FlagQ | FlagG | FlagB. An unknown letter records a failure but adds no bit, and the scan
// goes on.
uint32_t FlagsOf(const std::string& letters) {
    uint32_t f = 0;
    for (char c : letters) {
        switch (c) {
        case 'X': f |= FlagX; break;
        case 'R': f |= FlagR; break;
        case 'Q': f |= FlagQ; break;
        case 'T': f |= FlagT; break;
        case 'G': f |= FlagG; break;
        case 'C': f |= FlagC; break;
        case 'B': f |= FlagB; break;
        case 'E': f |= FlagE; break;
        case 'P': f |= FlagP; break;
        case 'W': f |= FlagW; break;
        default: ADD_FAILURE() << "bad letter " << c;
        }
    }
    return f;
}

class CommandTableTest : public ::testing::Test {
protected:
    void SetUp() override { LoadDefaults(Config); }
};

TEST_F(CommandTableTest, RowsAreSortedKnownAndFlaggedExactly) {
    // A std::map silently drops an entry whose key is already there, so this count catches a name
    // listed twice in Reference before the rows are compared.
    ASSERT_EQ(Reference.size(), 90u);
    auto table = CommandTable();
    // Every internal command is built.
    ASSERT_EQ(table.size(), Reference.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const std::string name = table[i].name;
        if (i > 0) {
            // The comparison is strict, so two equal names fail as well as two in the wrong order.
            // With the equal sizes and the lookup below, this shows that both sides hold the same
            // names.
            EXPECT_LT(_stricmp(table[i - 1].name, table[i].name), 0) << name;
        }
        // This lookup is case-sensitive, unlike the order check, so a row's name must be spelled
        // in upper case as in Reference. The assertion after it must stop the test before
        // ref->second is read through an end iterator.
        auto ref = Reference.find(name);
        ASSERT_NE(ref, Reference.end()) << name << " is not an internal command";
        // FlagD marks a disabled command and has no letter in Reference, so it is masked out
        // before the remaining bits are compared.
        EXPECT_EQ(table[i].flags & ~FlagD, FlagsOf(ref->second)) << name;
        EXPECT_NE(table[i].handler, nullptr) << name << " has a row but no handler";
    }
}

// A name ends at a separator, quote, redirection sign or switch, but must match in full:
// "echo&rem" finds ECHO, while "ec" and "echoes" find nothing. A backslash after the name is
// accepted or refused per command.
TEST_F(CommandTableTest, FindCommandNameRules) {
    struct Case {
        const char* text;
        const char* found; // nullptr: not found
    } cases[] = {
        {"echo hi", "ECHO"},   {"ECHO.", "ECHO"},     {"echo:", "ECHO"}, {"Echo/?", "ECHO"},
        {"echo\\x", "ECHO"},   // ECHO takes a backslash after its name
        {"exit\\x", nullptr},  // EXIT does not: the word is a path
        {"echoes", nullptr},   {"ec", nullptr},       {"", nullptr},     {"?", "?"},
        {"c:echo", nullptr},   // a drive-qualified word is read whole
        {"echo&rem", "ECHO"},  {"rem>x", "REM"},      {"echo\"x\"", "ECHO"},
    };
    for (const Case& c : cases) {
        int i = FindCommand(c.text, false);
        if (c.found == nullptr) {
            EXPECT_EQ(i, -1) << c.text;
        } else {
            // A negative index must end the test here, before it is used on the table.
            ASSERT_GE(i, 0) << c.text;
            EXPECT_STREQ(CommandTable()[i].name, c.found) << c.text;
        }
    }
}

TEST_F(CommandTableTest, DisabledEntriesAreFoundOnlyOnRequest) {
    int i = FindCommand("echo", false);
    ASSERT_GE(i, 0);
    // The bit is set in the table that FindCommand itself searches. The checks that follow do not
    // leave the test when they fail, so the line that clears the bit is still reached and later
    // tests find ECHO enabled.
    CommandTable()[i].flags |= FlagD;
    EXPECT_EQ(FindCommand("echo", false), -1);
    EXPECT_EQ(FindCommand("echo", true), i);
    CommandTable()[i].flags &= ~FlagD;
}

// The handler sees exactly the split arguments.
int CapturedArgc;
std::string CapturedArgs[8];
// Copies the arguments into strings because the caller's buffer lasts for just one case. Slots
// past argc keep text from earlier calls, so CapturedArgc has to be checked first. The return
// value 42 lets the test see that InvokeHandler passes on the handler's result.
int Capture(int argc, char** argv) {
    CapturedArgc = argc;
    for (int i = 0; i < argc && i < 8; ++i) CapturedArgs[i] = argv[i];
    return 42;
}

// FlagT ends each argument at its separator, and without it "a b" yields "a b" and then "b". FlagQ
// strips back quotes and resolves escapes, so "a^tb" becomes a, tab, b. Double quotes stay in the
// argument either way.
TEST_F(CommandTableTest, InvokeHandlerSplitsArguments) {
    struct Case {
        const char* args;
        uint32_t flags;
        std::vector<std::string> expected; // argv[1..]
    } cases[] = {
        {"a b,c", FlagT, {"a", "b", "c"}},
        {"  a\tb  ", FlagT, {"a", "b"}},
        {"\"x, y\" z", FlagT, {"\"x, y\"", "z"}},
        {"`x, y` z", FlagT | FlagQ, {"x, y", "z"}},
        {"`x, y` z", FlagT, {"`x, y`", "z"}},
        {"a^tb", FlagT | FlagQ, {"a\tb"}},
        {"a b", 0, {"a b", "b"}}, // without T each argument runs to the end
        {"", 0, {}},
    };
    for (const Case& c : cases) {
        // The buffer is writable and rebuilt for each case. "X " takes two characters, so cmd + 2
        // is where the arguments start.
        char cmd[64] = "X ";
        std::strcat(cmd, c.args);
        EXPECT_EQ(InvokeHandler(cmd, cmd + 2, Capture, c.flags), 42);
        // argv[0] counts too, so "a b,c" must give 4 and an empty argument text 1.
        ASSERT_EQ(CapturedArgc, static_cast<int>(c.expected.size()) + 1) << c.args;
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(CapturedArgs[i + 1], c.expected[i]) << c.args;
    }
}

// Returns the count itself, so the result of InvokeHandler shows it without the eight-slot limit
// of Capture.
int CountOnly(int argc, char**) { return argc; }

// Of 600 words, 510 become arguments, and argv[0] brings the count to 511. The handler still runs;
// the surplus words do not make the call fail.
TEST_F(CommandTableTest, ArgumentCountStopsAt510) {
    std::string line;
    for (int i = 0; i < 600; ++i) line += "a ";
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    EXPECT_EQ(InvokeHandler(buf.data(), buf.data(), CountOnly, FlagT), 511);
}

} // namespace
