// The shell's life from start to exit: switches, the banner, the main loop, EXIT.
#include <gtest/gtest.h>

#include "support/run_kiv.h"

namespace {

// Drives the shell from outside: RunKiv starts it with a command line, and the checks read the
// exit code, standard output and standard error it leaves. Cases with /C do their work from the
// arguments alone, while the others feed lines through WithInput, mostly closing with an exit line
// whose number shows that the shell really read that far. No state passes from one test to the
// next.
TEST(SpineTest, ExitCodeFromTransientCommand) {
    RunResult r = RunKiv("/C exit 7");
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST(SpineTest, ExitCodeForms) {
    struct Case {
        const char* args;
        int code;
    } cases[] = {
        {"/C exit", 0}, {"/C exit -2", -2}, {"/C exit junk", 0}, {"/C exit 12x", 12}, {"/Cexit 4", 4},
    };
    // Digits are taken up to the first other character, so "12x" gives 12, while "junk" has none
    // and gives 0.
    for (const Case& c : cases) EXPECT_EQ(RunKiv(c.args).exitCode, c.code) << c.args;
}

TEST(SpineTest, UnknownSwitchReportsAndContinues) {
    RunResult r = RunKiv("/Z /C exit 3");
    EXPECT_EQ(r.exitCode, 3);
    // Error 87 comes with the argument text, which runs to the end of the command line.
    EXPECT_NE(r.err.find("Kivo/NT: "), std::string::npos) << r.err;
    // The quoted text starts at the bad switch and includes "/C exit 3", yet that /C is still
    // obeyed, hence exit code 3.
    EXPECT_NE(r.err.find("\"/Z /C exit 3\""), std::string::npos) << r.err;
}

TEST(SpineTest, DashWordIsTheInitialCommand) {
    // The report shows the word in upper case; exit code 4 proves the shell went on to read its
    // input.
    RunResult r = RunKiv("-x", WithInput("exit 4\r\n"));
    EXPECT_NE(r.err.find("Unknown command \"-X\""), std::string::npos) << r.err;
    EXPECT_EQ(r.exitCode, 4);
}

TEST(SpineTest, RedirectedInputRunsEachLineThenEnds) {
    // Mixes an empty line and a bare LF ending, neither of which may stop the reading; "exit 5"
    // must.
    RunResult r = RunKiv("", WithInput("echo one\r\n\r\necho two\nexit 5\r\necho never\r\n"));
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_NE(r.out.find("one\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("two\r\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("never"), std::string::npos) << r.out;
}

TEST(SpineTest, EndOfInputEndsWithLastExitCode) {
    // The last line has no line ending and no exit follows, so end of input has to both complete
    // the line and end the shell.
    RunResult r = RunKiv("", WithInput("echo x"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("x\r\n"), std::string::npos);
}

TEST(SpineTest, BannerAndPromptForResidentShell) {
    RunResult r = RunKiv("", WithInput("exit\r\n"));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.out.rfind("\r\nKivo for Windows NT 2.51B   Windows NT ", 0), 0u) << r.out;
    // Banner, the second banner line, a blank line, then the prompt.
    EXPECT_NE(r.out.find("\r\n\r\n["), std::string::npos) << r.out;
}

TEST(SpineTest, TransientShellHasNoBanner) {
    RunResult r = RunKiv("/C echo hi");
    EXPECT_EQ(r.out, "hi\r\n");
}

TEST(SpineTest, KeepSwitchRunsAndStays) {
    RunResult r = RunKiv("/Kecho hi", WithInput("echo after\r\nexit 6\r\n"));
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_NE(r.out.find("hi\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("after\r\n"), std::string::npos) << r.out;
}

TEST(SpineTest, TransientShellAskedToRunItselfStaysResident) {
    RunResult r = RunKiv("/C C:\\TOOLS\\KIV.EXE", WithInput("echo resident\r\nexit 9\r\n"));
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_NE(r.out.find("resident"), std::string::npos) << r.out;
}

TEST(SpineTest, UnreadableIniFileBecomesTheCommand) {
    RunResult r = RunKiv("@C:\\no\\such.ini", WithInput("exit 2\r\n"));
    EXPECT_NE(r.err.find("Unknown command"), std::string::npos) << r.err;
}

TEST(SpineTest, CommandListInColumns) {
    RunResult r = RunKiv("/C ?");
    EXPECT_EQ(r.exitCode, 0);
    // Names are padded to 12 columns: "?" with 11 blanks, ECHO with 8.
    ASSERT_NE(r.out.find("?           "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ECHO        "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("EXIT"), std::string::npos) << r.out;
}

TEST(SpineTest, HelpSwitchShowsTopicAndDoesNotRun) {
    RunResult r = RunKiv("/C echo /?");
    EXPECT_NE(r.out.find("ECHO [ON | OFF | text]"), std::string::npos) << r.out;
    // With a letter attached, "/?x" is ordinary text and is echoed unchanged.
    RunResult x = RunKiv("/C echo /?x");
    EXPECT_EQ(x.out, "/?x\r\n");
    // "/?" is a word of its own also before a comma or a further switch.
    for (const char* line : {"/C echo /?,x", "/C echo /?/x", "/C echo ,/?"}) {
        RunResult w = RunKiv(line);
        EXPECT_NE(w.out.find("ECHO [ON | OFF | text]"), std::string::npos) << line << ": " << w.out;
    }
}

TEST(SpineTest, BadInputNeverCrashesOrHangs) {
    std::string longLine(5000, 'a');
    std::string junk;
    for (int i = 1; i < 4000; ++i) {
        // Yields values 1 to 255, never NUL; CR, LF and 0x1A are left out below so the junk stays
        // one line.
        char c = static_cast<char>(1 + (i * 37) % 255);
        if (c != '\r' && c != '\n' && c != 0x1A) junk.push_back(c);
    }
    std::string many = "echo";
    for (int i = 0; i < 600; ++i) many += " a";
    for (const std::string& input : {longLine + "\r\nexit 3\r\n", junk + "\r\nexit 3\r\n", many + "\r\nexit 3\r\n"}) {
        RunResult r = RunKiv("", WithInput(input));
        EXPECT_FALSE(r.timedOut);
        // Junk may open a group or a continuation that swallows the exit line; what
        // matters is an orderly end, never a crash code.
        EXPECT_GE(r.exitCode, 0);
        // Windows crash statuses such as 0xC0000005 are negative as a signed int, so the range 0
        // to 255 excludes them.
        EXPECT_LT(r.exitCode, 256);
    }
}

} // namespace
