// Configuration end to end: INI files named with @file, //directive switches, SETDOS.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/run_kiv.h"

namespace {

RunOptions WithInput(const std::string& input) {
    RunOptions o;
    o.input = input;
    return o;
}

// The SETDOS report line for `key` ("MODE=1"), or "" when it is missing.
std::string ReportLine(const std::string& out, const std::string& key) {
    size_t at = out.find(key + "=");
    if (at == std::string::npos) return "";
    return out.substr(at, out.find("\r\n", at) - at);
}

TEST(ConfigE2ETest, IniFileNamedOnTheCommandLine) {
    // No sections here: the shells of a parallel test run share one numbering, so this
    // shell may be a secondary one (the unit tests cover the sections). PauseOnError=No:
    // the pause waits for a key at the console, which a test run never presses.
    std::string dir = ScratchDir();
    std::string ini = dir + "\\my.ini";
    WriteFileBytes(ini,
                   "PauseOnError=No\r\n"
                   "; a comment\r\n"
                   "CommandSep=~\r\n"
                   "\r\n"
                   "BeepFreq = 30000\r\n"
                   "  EvalMax=3 ; three\r\n"
                   "EditMode=Insert\r\n"
                   "StdColors=White on White\r\n"
                   "UpperCase=Yes\r\n");
    RunResult r = RunKiv("@" + ini + " /C setdos");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReportLine(r.out, "COMPOUND"), "COMPOUND=~");
    EXPECT_EQ(ReportLine(r.out, "EVAL"), "EVAL=0.3");
    EXPECT_EQ(ReportLine(r.out, "MODE"), "MODE=1");
    EXPECT_EQ(ReportLine(r.out, "UPPER CASE"), "UPPER CASE=1");
    EXPECT_EQ(r.err, "Error on line 5 of " + ini + ":\r\n  Invalid numeric value for \"BeepFreq\"\r\n"
                     "Error on line 8 of " + ini + ":\r\n  Invalid color for \"StdColors\"\r\n");
}

TEST(ConfigE2ETest, CommandLineDirectives) {
    // A numeric value ends at the first blank, so /C is still seen.
    RunResult r = RunKiv("//History=2048 /C setdos");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReportLine(r.out, "COMPOUND"), "COMPOUND=&");

    RunResult mode = RunKiv("//EditMode=insert //CursorIns=50 /C setdos");
    EXPECT_EQ(ReportLine(mode.out, "MODE"), "MODE=1");
    EXPECT_EQ(ReportLine(mode.out, "CURSOR INSERT"), "CURSOR INSERT=50");

    // A string value takes the rest of the line, and the switches after it still count.
    RunResult printer = RunKiv("//Printer=LPT1 /C echo hi");
    EXPECT_EQ(printer.out, "hi\r\n");
    EXPECT_EQ(printer.err, "");
}

TEST(ConfigE2ETest, BadCommandLineDirectiveIsReportedAndStartUpGoesOn) {
    for (const char* args : {"//History=99 /C echo hi", "//NoSuch=1 /C echo hi", "//StdColors=red /C echo hi"}) {
        RunResult r = RunKiv(args);
        EXPECT_EQ(r.out, "hi\r\n") << args;
        EXPECT_NE(r.err.find("Error in command-line directive"), std::string::npos) << args << ": " << r.err;
    }
}

TEST(ConfigE2ETest, SetdosChangesAndReport) {
    RunResult r = RunKiv("", WithInput("setdos /X-34 /C# /F.9 /S10:90\r\nsetdos\r\nexit\r\n"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReportLine(r.out, "EXPANSION"), "EXPANSION=34");
    EXPECT_EQ(ReportLine(r.out, "COMPOUND"), "COMPOUND=#");
    EXPECT_EQ(ReportLine(r.out, "EVAL"), "EVAL=0.8");
    EXPECT_EQ(ReportLine(r.out, "CURSOR OVERSTRIKE"), "CURSOR OVERSTRIKE=10");
    EXPECT_EQ(ReportLine(r.out, "CURSOR INSERT"), "CURSOR INSERT=90");
}

TEST(ConfigE2ETest, SetdosReportOfAFreshShell) {
    RunResult r = RunKiv("/C setdos");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              "COMPOUND=&\r\nDESCRIPTIONS=1  (DESCRIPT.ION)\r\nESCAPE=^\r\nEVAL=0.8\r\nEXPANSION=0\r\nMODE=0\r\n"
              "NOCLOBBER=0\r\nPARAMETERS=$\r\nCURSOR OVERSTRIKE=15\r\nCURSOR INSERT=100\r\nUPPER CASE=0\r\n"
              "VERBOSE=1\r\nSINGLESTEP=0\r\n");
}

TEST(ConfigE2ETest, SetdosRefusals) {
    struct Case {
        const char* args;
        const char* inError;
    } cases[] = {
        {"/C setdos /CA", "\"/CA\""},
        {"/C setdos /V", "\"/V\""},
        {"/C setdos /Q1", "\"/Q1\""},
        {"/C setdos /I-NOSUCH", "Unknown command"},
    };
    for (const Case& c : cases) {
        RunResult r = RunKiv(c.args);
        EXPECT_NE(r.err.find(c.inError), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST(ConfigE2ETest, SetdosDisablesAnInternalCommand) {
    RunResult r = RunKiv("", WithInput("setdos /I-ECHO\r\necho hidden\r\nsetdos /I+ECHO\r\necho back\r\nexit\r\n"));
    EXPECT_EQ(r.out.find("hidden"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("back\r\n"), std::string::npos) << r.out;
}

} // namespace

namespace {

TEST(ConfigE2ETest, KivIniBesideTheProgramIsRead) {
    // A copy of the shell in a directory of its own, with its KIV.INI beside it.
    std::string dir = ScratchDir();
    ASSERT_TRUE(CopyFileA((BinDir() + "kiv.exe").c_str(), (dir + "\\kiv.exe").c_str(), FALSE));
    WriteFileBytes(dir + "\\KIV.INI", "PauseOnError=No\r\nEvalMax=3\r\nBogus=1\r\n");
    RunOptions o;
    o.cwd = dir;
    RunResult r = RunProgram("\"" + dir + "\\kiv.exe\" /C setdos", o);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReportLine(r.out, "EVAL"), "EVAL=0.3") << r.out;
    EXPECT_NE(r.err.find("Error on line 3 of "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("KIV.INI:\r\n  Invalid item name \"Bogus\""), std::string::npos) << r.err;
}

} // namespace
