// External commands end to end: which file a name resolves to, associations, CMDLINE, exit
// codes, programs that cannot start, EXTPROC files, CMD.EXE's COMSPEC and the transient
// shell asked to run itself.
#include <gtest/gtest.h>

#include <string>

#include "support/helper_copies.h"
#include "support/run_kiv.h"

namespace {

// CreateDirectoryA makes a single level, so dir has to exist already. Its result is not looked at:
// a directory that is already there gives the same path back.
std::string Subdir(const std::string& dir, const char* name) {
    const std::string path = dir + "\\" + name;
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

// The three files share one base name and are deleted in order of preference, so each run shows
// the next one in line. The same helper stands behind FOO.COM and FOO.EXE; the path it prints is
// what tells them apart.
TEST(ProgramsEndToEnd, ComBeforeExeBeforeBat) {
    const std::string dir = ScratchDir();
    CopyHelper(dir, "selfname", "FOO.COM");
    CopyHelper(dir, "selfname", "FOO.EXE");
    WriteFileBytes(dir + "\\FOO.BAT", "@echo batch\r\n");
    RunResult r = RunKiv("/C foo", InDir(dir));
    EXPECT_TRUE(EndsWithNoCase(r.out, "\\FOO.COM\r\n")) << r.out << r.err;

    DeleteFileA((dir + "\\FOO.COM").c_str());
    r = RunKiv("/C foo", InDir(dir));
    EXPECT_TRUE(EndsWithNoCase(r.out, "\\FOO.EXE\r\n")) << r.out << r.err;

    // Only the batch file is left: it runs, or, while the shell has no batch interpreter,
    // it is named in the error that says so.
    DeleteFileA((dir + "\\FOO.EXE").c_str());
    r = RunKiv("/C foo", InDir(dir));
    EXPECT_TRUE(r.out == "batch\r\n" || r.err.find("\\FOO.BAT") != std::string::npos) << r.out << r.err;
}

// A "." in PATH puts the current directory at that place in the search; without one, the current
// directory comes before the whole PATH. All runs start in CUR, and every directory holds the same
// helper, so the end of the printed path names the winner.
TEST(ProgramsEndToEnd, PathOrderWithAndWithoutDot) {
    const std::string dir = ScratchDir();
    const std::string bin = Subdir(dir, "BIN"), util = Subdir(dir, "UTIL"), cur = Subdir(dir, "CUR");
    CopyHelper(bin, "selfname", "TOOL.EXE");
    CopyHelper(cur, "selfname", "TOOL.EXE");
    CopyHelper(util, "selfname", "TOOL.EXE");

    // PATH is set on the same line as the command, so the lookup must use the new value at once.
    // With BIN;.;UTIL the copy in BIN wins although CUR has one too.
    RunResult r = RunKiv("/C set PATH=" + bin + ";.;" + util + " & tool", InDir(cur));
    EXPECT_TRUE(EndsWithNoCase(r.out, "\\BIN\\TOOL.EXE\r\n")) << r.out << r.err;
    // The same files as before, but with no "." in PATH the answer changes from BIN to CUR.
    r = RunKiv("/C set PATH=" + bin + ";" + util + " & tool", InDir(cur));
    EXPECT_TRUE(EndsWithNoCase(r.out, "\\CUR\\TOOL.EXE\r\n")) << r.out << r.err;
    // With BIN empty the search moves on to ".", which must still come before UTIL.
    DeleteFileA((bin + "\\TOOL.EXE").c_str());
    r = RunKiv("/C set PATH=" + bin + ";.;" + util + " & tool", InDir(cur));
    EXPECT_TRUE(EndsWithNoCase(r.out, "\\CUR\\TOOL.EXE\r\n")) << r.out << r.err;
    DeleteFileA((cur + "\\TOOL.EXE").c_str());
    r = RunKiv("/C set PATH=" + bin + ";.;" + util + " & tool", InDir(cur));
    EXPECT_TRUE(EndsWithNoCase(r.out, "\\UTIL\\TOOL.EXE\r\n")) << r.out << r.err;
}

// The association is an environment variable whose name is an extension pattern and whose value is
// the start of the command line. "readme a b" finds README.TXT, so view gets its own "-v", then
// the full path in upper case, then the typed arguments.
TEST(ProgramsEndToEnd, AssociationRunsItsProgramWithTheFullUpperCasePath) {
    const std::string dir = ScratchDir();
    CopyHelper(dir, "rawargs", "view.exe");
    WriteFileBytes(dir + "\\README.TXT", "text");
    // All three patterns match .txt: literally, with "?" for the last letter, and with "t" taken
    // from the set [st].
    for (const char* pattern : {".txt", ".tx?", ".[st]xt"}) {
        RunOptions options = InDir(dir);
        options.extraEnv = std::string(pattern) + "=view -v";
        RunResult r = RunKiv("/C readme a b", options);
        EXPECT_EQ(r.out, "view -v " + UpperText(dir) + "\\README.TXT a b\r\n") << pattern << r.err;
    }
    // Without the variable the same README.TXT does not count as a command, and the error shows
    // the typed name in upper case.
    RunResult r = RunKiv("/C readme", InDir(dir));
    EXPECT_NE(r.err.find("Unknown command \"README\""), std::string::npos) << r.err;
}

TEST(ProgramsEndToEnd, AtMarkRemovesCmdline) {
    const std::string dir = ScratchDir();
    CopyHelper(dir, "envvar", "envvar.exe");
    RunResult r = RunKiv("/C envvar CMDLINE", InDir(dir));
    EXPECT_EQ(r.out, "CMDLINE=envvar CMDLINE\r\n");
    // CMDLINE is given a value first, so "unset" proves that "@" takes an existing variable away
    // from the program, not merely that the shell did not set one.
    r = RunKiv("/C set CMDLINE=old & @envvar CMDLINE", InDir(dir));
    EXPECT_EQ(r.out, "CMDLINE unset\r\n");
}

TEST(ProgramsEndToEnd, ExitCodeBecomesLastExitCode) {
    const std::string dir = ScratchDir();
    CopyHelper(dir, "exitcode", "exitcode.exe");
    EXPECT_EQ(RunKiv("/C exitcode 5", InDir(dir)).exitCode, 5);
    // EXIT without a number ends the shell with the code of the last program, here 9.
    RunResult r = RunKiv("", InDir(dir, "exitcode 9\r\nexit\r\n"));
    EXPECT_EQ(r.exitCode, 9);
    // Code 3 counts as failure: "&&" skips "echo ran", and "||" then runs "echo failed".
    r = RunKiv("/C exitcode 3 && echo ran || echo failed", InDir(dir));
    EXPECT_EQ(r.out, "failed\r\n");
}

// The file is found by name but has nothing valid after its "MZ" mark, so the system refuses to
// start it. That must be reported differently from a name that was not found.
TEST(ProgramsEndToEnd, CorruptExecutableReportsTheSystemTextWithItsPath) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\BAD.EXE", "MZ this is no program at all");
    RunResult r = RunKiv("/C bad", InDir(dir));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 can match only at the start, so this checks the prefix of the message.
    EXPECT_EQ(r.err.rfind("Kivo/NT: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(UpperText(dir) + "\\BAD.EXE"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Unknown command"), std::string::npos) << r.err;
}

// The first line of the batch file names the program that receives it. The processor gets its own
// "-x", the name TOOL and the arguments; "echo never" would add a line and fail the exact
// comparison.
TEST(ProgramsEndToEnd, ExtprocRunsTheNamedProcessor) {
    const std::string dir = ScratchDir();
    const std::string proc = CopyHelper(dir, "rawargs", "proc.exe");
    WriteFileBytes(dir + "\\TOOL.CMD", "EXTPROC " + proc + " -x\r\necho never\r\n");
    RunResult r = RunKiv("/C tool a b", InDir(dir));
    EXPECT_EQ(r.out, proc + " -x TOOL a b\r\n") << r.err;
}

// Both programs are the same helper, so the name CMD.EXE alone makes the difference. The second
// one must see the shell's own path again, which shows that the change lasts for one program
// start.
TEST(ProgramsEndToEnd, CmdExeIsToldItIsTheCommandProcessor) {
    const std::string dir = ScratchDir();
    CopyHelper(dir, "envvar", "CMD.EXE");
    CopyHelper(dir, "envvar", "envvar.exe");
    RunResult r = RunKiv("/C cmd COMSPEC & envvar COMSPEC", InDir(dir));
    const std::string expected = "COMSPEC=" + UpperText(dir) + "\\CMD.EXE\r\nCOMSPEC=" + UpperText(BinDir()) + "KIV.EXE\r\n";
    EXPECT_EQ(UpperText(r.out), expected) << r.err;
}

// A plain "kiv" after /C turns the shell into one that prints its banner and reads commands from
// its input, until "exit 4" sets the exit code. With arguments of its own, as in the second run,
// it carries out that command and ends, without a banner in the output.
TEST(ProgramsEndToEnd, TransientShellAskedToRunItselfStaysResident) {
    const std::string dir = ScratchDir();
    RunResult r = RunKiv("/C " + BinDir() + "kiv", InDir(dir, "echo resident\r\nexit 4\r\n"));
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_NE(r.out.find("Kivo for Windows NT"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("resident\r\n"), std::string::npos) << r.out;

    r = RunKiv("/C " + BinDir() + "kiv /C echo second", InDir(dir));
    EXPECT_EQ(r.out, "second\r\n");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ProgramsEndToEnd, UnknownCommands) {
    const std::string dir = ScratchDir();
    // This copy gives the wildcard below a file it could match.
    CopyHelper(dir, "exitcode", "x.exe");
    RunResult r = RunKiv("/C zzzq a", InDir(dir));
    EXPECT_NE(r.err.find("Unknown command \"ZZZQ\""), std::string::npos) << r.err;
    // A wildcard never names a command, even when a file matches it.
    r = RunKiv("/C x?.exe", InDir(dir));
    EXPECT_NE(r.err.find("Unknown command \"X?.EXE\""), std::string::npos) << r.err;
    // The UNKNOWN_CMD alias receives the command (the alias list is the shell's own, /LA,
    // so other shells are not disturbed); one that runs an unknown command itself stops
    // after ten rounds.
    r = RunKiv("/LA /C alias UNKNOWN_CMD=echo not found: & zzzq a b", InDir(dir));
    EXPECT_EQ(r.out, "not found: zzzq a b\r\n") << r.err;
    r = RunKiv("/LA /C alias UNKNOWN_CMD=zzzq & zzzq", InDir(dir));
    EXPECT_NE(r.err.find("UNKNOWN_CMD loop"), std::string::npos) << r.err;
}

} // namespace
