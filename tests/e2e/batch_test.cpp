// Batch files end to end: chaining and CALL, QUIT and CANCEL with exit codes, the nesting
// limit, how lines are cut (CR, LF, Ctrl+Z, 1023-byte pieces), files held in memory
// (".btm", LOADBTM, the compressed form), a file that rewrites itself, continuation lines
// and groups, the error position prefix, the pipe child's inherited frame, KIVSTART and
// KIVEXIT, and the text and interaction commands (ECHO, TEXT, SETLOCAL/ENDLOCAL, INKEY,
// INPUT, PAUSE, BEEP).
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "support/helper_copies.h"
#include "support/run_kiv.h"

namespace {

struct BatchFile {
    const char* name;
    std::string text;
};

// A scratch directory holding the files.
std::string DirWith(const std::vector<BatchFile>& files) {
    const std::string dir = ScratchDir();
    for (const BatchFile& f : files) WriteFileBytes(dir + "\\" + f.name, f.text);
    return dir;
}

// Run `args` (after /C) in a directory with the files; private aliases keep other shells
// out of it.
RunResult RunIn(const std::string& dir, const std::string& args, const std::string& input = "") {
    return RunKiv("/LA /C " + args, InDir(dir, input));
}

RunResult RunFiles(const std::vector<BatchFile>& files, const std::string& args, const std::string& input = "") {
    return RunIn(DirWith(files), args, input);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Joins texts by appending (a literal in front of a temporary string makes GCC 12 warn).
template <class... T>
std::string Cat(const T&... parts) {
    std::string s;
    (s.append(parts), ...);
    return s;
}

// --- starting and ending batch files ---

TEST(BatchEndToEnd, ChainedFileNeverReturns) {
    RunResult r = RunFiles({{"a.bat", "@echo off\r\necho a1\r\nb.bat\r\necho never\r\n"}, {"b.bat", "echo in b\r\n"}},
                           "a.bat");
    EXPECT_EQ(r.out, "a1\r\nin b\r\n") << r.err;
    EXPECT_EQ(r.err, "");
}

TEST(BatchEndToEnd, ChainEndsTheRestOfTheLine) {
    RunResult r = RunFiles({{"a.bat", "@echo off\r\nb.bat & echo never\r\necho never\r\n"}, {"b.bat", "echo in b\r\n"}},
                           "a.bat");
    EXPECT_EQ(r.out, "in b\r\n") << r.err;
}

TEST(BatchEndToEnd, CallReturnsToTheRestOfTheLineAndTheNextLine) {
    RunResult r = RunFiles({{"a.bat", "@echo off\r\ncall b.bat & echo same line\r\necho next line\r\n"},
                            {"b.bat", "echo in b\r\n"}},
                           "a.bat");
    EXPECT_EQ(r.out, "in b\r\nsame line\r\nnext line\r\n") << r.err;
}

TEST(BatchEndToEnd, QuitInACalledFileEndsOnlyThatFile) {
    // EXIT without a code ends the shell with LastExitCode, which QUIT 5 set.
    RunResult r = RunFiles({{"a.bat", "@echo off\r\ncall b.bat\r\necho back\r\nexit\r\n"},
                            {"b.bat", "echo in b\r\nquit 5\r\necho never\r\n"}},
                           "a.bat");
    EXPECT_EQ(r.out, "in b\r\nback\r\n") << r.err;
    EXPECT_EQ(r.exitCode, 5);
}

TEST(BatchEndToEnd, CancelEndsEveryLevel) {
    RunResult r = RunFiles({{"a.bat", "@echo off\r\ncall b.bat\r\necho never a\r\n"},
                            {"b.bat", "call c.bat\r\necho never b\r\n"},
                            {"c.bat", "echo in c & cancel 5 & echo never c\r\necho never c\r\n"}},
                           "a.bat");
    EXPECT_EQ(r.out, "in c\r\n") << r.err;
    EXPECT_EQ(r.exitCode, 5);
}

TEST(BatchEndToEnd, QuitAndCancelWithoutABatchFileSetTheExitCode) {
    EXPECT_EQ(RunFiles({}, "quit 9").exitCode, 9);
    // CANCEL is for batch files only.
    RunResult r = RunFiles({}, "cancel 4");
    EXPECT_TRUE(Contains(r.err, "Command only valid in batch file")) << r.err;
}

TEST(BatchEndToEnd, TenthNestedCallWorksAndTheEleventhIsRefused) {
    std::vector<BatchFile> files;
    std::vector<std::string> names;
    for (int k = 1; k <= 11; ++k) names.push_back(Cat("l", std::to_string(k), ".bat"));
    for (int k = 1; k <= 11; ++k) {
        std::string text = Cat("@echo off\r\necho level ", std::to_string(k), "\r\n");
        if (k < 11) text += Cat("call ", names[static_cast<size_t>(k)], "\r\necho back ", std::to_string(k), "\r\n");
        files.push_back({names[static_cast<size_t>(k - 1)].c_str(), text});
    }
    RunResult r = RunFiles(files, "l1.bat");
    std::string want;
    for (int k = 1; k <= 10; ++k) want += Cat("level ", std::to_string(k), "\r\n");
    for (int k = 10; k >= 1; --k) want += Cat("back ", std::to_string(k), "\r\n");
    EXPECT_EQ(r.out, want) << r.err;
    // Reported from line 3 of the tenth file.
    EXPECT_TRUE(Contains(r.err, "L10.BAT [3]  Exceeded batch nesting limit")) << r.err;
}

TEST(BatchEndToEnd, TenthLevelMayStillBeReplaced) {
    // Replacing the running file adds no level, so the tenth may chain to another file.
    std::vector<BatchFile> files;
    std::vector<std::string> names, texts;
    for (int k = 1; k <= 10; ++k) names.push_back(Cat("n", std::to_string(k), ".bat"));
    for (int k = 1; k <= 10; ++k) {
        texts.push_back(k < 10 ? Cat("@echo off\r\ncall ", names[static_cast<size_t>(k)], "\r\n") : "@echo off\r\nlast.bat\r\n");
    }
    for (int k = 0; k < 10; ++k) files.push_back({names[static_cast<size_t>(k)].c_str(), texts[static_cast<size_t>(k)]});
    files.push_back({"last.bat", "echo last ran\r\n"});
    RunResult r = RunFiles(files, "n1.bat");
    EXPECT_EQ(r.out, "last ran\r\n") << r.err;
    EXPECT_EQ(r.err, "");
}

TEST(BatchEndToEnd, CalledFileInheritsTheEchoState) {
    RunResult r = RunFiles({{"a.bat", "@echo off\r\ncall b.bat\r\necho on\r\ncall b.bat\r\n"}, {"b.bat", "echo x\r\n"}},
                           "a.bat");
    // "echo on" itself ran while echo was off.
    EXPECT_EQ(r.out, "x\r\ncall b.bat\r\necho x\r\nx\r\n") << r.err;
}

TEST(BatchEndToEnd, CallWithoutANameShowsItsUsage) {
    RunResult r = RunFiles({}, "call");
    EXPECT_EQ(r.err, "Usage : CALL [d:][path]name\r\n");
}

TEST(BatchEndToEnd, ArgumentsAndShift) {
    RunResult r = RunFiles({{"args.bat", "@echo off\r\necho 0=%0 1=%1 2=%2 rest=%2$ n=%#\r\nshift\r\necho 0=%0 1=%1 n=%#\r\n"
                                         "shift 5\r\necho 1=[%1] n=%#\r\nshift -2\r\necho 1=%1\r\n"}},
                           "args one \"two three\" four");
    EXPECT_EQ(r.out, "0=ARGS 1=one 2=\"two three\" rest=\"two three\" four n=3\r\n"
                     "0=one 1=\"two three\" n=2\r\n"
                     "1=[] n=0\r\n"
                     "1=four\r\n")
        << r.err;
}

TEST(BatchEndToEnd, ChainedAndCalledFilesHaveTheirOwnArguments) {
    RunResult r = RunFiles({{"a.bat", "@echo off\r\ncall b.bat x y\r\necho a has %1\r\nc.bat z\r\n"},
                            {"b.bat", "echo b has %1 %2\r\n"},
                            {"c.bat", "echo c has %0 %1\r\n"}},
                           "a.bat first");
    EXPECT_EQ(r.out, "b has x y\r\na has first\r\nc has C.BAT z\r\n") << r.err;
}

// --- lines ---

struct LineCase {
    const char* label;
    std::string text;
    std::string out;
    std::string errPart; // "" for no error output at all
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// A line of three 1023-byte pieces, each a command of its own.
std::string ThreePieceLine() {
    return Cat("echo ", Repeat('a', 1018), "echo ", Repeat('b', 1018), "echo ", Repeat('c', 3000 - 2 * 1023 - 5));
}

const std::vector<LineCase>& LineCases() {
    static const std::vector<LineCase> cases = {
        {"CrLf", "@echo off\r\necho a\r\necho b\r\n", "a\r\nb\r\n", ""},
        {"LfOnly", "@echo off\necho a\necho b\n", "a\r\nb\r\n", ""},
        {"CrOnly", "@echo off\recho a\recho b\r", "a\r\nb\r\n", ""},
        {"LastLineWithoutLineEnd", "@echo off\r\necho a\r\necho b", "a\r\nb\r\n", ""},
        {"CtrlZAtLineStart", "@echo off\r\necho a\r\n\x1a" "echo b\r\n", "a\r\n", ""},
        {"CtrlZInsideALine", "@echo off\r\necho a\x1a" "echo b\r\necho c\r\n", "a\r\n", ""},
        // The empty line after CR CR LF counts: the unknown command is on line 4.
        {"CrCrLfGivesAnEmptyLine", "@echo off\r\necho a\r\r\nnosuch\r\n", "a\r\n", "A.BAT [4]  Unknown command \"NOSUCH\""},
        {"ThreeThousandBytesInPieces", Cat("@echo off\r\n", ThreePieceLine(), "\r\n"),
         Cat(Repeat('a', 1018), "\r\n", Repeat('b', 1018), "\r\n", Repeat('c', 3000 - 2 * 1023 - 5), "\r\n"), ""},
        // A piece that ends right before the line end is followed by an empty line.
        {"PieceEndingAtTheLineEnd", Cat("@echo off\r\necho ", Repeat('x', 1018), "\r\nnosuch\r\n"), Cat(Repeat('x', 1018), "\r\n"),
         "A.BAT [4]  Unknown command"},
        {"ContinuationLine", "@echo off\r\necho a^\r\nb\r\nnosuch\r\n", "ab\r\n", "A.BAT [4]  Unknown command"},
        {"GroupOverLines", "@echo off\r\n(echo a\r\n\r\necho b\r\n)\r\nnosuch\r\n", "a\r\nb\r\n", "A.BAT [6]  Unknown command"},
        {"GroupLeftOpen", "@echo off\r\n(echo a\r\necho b\r\n", "", "Unbalanced parentheses"},
        {"CompoundLine", "@echo off\r\necho a & echo b\r\n", "a\r\nb\r\n", ""},
        {"LabelsAndRemAreSkipped", "@echo off\r\n:start\r\nrem nothing & echo no\r\necho a\r\n", "a\r\n", ""},
    };
    return cases;
}

class BatchLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(BatchLines, Output) {
    const LineCase& c = GetParam();
    RunResult r = RunFiles({{"a.bat", c.text}}, "a.bat");
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, c.out);
    if (c.errPart.empty()) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_TRUE(Contains(r.err, c.errPart)) << r.err;
    }
}

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

INSTANTIATE_TEST_SUITE_P(Cases, BatchLines, ::testing::ValuesIn(LineCases()),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.label); });

// --- files held in memory, and files that change ---

const char* const SelfRewrite = "@echo off\r\necho one\r\ntype new.txt > %s\r\necho old\r\n";

std::string Rewriting(const char* name) {
    char text[256];
    snprintf(text, sizeof text, SelfRewrite, name);
    return text;
}

TEST(BatchEndToEnd, BatFileThatRewritesItsLaterLinesRunsTheNewText) {
    const std::string first = Rewriting("a.bat");
    const std::string next = first.substr(0, first.find("echo old")) + "echo new\r\n";
    RunResult r = RunFiles({{"a.bat", first}, {"new.txt", next}}, "a.bat");
    EXPECT_EQ(r.out, "one\r\nnew\r\n") << r.err;
}

TEST(BatchEndToEnd, BtmFileRunsFromMemory) {
    const std::string first = Rewriting("a.btm");
    const std::string next = first.substr(0, first.find("echo old")) + "echo new\r\n";
    RunResult r = RunFiles({{"a.btm", first}, {"new.txt", next}}, "a.btm");
    EXPECT_EQ(r.out, "one\r\nold\r\n") << r.err;
}

TEST(BatchEndToEnd, LoadbtmOnInTheMiddleGoesOnWithTheNextLine) {
    const std::string text = "@echo off\r\nloadbtm\r\necho one\r\nloadbtm on\r\nloadbtm\r\ntype new.txt > a.bat\r\necho two\r\n";
    RunResult r = RunFiles({{"a.bat", text}, {"new.txt", "@echo off\r\necho replaced\r\n"}}, "a.bat");
    EXPECT_EQ(r.out, "LOADBTM is OFF\r\none\r\nLOADBTM is ON\r\ntwo\r\n") << r.err;
}

TEST(BatchEndToEnd, LoadbtmOffReadsTheFileAgain) {
    const std::string text = "@echo off\r\nloadbtm\r\nloadbtm off\r\nloadbtm\r\ntype new.txt > a.btm\r\necho old\r\n";
    const std::string next = text.substr(0, text.find("echo old")) + "echo new\r\n";
    RunResult r = RunFiles({{"a.btm", text}, {"new.txt", next}}, "a.btm");
    EXPECT_EQ(r.out, "LOADBTM is ON\r\nLOADBTM is OFF\r\nnew\r\n") << r.err;
    r = RunFiles({{"a.bat", "@echo off\r\nloadbtm maybe\r\n"}}, "a.bat");
    EXPECT_TRUE(EndsWithNoCase(r.err, "\\A.BAT [2]  Usage : LOADBTM [ON | OFF]\r\n")) << r.err;
}

TEST(BatchEndToEnd, FileTooLargeForMemory) {
    std::string big = "@echo off\r\necho start\r\n";
    while (big.size() < 70000) big += Cat("rem ", Repeat('x', 90), "\r\n");
    big += "echo end\r\n";
    // A .btm cannot start; the same text as .bat runs from disk after LOADBTM ON fails.
    RunResult r = RunFiles({{"big.btm", big}}, "big.btm");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Contains(r.err, "BIG.BTM")) << r.err;
    std::string bat = big;
    bat.insert(bat.find("echo start"), "loadbtm on\r\n");
    r = RunFiles({{"big.bat", bat}}, "big.bat");
    EXPECT_EQ(r.out, "start\r\nend\r\n");
    EXPECT_TRUE(Contains(r.err, "BIG.BAT")) << r.err;
}

// The compressed form, made by the test helper: short codes, long codes and literals.
TEST(BatchEndToEnd, CompressedFileExpandsExactly) {
    std::string text = "@echo off\r\n";
    std::string want;
    const char* lines[] = {"echo the quick brown fox", "echo JUMPS OVER 0123456789", "echo ~!@#$*()_+{}:?", "echo \x82\x91\xE4 end"};
    for (int round = 0; round < 4; ++round) {
        for (const char* l : lines) {
            text += Cat(l, "\r\n");
            want += Cat(l + 5, "\r\n");
        }
    }
    text += "loadbtm off\r\nloadbtm\r\necho last";
    want += "LOADBTM is ON\r\nlast\r\n";
    const std::string dir = DirWith({{"plain.txt", text}});
    RunResult pack = RunProgram(Cat("\"", BinDir(), "btmpack.exe\" plain.txt packed.btm"), InDir(dir));
    ASSERT_EQ(pack.exitCode, 0);
    const std::string packed = ReadFileBytes(dir + "\\packed.btm");
    ASSERT_GT(packed.size(), 34u);
    ASSERT_EQ(static_cast<unsigned char>(packed[0]), 0xEBu);
    ASSERT_LT(packed.size(), text.size()); // it really is compressed
    RunResult r = RunIn(dir, "packed.btm");
    EXPECT_EQ(r.out, want) << r.err;
    EXPECT_EQ(r.err, "");
}

// --- the pipe child's frame, start and exit files ---

TEST(BatchEndToEnd, RightSideOfAPipeRunsInTheBatchFilesFrame) {
    RunResult r = RunFiles({{"a.bat", "@echo off\r\necho x | loadbtm\r\necho x | nosuch\r\necho x | b.bat\r\necho after\r\n"},
                            {"b.bat", "echo in b\r\n"}},
                           "a.bat");
    // LOADBTM is a batch-only command: the child shell runs it in its parent's frame, and
    // the child's error message names the parent's file and line.
    EXPECT_EQ(r.out, "LOADBTM is OFF\r\nin b\r\nafter\r\n") << r.err;
    EXPECT_TRUE(Contains(r.err, "A.BAT [3]  Unknown command \"NOSUCH\"")) << r.err;
}

TEST(BatchEndToEnd, RightSideOfAPipeSeesTheBatchArguments) {
    RunResult r = RunFiles({{"a.bat", "@echo off\r\necho x | echo right %1 %#\r\n"}}, "a.bat one two");
    EXPECT_EQ(r.out, "right one 2\r\n") << r.err;
}

TEST(BatchEndToEnd, KivstartAndKivexitRun) {
    const std::string dir = DirWith({{"kivstart.bat", "@echo off\r\necho start here %1\r\n"},
                                     {"kivexit.btm", "@echo off\r\necho exit here\r\nexit 3\r\n"}});
    WriteFileBytes(dir + "\\k.ini", "KivStartPath=" + dir + "\r\n");
    RunResult r = RunKiv("@" + dir + "\\k.ini /LA /C echo between", InDir(dir));
    // KIVSTART gets the shell's own command line as its arguments.
    EXPECT_TRUE(Contains(r.out, "start here @")) << r.out;
    EXPECT_TRUE(Contains(r.out, "\r\nbetween\r\nexit here\r\n")) << r.out << r.err;
    // EXIT inside KIVEXIT does not run it again.
    EXPECT_EQ(r.exitCode, 3);
}

// --- text and interaction commands ---

TEST(BatchCommandsEndToEnd, EchoStates) {
    RunResult r = RunFiles({{"a.bat", "@echo off\r\necho\r\necho on\r\n@echo\r\n@echo   two  blanks\r\n@setdos /v2\r\n"},
                            {"b.bat", "@echo off\r\necho\r\nrem verbose\r\n"}},
                           "a.bat & echo & b.bat");
    // Lines run while echo is off are not shown, "echo on" included; in verbose mode every
    // line is shown, those written with '@' too.
    EXPECT_EQ(r.out, "ECHO is OFF\r\nECHO is ON\r\n  two  blanks\r\nECHO is OFF\r\n"
                     "echo off\r\necho\r\nECHO is ON\r\nrem verbose\r\n")
        << r.err;
}

TEST(BatchCommandsEndToEnd, TextBlockIsShownLiterally) {
    RunResult r = RunFiles({{"a.bat", "@echo off\r\ntext ignored\r\n%path% > x | y\r\n\r\n  endtextnot\r\n  EndText\r\necho after\r\n"}},
                           "a.bat");
    EXPECT_EQ(r.out, "%path% > x | y\r\n\r\n  endtextnot\r\nafter\r\n") << r.err;
    EXPECT_FALSE(PathExists(ScratchDir() + "\\x"));
    r = RunFiles({{"a.bat", "@echo off\r\ntext\r\nline\r\n"}}, "a.bat");
    EXPECT_EQ(r.out, "line\r\n");
    EXPECT_TRUE(Contains(r.err, "A.BAT [3]  Missing ENDTEXT")) << r.err;
}

TEST(BatchCommandsEndToEnd, BatchOnlyCommandsAtThePrompt) {
    for (const char* command : {"text", "setlocal", "endlocal", "shift", "cancel", "loadbtm"}) {
        RunResult r = RunFiles({}, command);
        EXPECT_TRUE(Contains(r.err, "Command only valid in batch file")) << command << ": " << r.err;
    }
}

TEST(BatchCommandsEndToEnd, SetlocalSnapshotIsRestored) {
    const std::string dir = DirWith({{"a.bat", "@echo off\r\nsetlocal\r\nsetlocal\r\nset KIVTESTX=1\r\nalias kivtesta=echo alias\r\n"
                                               "md sub\r\ncd sub\r\nalias kivtesta\r\nendlocal\r\nendlocal\r\n"
                                               "set KIVTESTX\r\nalias kivtesta\r\ncd\r\n"}});
    RunResult r = RunIn(dir, "a.bat");
    EXPECT_EQ(UpperText(r.out), UpperText(Cat("echo alias\r\n", dir, "\r\n"))) << r.err;
    EXPECT_TRUE(Contains(r.err, "A.BAT [3]  Environment already saved")) << r.err;
    EXPECT_TRUE(Contains(r.err, "A.BAT [10]  Missing SETLOCAL")) << r.err;
    EXPECT_TRUE(Contains(r.err, "Not in environment \"KIVTESTX\"")) << r.err;
    EXPECT_TRUE(Contains(r.err, "Not an alias \"kivtesta\"")) << r.err;
}

TEST(BatchCommandsEndToEnd, SnapshotIsReleasedWhenTheFrameEnds) {
    RunResult r = RunFiles({{"a.bat", "@echo off\r\nset KIVTESTY=outer\r\ncall b.bat\r\nset KIVTESTY\r\nset KIVTESTZ\r\n"},
                            {"b.bat", "setlocal\r\nset KIVTESTY=inner\r\nset KIVTESTZ=2\r\nset KIVTESTY\r\n"}},
                           "a.bat");
    EXPECT_EQ(r.out, "inner\r\nouter\r\n") << r.err;
    EXPECT_TRUE(Contains(r.err, "Not in environment \"KIVTESTZ\"")) << r.err;
}

struct KeyCase {
    const char* label;
    const char* command;
    const char* input;
    const char* out;
};

// Keys and lines from redirected standard input; SET shows what was stored. The command
// line is expanded first, so the variable word is written %%name.
const KeyCase KeyCases[] = {
    {"AnyKey", "inkey Press: %%k & set k", "q", "Press: q\r\nq\r\n"},
    {"MaskRefusesOtherKeys", "inkey /K\"YN\" Sure? %%k & set k", "xzy", "Sure? x\bz\by\r\ny\r\n"},
    {"MaskWithAKeyName", "inkey /K\"[Enter]n\" %%k & set k", "a\r", "a\b\r\n@28\r\n"},
    {"DigitsOnly", "inkey /d %%k & set k", "a7", "a\b7\r\n7\r\n"},
    {"PasswordDoesNotEcho", "inkey /p /x %%k & set k", "s", "s\r\n"},
    {"EnterIsStoredAsExtendedCode", "inkey %%k & set k", "\r", "\r\n@28\r\n"},
    {"InputLine", "input Name: %%v & set v", "some text\r\nrest\r\n", "Name: some text\r\n"},
    {"InputMaxLength", "input /l4 %%v & set v", "abcdefgh\r\n", "abcd\r\n"},
};

class InkeyInput : public ::testing::TestWithParam<KeyCase> {};

TEST_P(InkeyInput, StoresTheKeyOrLine) {
    const KeyCase& c = GetParam();
    RunResult r = RunFiles({}, c.command, c.input);
    EXPECT_EQ(r.out, c.out) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, InkeyInput, ::testing::ValuesIn(KeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.label); });

TEST(BatchCommandsEndToEnd, InkeyAndInputEdges) {
    // At the end of the input INKEY fails and leaves the variable alone.
    RunResult r = RunFiles({}, "set k=old & inkey %%k & set k");
    EXPECT_EQ(r.out, "old\r\n") << r.err;
    // An empty line removes the variable.
    r = RunFiles({}, "set v=old & input %%v & set v", "\r\n");
    EXPECT_TRUE(Contains(r.err, "Not in environment \"v\"")) << r.err;
    for (const char* bad : {"inkey", "inkey text", "inkey /q %%k", "input /k %%v"}) {
        r = RunFiles({}, bad);
        EXPECT_TRUE(Contains(r.err, "Usage : ")) << bad << ": " << r.err;
    }
}

TEST(BatchCommandsEndToEnd, PauseTakesOneKey) {
    RunResult r = RunKiv("/LA", WithInput("pause\r\nxecho after\r\npause Go on\r\n"));
    EXPECT_NE(r.out.find("after"), std::string::npos) << r.out;
    // Standard output is a pipe here, so the message goes to standard error.
    EXPECT_NE(r.err.find("Press any key when ready..."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Go on"), std::string::npos) << r.err;
}

TEST(BatchCommandsEndToEnd, BeepBelowAudibleFrequenciesPauses) {
    const auto start = std::chrono::steady_clock::now();
    RunResult r = RunFiles({}, "beep 0 9 20 9");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_GE(ms, 900); // two silences of nine ticks (54 ms each)
}

} // namespace
