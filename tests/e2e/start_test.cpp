// START and DETACH end to end: waiting for a program and taking its exit code, the child
// shell for commands that are no program, the start directory and environment options,
// names with blanks and shell characters, option errors, and DETACH's process id.
//
// START /B runs the program in the shell's console without handing it the shell's
// handles, so under a test's pipes the program's own output goes nowhere: what a program
// did is read from exit codes and from files a child shell writes.
#include <gtest/gtest.h>

#include <string>

#include "support/helper_copies.h"
#include "support/run_kiv.h"

namespace {

std::string Subdir(const std::string& dir, const char* name) {
    const std::string path = dir + "\\" + name;
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string TrimLine(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// A detached process ends on its own time: wait for the file it writes.
std::string WaitForFile(const std::string& path, int seconds = 30) {
    for (int i = 0; i < seconds * 10; ++i) {
        const std::string text = ReadFileBytes(path);
        if (!text.empty() && text.back() == '\n') return text;
        Sleep(100);
    }
    return ReadFileBytes(path);
}

TEST(StartEndToEnd, WaitTakesTheExitCodeAndWithoutWaitTheResultIsZero) {
    const std::string dir = ScratchDir();
    CopyHelper(dir, "exitcode", "exitcode.exe");
    const struct {
        const char* command;
        int exitCode;
    } cases[] = {
        {"start /b /wait exitcode 7", 7},
        {"start /B /WAIT exitcode 0", 0},
        {"start /b exitcode 7", 0},
        {"start \"title\" /b /wait exitcode 5", 5},
        {"start /b /wait /pgm exitcode 6", 6},
        {"start /b /wait /low exitcode 8", 8},
    };
    for (const auto& c : cases) {
        RunResult r = RunKiv(std::string("/C ") + c.command, InDir(dir));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.command << ": " << r.out << r.err;
        EXPECT_EQ(r.err, "") << c.command;
    }
    RunResult r = RunKiv("/C start /wait /b exitcode 42 & echo %?", InDir(dir));
    EXPECT_EQ(r.out, "42\r\n");
}

TEST(StartEndToEnd, ChildShellRunsInternalCommandsAndBatchFiles) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\job.bat", "@echo off\r\necho job %1 > job.txt\r\nexit 9\r\n");
    // START takes no redirection itself: "> out.txt" belongs to the child's command.
    RunResult r = RunKiv("/C start /b /wait /c echo from child > out.txt", InDir(dir));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFileBytes(dir + "\\out.txt"), "from child\r\n");

    // The same for a program: it is run by a child shell that applies the redirection.
    CopyHelper(dir, "envvar", "envvar.exe");
    r = RunKiv("/C start /b /wait envvar COMSPEC > env.txt", InDir(dir));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(UpperText(ReadFileBytes(dir + "\\env.txt")), "COMSPEC=" + UpperText(BinDir()) + "KIV.EXE\r\n");

    r = RunKiv("/C start /b /wait /c job one", InDir(dir));
    EXPECT_EQ(r.exitCode, 9) << r.err;
    EXPECT_EQ(ReadFileBytes(dir + "\\job.txt"), "job one\r\n");
}

TEST(StartEndToEnd, StartDirectoryAndEnvironment) {
    const std::string dir = ScratchDir();
    const std::string sub = Subdir(dir, "work");
    CopyHelper(dir, "envvar", "envvar.exe");
    // %% keeps the variable for the child to expand in its own directory.
    RunResult r = RunKiv("/C start /b /wait /d" + sub + " /c echo %%_cwd > where.txt", InDir(dir));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(UpperText(ReadFileBytes(sub + "\\where.txt")), UpperText(sub) + "\r\n");
    EXPECT_FALSE(PathExists(dir + "\\where.txt"));

    // /I gives the environment as it was when the shell started.
    RunOptions options = InDir(dir);
    options.extraEnv = "KIVSTARTVAR=original";
    r = RunKiv("/C set KIVSTARTVAR=changed & start /b /wait /i /c envvar KIVSTARTVAR > initial.txt & "
               "start /b /wait /c envvar KIVSTARTVAR > current.txt",
               options);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFileBytes(dir + "\\initial.txt"), "KIVSTARTVAR=original\r\n");
    EXPECT_EQ(ReadFileBytes(dir + "\\current.txt"), "KIVSTARTVAR=changed\r\n");
}

TEST(StartEndToEnd, NamesWithBlanksAndShellCharactersRunWhatTheyName) {
    const std::string dir = ScratchDir();
    const std::string odd = Subdir(dir, "a b&c");
    CopyHelper(odd, "exitcode", "my prog.exe");
    // The batch file writes its arguments where the test can find them: a name that came
    // apart at the blank or the '&' would run nothing, or something else.
    WriteFileBytes(odd + "\\my job.bat", "@echo off\r\necho %1 %2 > \"" + dir + "\\odd.txt\"\r\nexit 4\r\n");
    RunResult r = RunKiv("/C start \"t\" /b /wait \"a b&c\\my prog.exe\" 12", InDir(dir));
    EXPECT_EQ(r.exitCode, 12) << r.err;
    r = RunKiv("/C start \"t\" /b /wait /c \"a b&c\\my job.bat\" x y", InDir(dir));
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_EQ(ReadFileBytes(dir + "\\odd.txt"), "x y\r\n");
}

TEST(StartEndToEnd, BadOptionsAndUnknownCommandsStartNothing) {
    const std::string dir = ScratchDir();
    CopyHelper(dir, "exitcode", "exitcode.exe");
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"start /x /b /wait /c echo x > made.txt", "\"/x\""},
        {"start /b /pos=1,2 /wait /c echo x > made.txt", "\"/pos=1,2\""},
        {"start /b /size=5 /wait /c echo x > made.txt", "\"/size=5\""},
        {"start /b /pos=1,2,3,4x /wait /c echo x > made.txt", "\"/pos=1,2,3,4x\""},
        {"start /b /wait nosuchprogram", "Unknown command \"nosuchprogram\""},
        {"start /b /wait /dnosuchdir exitcode 3", "EXITCODE.EXE 3\""},
    };
    for (const auto& c : cases) {
        RunResult r = RunKiv(std::string("/C ") + c.command, InDir(dir));
        EXPECT_EQ(r.exitCode, 2) << c.command;
        EXPECT_TRUE(Contains(r.err, c.message)) << c.command << ": " << r.err;
        EXPECT_EQ(r.err.rfind("Kivo/NT: ", 0), 0u) << r.err;
        EXPECT_FALSE(PathExists(dir + "\\made.txt")) << c.command;
    }
    // Well-formed positions and sizes are accepted.
    RunResult r = RunKiv("/C start /b /wait /pos=0,0,300,400 /size=25,80 /min exitcode 3", InDir(dir));
    EXPECT_EQ(r.exitCode, 3) << r.err;
}

TEST(StartEndToEnd, HelpTopic) {
    RunResult r = RunKiv("/C start /?");
    EXPECT_EQ(r.out.rfind("START [\"title\"]", 0), 0u) << r.out;
    r = RunKiv("/C detach /?");
    EXPECT_EQ(r.out.rfind("DETACH command", 0), 0u) << r.out;
}

TEST(DetachEndToEnd, ReportsTheProcessIdOfTheProcessThatRuns) {
    const std::string dir = ScratchDir();
    // DETACH expands nothing itself: %_pid is the detached shell's own process id, and the
    // redirection is the detached shell's too.
    RunResult r = RunKiv("/C detach echo %_pid > pid.txt", InDir(dir));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string prefix = "The process ID is ";
    ASSERT_EQ(r.out.rfind(prefix, 0), 0u) << r.out;
    const std::string pid = TrimLine(r.out.substr(prefix.size()));
    EXPECT_GT(std::atoi(pid.c_str()), 0) << r.out;
    EXPECT_EQ(TrimLine(WaitForFile(dir + "\\pid.txt")), pid);
}

TEST(DetachEndToEnd, ProgramsStartDirectlyAndOtherTextInAChildShell) {
    const std::string dir = ScratchDir();
    CopyHelper(dir, "exitcode", "exitcode.exe");
    RunResult r = RunKiv("/C detach exitcode 3", InDir(dir));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("The process ID is ", 0), 0u) << r.out;

    // Several commands joined with '&' all run in the one detached shell.
    r = RunKiv("/C detach echo one > one.txt & echo two > two.txt", InDir(dir));
    EXPECT_EQ(r.out.rfind("The process ID is ", 0), 0u) << r.out;
    EXPECT_EQ(WaitForFile(dir + "\\one.txt"), "one\r\n");
    EXPECT_EQ(WaitForFile(dir + "\\two.txt"), "two\r\n");

    r = RunKiv("/C detach", InDir(dir));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Usage : DETACH command\r\n");
    EXPECT_EQ(r.exitCode, 1);
}

} // namespace
