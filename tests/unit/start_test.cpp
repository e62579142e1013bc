// START's option reading and the command lines START and DETACH build for a child: which
// option sets what, where the command begins, and the quoting of paths.
#include "shell/core/start.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "shell/config/config.h"
#include "std_capture.h"

namespace {

class StartOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { LoadDefaults(Config); }
};

// Parses `text`; the command text (empty when none) and the options.
std::string Parse(const std::string& text, StartOptions& o, int* result = nullptr) {
    // Static because o.command may point into it after the return. The next Parse overwrites the
    // text, so such a pointer is good only until then.
    static char buffer[2048];
    snprintf(buffer, sizeof buffer, "%s", text.c_str());
    const int r = ParseStartOptions(buffer, o);
    if (result != nullptr) *result = r;
    // A missing command is turned into an empty string, which lets the tables use "" for it.
    return o.command != nullptr ? std::string(o.command) : std::string();
}

TEST_F(StartOptionsTest, DefaultsAndWhereTheCommandBegins) {
    // A quoted first word is the title, and only what follows can be the command. /pgm ends the
    // option reading: after it "/c" is already the command, and a quoted word is not taken as a
    // title. Options may touch, as in "/b/wait", and a comma after the last number of /size is
    // accepted. A lone quote gives an empty title and no command, still with result 0.
    const struct {
        const char* text;
        const char* command;
        const char* title;
    } cases[] = {
        {"", "", ""},
        {"prog a b", "prog a b", ""},
        {"\"Build\" /min make all", "make all", "Build"},
        {"\"Build\" \"c:\\my dir\\x.exe\" 1", "\"c:\\my dir\\x.exe\" 1", "Build"},
        {"/b/wait prog", "prog", ""},
        {"/pgm /c", "/c", ""},
        {"/pgm \"quoted\" x", "\"quoted\" x", ""},
        {"/pos=1,2,3,4 prog", "prog", ""},
        {"/size=25,80, prog", "prog", ""},
        {"\"", "", ""},
    };
    for (const auto& c : cases) {
        StartOptions o;
        // Starts at -1 so that a result that was never stored cannot pass for success.
        int r = -1;
        EXPECT_EQ(Parse(c.text, o, &r), c.command) << c.text;
        EXPECT_EQ(r, 0) << c.text;
        EXPECT_STREQ(o.title, c.title) << c.text;
    }
    StartOptions o;
    Parse("prog", o);
    EXPECT_EQ(o.creationFlags, static_cast<uint32_t>(CREATE_NEW_CONSOLE));
    EXPECT_EQ(o.priorityClass, static_cast<uint32_t>(NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(o.bits, 0u);
    EXPECT_EQ(o.startFlags, 0u);
    EXPECT_STREQ(o.directory, "");
}

TEST_F(StartOptionsTest, EachOptionSetsItsPart) {
    // Later options override earlier ones where they clash: "/C /K" drops StartClose but keeps
    // StartShellNeeded, and "/realtime /normal" ends at normal priority. /B takes away the new
    // console, so "/separate /b" leaves just CREATE_SEPARATE_WOW_VDM.
    const struct {
        const char* text;
        uint32_t bits;
        uint32_t creation;
        uint32_t priority;
        uint32_t startFlags;
        // Windows heeds this value only with STARTF_USESHOWWINDOW. SW_HIDE is 0, the same as when
        // nothing was chosen, so for /inv it is the start flag that tells the two apart.
        uint16_t show;
    } cases[] = {
        {"/B", 0, 0, NORMAL_PRIORITY_CLASS, 0, 0},
        {"/c", StartShellNeeded | StartClose, CREATE_NEW_CONSOLE, NORMAL_PRIORITY_CLASS, 0, 0},
        {"/C /K", StartShellNeeded, CREATE_NEW_CONSOLE, NORMAL_PRIORITY_CLASS, 0, 0},
        {"/I /L /LA /LH /WAIT", StartInitialEnv | StartLocalAll | StartLocalAliases | StartLocalHistory | StartWait,
         CREATE_NEW_CONSOLE, NORMAL_PRIORITY_CLASS, 0, 0},
        {"/high", 0, CREATE_NEW_CONSOLE, HIGH_PRIORITY_CLASS, 0, 0},
        {"/low", 0, CREATE_NEW_CONSOLE, IDLE_PRIORITY_CLASS, 0, 0},
        {"/realtime /normal", 0, CREATE_NEW_CONSOLE, NORMAL_PRIORITY_CLASS, 0, 0},
        {"/separate /b", 0, CREATE_SEPARATE_WOW_VDM, NORMAL_PRIORITY_CLASS, 0, 0},
        {"/inv", 0, CREATE_NEW_CONSOLE, NORMAL_PRIORITY_CLASS, STARTF_USESHOWWINDOW, SW_HIDE},
        {"/max", 0, CREATE_NEW_CONSOLE, NORMAL_PRIORITY_CLASS, STARTF_USESHOWWINDOW, SW_SHOWMAXIMIZED},
        {"/MIN", 0, CREATE_NEW_CONSOLE, NORMAL_PRIORITY_CLASS, STARTF_USESHOWWINDOW, SW_MINIMIZE},
    };
    for (const auto& c : cases) {
        StartOptions o;
        int r = -1;
        // The word "prog" is added to every row, and getting exactly that back shows that the
        // options were consumed whole.
        EXPECT_EQ(Parse(std::string(c.text) + " prog", o, &r), "prog") << c.text;
        EXPECT_EQ(r, 0) << c.text;
        EXPECT_EQ(o.bits, c.bits) << c.text;
        EXPECT_EQ(o.creationFlags, c.creation) << c.text;
        EXPECT_EQ(o.priorityClass, c.priority) << c.text;
        EXPECT_EQ(o.startFlags, c.startFlags) << c.text;
        EXPECT_EQ(o.showWindow, c.show) << c.text;
    }
}

TEST_F(StartOptionsTest, PositionSizeDirectoryAndTitle) {
    StartOptions o;
    Parse("/pos=10,20,300,400 /size=25,80 prog", o);
    // /pos gives both a position and a size in pixels, hence two flags, while /size counts
    // character cells and adds the third.
    EXPECT_EQ(o.startFlags, static_cast<uint32_t>(STARTF_USEPOSITION | STARTF_USESIZE | STARTF_USECOUNTCHARS));
    // Height comes before width, rows before columns.
    EXPECT_EQ(o.x, 10u);
    EXPECT_EQ(o.y, 20u);
    EXPECT_EQ(o.height, 300u);
    EXPECT_EQ(o.width, 400u);
    EXPECT_EQ(o.rows, 25u);
    EXPECT_EQ(o.columns, 80u);

    // The directory follows /d with no space between. The same options object is used again, so
    // the second path must replace the first, and its quotes are stripped.
    Parse("/d\\temp prog", o);
    EXPECT_STREQ(o.directory, "\\temp");
    Parse("/D\"c:\\my dir\" prog", o);
    EXPECT_STREQ(o.directory, "c:\\my dir");

    // The first quoted word is the title (cut at 120 characters); the second is the command.
    const std::string longTitle(130, 't');
    EXPECT_EQ(Parse("\"" + longTitle + "\" \"x\"", o), "\"x\"");
    EXPECT_EQ(std::string(o.title), longTitle.substr(0, StartTitleMax));
    EXPECT_TRUE(o.haveTitle);
}

TEST_F(StartOptionsTest, BadOptionsAreReportedWithTheirWord) {
    // The word is expected back whole and in double quotes. /pos needs four numbers with nothing
    // after them, so three numbers, letters or "4x" are refused, and /size needs both rows and
    // columns.
    const struct {
        const char* text;
        const char* word;
    } cases[] = {
        {"/x prog", "\"/x\""},
        {"/waitx prog", "\"/waitx\""},
        {"/pos=1,2,3 prog", "\"/pos=1,2,3\""},
        {"/pos=a,b,c,d prog", "\"/pos=a,b,c,d\""},
        {"/pos=1,2,3,4x prog", "\"/pos=1,2,3,4x\""},
        {"/size=80 prog", "\"/size=80\""},
        {"/size= prog", "\"/size=\""},
    };
    for (const auto& c : cases) {
        StartOptions o;
        int r = -1;
        // The parse runs inside the capture so that its message is collected, while the result
        // comes out through r.
        const std::string text = CaptureStd(STD_ERROR_HANDLE, [&] { Parse(c.text, o, &r); });
        EXPECT_EQ(r, 2) << c.text;
        EXPECT_NE(text.find(c.word), std::string::npos) << c.text << ": " << text;
    }
    // A start directory too long to hold is refused rather than cut.
    StartOptions o;
    int r = -1;
    // One character more than StartDirectoryMax. A title that is too long is cut instead, since a
    // cut path would name another directory.
    CaptureStd(STD_ERROR_HANDLE, [&] { Parse("/d" + std::string(StartDirectoryMax + 1, 'd') + " prog", o, &r); });
    EXPECT_EQ(r, 2);
}

TEST(StartLines, QuotingOfNames) {
    // These tests have no fixture, so the defaults are loaded here. With them '&' is the command
    // separator and '^' the escape character, both among the rows below.
    LoadDefaults(Config);
    // Blanks, commas and characters with a meaning on a command line call for quotes; colon,
    // backslash and dot do not. An empty name needs them too, as it would otherwise vanish from
    // the line.
    const struct {
        const char* text;
        bool quoted;
    } cases[] = {
        {"C:\\BIN\\PROG.EXE", false},
        {"C:\\MY DIR\\PROG.EXE", true},
        {"C:\\A&B\\PROG.EXE", true},
        {"C:\\A,B\\PROG.EXE", true},
        {"C:\\A|B>C", true},
        {"C:\\100%\\X.EXE", true},
        {"C:\\(X)\\Y.EXE", true},
        {"C:\\A^B\\Y.EXE", true},
        {"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(NeedsQuotes(c.text), c.quoted) << c.text;
}

TEST(StartLines, ChildShellLine) {
    LoadDefaults(Config);
    // StartClose selects /C and its absence /K. StartLocalAll gives /L and makes a separate /LA
    // needless, so the third row has /L alone. The path is quoted when it has to be, but the
    // command text goes in unchanged, and an empty one leaves the line ending in a space.
    const struct {
        const char* path;
        uint32_t bits;
        const char* command;
        const char* line;
    } cases[] = {
        {"C:\\KIV\\KIV.EXE", 0, "", "C:\\KIV\\KIV.EXE /K "},
        {"C:\\KIV\\KIV.EXE", StartClose, "dir > x", "C:\\KIV\\KIV.EXE /C dir > x"},
        {"C:\\Program Files\\KIV.EXE", StartClose | StartLocalAll | StartLocalAliases, "x",
         "\"C:\\Program Files\\KIV.EXE\" /C /L x"},
        {"C:\\KIV.EXE", StartLocalAliases | StartLocalHistory, "x", "C:\\KIV.EXE /K /LA x"},
        {"C:\\KIV.EXE", StartLocalHistory, "x", "C:\\KIV.EXE /K /LH x"},
    };
    for (const auto& c : cases) {
        char out[2048];
        ASSERT_TRUE(BuildChildShellLine(out, c.path, c.bits, c.command)) << c.line;
        EXPECT_STREQ(out, c.line);
    }
    // No size is passed, so the room comes from the array's type. The full line would take 14 + 4
    // + 19 = 37 characters and a NUL, more than 24. The buffer is then left empty, not holding a
    // cut command that could still be run.
    char small[24];
    EXPECT_FALSE(BuildChildShellLine(small, "C:\\KIV\\KIV.EXE", 0, "a long command text"));
    EXPECT_STREQ(small, "");
}

TEST(StartLines, ProgramLine) {
    LoadDefaults(Config);
    char out[2048];
    // The tail is appended as it is, so the space before the first argument has to be part of it.
    ASSERT_TRUE(BuildProgramLine(out, "C:\\BIN\\PROG.EXE", " a b"));
    EXPECT_STREQ(out, "C:\\BIN\\PROG.EXE a b");
    ASSERT_TRUE(BuildProgramLine(out, "C:\\A B&C\\PROG.EXE", " 1"));
    EXPECT_STREQ(out, "\"C:\\A B&C\\PROG.EXE\" 1");
    // The path is 15 characters and would just fit with its NUL; the tail makes it too long, and
    // even the path is not left behind.
    char small[16];
    EXPECT_FALSE(BuildProgramLine(small, "C:\\BIN\\PROG.EXE", " more"));
    EXPECT_STREQ(small, "");
    // Exactly full: the text and its NUL fit.
    char exact[20];
    // 15 characters of path, 4 of tail and the NUL make exactly 20.
    EXPECT_TRUE(BuildProgramLine(exact, "C:\\BIN\\PROG.EXE", " abc"));
    EXPECT_STREQ(exact, "C:\\BIN\\PROG.EXE abc");
}

} // namespace
