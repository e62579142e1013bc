// Labels, subroutines, conditions and loops end to end: small batch files written to a
// scratch directory and run with `kiv /C`, each with the output it must give; IF, IFF and
// FOR at the prompt too.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <ostream>
#include <string>

#include "e2e/shell_lines.h"
#include "support/run_kiv.h"

namespace {

// Batch file lines are written with "\n" here and stored with CR LF.
std::string BatchText(const std::string& lines) {
    std::string out;
    for (char c : lines) {
        // The CR goes in before each LF with no look at the character before it, so "a\nb\n"
        // becomes a, CR, LF, b, CR, LF. Text passed in must not hold CR LF already: that would
        // give CR CR LF, which the shell reads as an extra empty line.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// One row of the table below. The members point at string literals, so a row can be copied by
// value into the test parameter and its pointers stay good for the whole run.
struct BatchCase {
    // Free text, blanks and punctuation included. It labels each failed check and goes through
    // PrintTo; it is not used as a test name.
    const char* name;
    const char* batch;   // the lines of t.bat
    const char* out;     // standard output, exactly ("\n" for CR LF)
    const char* errPart; // a part of standard error, or "" for none at all
};

// Words such as "skipped", "never" or "no1" mark lines that must not run; the exact comparison of
// `out` catches them. Some results worth tracing: "10 gt 9" compares numbers and holds, while "10
// gt 9a" compares text, where '1' sorts before '9', and fails. A DO range leaves its variable one
// step past the end (1 to 3 leaves 4). DO UNTIL tests after the body, so "until 1==1" still runs
// once. Of the sixteen nested IFFs fifteen open, and the lines after the refused one still run.
const BatchCase ControlCases[] = {
    // ---- GOTO ----
    {"goto forward and backward",
     "@echo off\ngoto down\necho skipped\n:up\necho up\ngoto end\n:down\necho down\ngoto UP\n:end\necho end\n",
     "down\nup\nend\n", ""},
    {"the label below the goto wins",
     "@echo off\ngoto first\n:dup\necho upper\nquit\n:first\ngoto dup\necho skipped\n:dup\necho lower\n",
     "lower\n", ""},
    {"a label above is found on the second pass",
     "@echo off\ngoto first\n:dup\necho upper\nquit\n:first\ngoto dup\necho skipped\n", "upper\n", ""},
    {"label forms that match and that do not",
     "@echo off\ngoto :end\n:endit\necho wrong1\n::end\necho wrong2\n:  end  a comment\necho right\n", "right\n", ""},
    {"label not found ends the batch file",
     "@echo off\necho before\ngoto nowhere & echo same line\necho after\n", "before\n", "Label not found \"nowhere\""},
    {"goto out of an iff block runs the label's lines unconditionally",
     "@echo off\niff 1==2 then\necho no\nelse\ngoto out\nendiff\n:out\necho a\nelse\necho b\nendiff\necho c\n",
     "a\nb\nc\n", "ELSE"},
    {"goto /i keeps the open block",
     "@echo off\niff 1==1 then\ngoto /i in\necho skipped\n:in\necho in\nelse\necho no\nendiff\necho c\n",
     "in\nc\n", ""},

    // ---- GOSUB and RETURN ----
    {"nested subroutines return in turn",
     "@echo off\ngosub a\necho back\nquit\n:a\necho in a\ngosub b\necho back in a\nreturn\n:b\necho in b\nreturn\n",
     "in a\nin b\nback in a\nback\n", ""},
    {"a subroutine running off the end comes back", "@echo off\ngosub sub\necho back\nquit\n:sub\necho in sub\n",
     "in sub\nback\n", ""},
    {"return without gosub", "@echo off\nreturn\necho goes on\n", "goes on\n", "Missing GOSUB"},
    {"gosub to a missing label", "@echo off\ngosub nowhere\necho after\n", "", "Label not found \"nowhere\""},
    {"a subroutine's iff state does not leak",
     "@echo off\niff 1==1 then\ngosub s\necho then\nelse\necho else\nendiff\nquit\n:s\niff 1==2 then\nreturn\n",
     "then\n", ""},

    // ---- ON ----
    {"on error runs instead of the message", "@echo off\non error echo handled\nnosuchcommand\necho next\n",
     "handled\nnext\n", ""},
    {"on errormsg runs after the message", "@echo off\non errormsg echo after\nnosuchcommand\necho next\n",
     "after\nnext\n", "Unknown command \"NOSUCHCOMMAND\""},
    {"on error without a command removes it",
     "@echo off\non error echo handled\non error\nnosuchcommand\necho next\n", "next\n", "NOSUCHCOMMAND"},
    {"on error with a goto", "@echo off\non error goto trouble\nnosuchcommand\necho skipped\n:trouble\necho caught\n",
     "caught\n", ""},
    {"on with an unknown keyword", "@echo off\non exit echo x\necho next\n", "next\n",
     "Usage : ON [BREAK | ERROR | ERRORMSG] ..."},

    // ---- IF and IFF ----
    {"if forms", "@echo off\nif 10 gt 9 echo a\nif 10 gt 9a echo b\nif not exist t.bat echo c\nif exist t.bat echo d\n",
     "a\nd\n", ""},
    {"if with a group and else", "@echo off\nif 1==2 (echo a) else echo b\nif 1==1 (echo c) else echo d\n", "b\nc\n", ""},
    {"if with groups over several lines",
     "@echo off\nif 1==2 (\n  echo a\n) else (\n  echo b\n  echo b2\n)\nif 1==1 (\n  echo c\n) else (\n  echo d\n)\n"
     "echo end\n",
     "b\nb2\nc\nend\n", ""},
    {"if usage", "@echo off\nif 1==1\nif a xx b echo c\necho next\n", "next\n", "Usage : IF [NOT] condition ..."},
    {"iff across lines, nested in a false branch",
     "@echo off\niff 1==2 then\n  echo no1\n  iff 1==1 then\n    echo no2\n  else\n    echo no3\n  endiff\n"
     "elseiff 2==2 then\n  echo yes\nelse\n  echo no4\nendiff\necho after\n",
     "yes\nafter\n", ""},
    {"only the first true elseiff runs",
     "@echo off\niff a==b then\necho 1\nelseiff a==a then\necho 2\nelseiff b==b then\necho 3\nelse\necho 4\nendiff\n",
     "2\n", ""},
    {"iff on one line", "@echo off\niff 1==1 then & echo a & else & echo b & endiff & echo c\n"
                        "iff 1==2 then & echo d & else echo e & endiff\n",
     "a\nc\ne\n", ""},
    {"islabel leaves the position alone",
     "@echo off\nif islabel sub echo has sub\nif not islabel nosuch echo no nosuch\necho next\nquit\n:sub\n",
     "has sub\nno nosuch\nnext\n", ""},
    {"a sixteenth nested iff is refused",
     "@echo off\niff 1==1 then\niff 1==1 then\niff 1==1 then\niff 1==1 then\niff 1==1 then\niff 1==1 then\n"
     "iff 1==1 then\niff 1==1 then\niff 1==1 then\niff 1==1 then\niff 1==1 then\niff 1==1 then\niff 1==1 then\n"
     "iff 1==1 then\niff 1==1 then\niff 1==1 then\necho inside\n",
     "inside\n", "stack overflow"},
    {"iff with the command after then", "@echo off\niff 1==1 then echo a\nelse\necho b\nendiff\necho c\n", "a\nc\n",
     ""},
    {"endiff ends a skipped else", "@echo off\niff 1==1 then\necho a\nelse\necho b\nendiff\necho c\n", "a\nc\n", ""},

    // ---- DO ----
    {"do counts", "@echo off\ndo 3\necho pass\nenddo\ndo 0\necho never\nenddo\necho after\n", "pass\npass\npass\nafter\n",
     ""},
    {"do over a range leaves the first value past the end",
     "@echo off\ndo i = 1 to 3\necho %i\nenddo\necho end %i\ndo j = 3 TO 1 BY -1\necho %j\nenddo\n"
     "do k = 1 to 0\necho never\nenddo\ndo n = 1 to 7 by 3\necho n%n\nenddo\n",
     "1\n2\n3\nend 4\n3\n2\n1\nn1\nn4\nn7\n", ""},
    {"leave and iterate",
     "@echo off\ndo i = 1 to 5\n  if %i == 2 iterate\n  iff %i == 4 then\n    leave\n  endiff\n  echo %i\nenddo\n"
     "echo after %i\n",
     "1\n3\nafter 4\n", ""},
    {"while and until",
     "@echo off\nset n=\ndo while \"%n\" != \"xxx\"\nset n=%n%x\necho w%n\nenddo\ndo until 1==1\necho once\nenddo\n"
     "do while 1==2\necho none\nenddo\ndo until \"%n\" == \"xxxxx\"\nset n=%n%x\necho u%n\nenddo\n",
     "wx\nwxx\nwxxx\nonce\nuxxxx\nuxxxxx\n", ""},
    {"forever until leave", "@echo off\nset n=\ndo forever\nset n=%n%x\nif \"%n\" == \"xxx\" leave\nenddo\necho %n\n",
     "xxx\n", ""},
    {"nested loops and a loop inside a skipped body",
     "@echo off\ndo i = 1 to 2\n  do j = 1 to 2\n    echo %i %j\n  enddo\nenddo\ndo 0\n  do 2\n    echo never\n  enddo\n"
     "  echo never2\nenddo\necho end\n",
     "1 1\n1 2\n2 1\n2 2\nend\n", ""},
    {"goto out of a loop ends it",
     "@echo off\ndo i = 1 to 3\n  if %i == 2 goto out\n  echo %i\nenddo\necho skipped\n:out\necho out %i\n",
     "1\nout 2\n", ""},
    {"do without enddo", "@echo off\ndo forever\necho body\n", "body\n", "Usage : DO [repetitor]"},
    {"do syntax", "@echo off\ndo i = 1 till 3\necho x\nenddo\necho after\n", "x\nafter\n", "Usage : DO"},
    {"goto into a loop", "@echo off\ngoto inside\ndo 2\n:inside\necho body\nenddo\necho after\n", "body\nafter\n",
     "Unknown command \"ENDDO\""},
    {"return inside a loop in a subroutine",
     "@echo off\ngosub s\necho back\nquit\n:s\ndo 3\necho in\nreturn\nenddo\necho not here\n", "in\nback\n", ""},

    // ---- FOR ----
    {"for over words", "@echo off\nfor %%c in (a b,c) echo [%%c]\nfor %x in (\"d e\") do echo %x\n",
     "[a]\n[b]\n[c]\n\"d e\"\n", ""},
    {"for over list files", "@echo off\necho one>list.txt\necho two words>>list.txt\nfor %l in (@list.txt) echo [%l]\n"
                            "for %l in (@nofile) echo %l\n",
     "[one]\n[two words]\n@nofile\n", ""},
    {"for with no match runs nothing", "@echo off\nfor %f in (*.none) echo %f\necho end\n", "end\n", ""},
    {"for over files", "@echo off\necho x>a.dat\necho x>b.dat\nfor %f in (*.dat) echo %f\n", "a.dat\nb.dat\n", ""},
    {"the variable lives only while the loop runs", "@echo off\nset c=outer\nfor %c in (inner) echo %c\necho %c\n",
     "inner\nouter\n", ""},
    {"longer names are ordinary variables", "@echo off\nfor %item in (x y) echo %item\necho [%item]\n", "x\ny\n[]\n", ""},
    {"for usage", "@echo off\nfor %c of (a) echo\necho next\n", "next\n", "Usage : FOR"},
    {"an error handler takes over from inside for",
     "@echo off\non error echo handled\nfor %c in (a b) nosuch%c\necho next\n", "handled\nnext\n", ""},
    {"goto inside for ends the loop", "@echo off\nfor %c in (a b c) goto out\necho skipped\n:out\necho out\n", "out\n",
     ""},
};

// Holds no state of its own; it gives the suite its name and carries the row, so that each row
// runs and fails as a separate test.
class ControlBatch : public ::testing::TestWithParam<BatchCase> {};

TEST_P(ControlBatch, Output) {
    const BatchCase& c = GetParam();
    const std::string dir = ScratchDir();
    // The file is always t.bat, and rows rely on that name: the "if forms" row tests for it with
    // EXIST.
    WriteFileBytes(dir + "\\t.bat", BatchText(c.batch));
    RunOptions options;
    // With the scratch directory as current directory the shell finds t.bat by its bare name. The
    // files a row creates (list.txt, a.dat) land there too, and wildcards such as *.dat match
    // against that directory.
    options.cwd = dir;
    RunResult r = RunKiv("/C t.bat", options);
    // EXPECT rather than ASSERT: after a hang, for instance a loop that no longer ends, the checks
    // below still show how far the batch file got.
    EXPECT_FALSE(r.timedOut) << c.name;
    EXPECT_EQ(r.out, BatchText(c.out)) << c.name;
    // An empty errPart needs a branch of its own: find("") succeeds on every string, so the search
    // below would accept unexpected error output.
    if (*c.errPart == '\0') {
        EXPECT_EQ(r.err, "") << c.name;
    } else {
        // Only a part is compared, because the message can carry a prefix with the batch file's
        // name and line number.
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << c.name << ": " << r.err;
    }
}

// GoogleTest finds this overload through the namespace of BatchCase, so it has to stay in the same
// one. Without it a failing row would be shown as the raw bytes of its pointers.
void PrintTo(const BatchCase& c, std::ostream* os) {
    // Whatever is not a letter or digit becomes '_', so "goto /i keeps the open block" prints as
    // "goto__i_keeps_the_open_block". The cast is needed because isalnum is undefined for negative
    // char values.
    for (const char* p = c.name; *p; ++p) *os << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
}

// No name generator is given, so the tests are numbered by their place in the table, from 0. A row
// inserted in the middle shifts the numbers of those after it; add rows with that in mind when
// filtering by number.
INSTANTIATE_TEST_SUITE_P(Cases, ControlBatch, ::testing::ValuesIn(ControlCases));

TEST(ControlEndToEnd, DeepRecursionIsRefusedNotACrash) {
    // Held in memory: the levels' reading loops do not reopen the file on the way back.
    const std::string dir = ScratchDir();
    // Subroutine r calls itself until the shell refuses another level. Each level then runs off
    // the end of the file, which counts as a return, and control unwinds to the line after the
    // first GOSUB.
    WriteFileBytes(dir + "\\deep.btm", BatchText("@echo off\ngosub r\necho survived %_batch\nquit\n:r\ngosub r\n"));
    RunOptions options;
    options.cwd = dir;
    RunResult r = RunKiv("/C deep.btm & echo after", options);
    EXPECT_FALSE(r.timedOut);
    // The 1 shows that nested subroutines do not count as batch levels and that the single file is
    // still running after the unwinding. "after" shows that the shell itself goes on with the rest
    // of its command line.
    EXPECT_EQ(r.out, "survived 1\r\nafter\r\n");
    EXPECT_NE(r.err.find("Kivo/NT internal stack overflow"), std::string::npos) << r.err;
}

TEST(ControlEndToEnd, ErrorlevelTestsTheLastExitCode) {
    const std::string dir = ScratchDir();
    // QUIT with a code ends just the called file and leaves 3 as the exit code that the tests in
    // t.bat look at.
    WriteFileBytes(dir + "\\three.bat", BatchText("@quit 3\n"));
    // Without an operator ERRORLEVEL means "at least": 3 passes for 2 and fails for 4. With == it
    // must be equal, so 3 passes and 2 fails. The ECHO between the tests must leave the code at 3,
    // or "eq3" would be missing.
    WriteFileBytes(dir + "\\t.bat", BatchText("@echo off\ncall three.bat\nif errorlevel 2 echo ge2\nif errorlevel 4 echo ge4\n"
                                              "if errorlevel == 3 echo eq3\nif errorlevel == 2 echo eq2\n"));
    RunOptions options;
    options.cwd = dir;
    RunResult r = RunKiv("/C t.bat", options);
    EXPECT_EQ(r.out, "ge2\r\neq3\r\n");
}

TEST(ControlEndToEnd, HiddenFilesExistAndAttributeSelection) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\plain.txt", "x");
    WriteFileBytes(dir + "\\secret.txt", "x");
    RunOptions options;
    options.cwd = dir;
    // ASSERT, because every check below depends on the file really being hidden; going on without
    // the attribute would only give misleading failures.
    ASSERT_TRUE(SetFileAttributesA((dir + "\\secret.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    RunResult r = RunKiv("/C if exist secret.txt echo seen", options);
    // IF EXIST takes hidden files into account, unlike the plain FOR that follows.
    EXPECT_EQ(r.out, "seen\r\n");
    // Plain FOR passes hidden files over; /A: selects by attribute.
    r = RunKiv("/C for %f in (*.txt) echo %f", options);
    EXPECT_EQ(r.out, "plain.txt\r\n");
    r = RunKiv("/C for /a:h %f in (*.txt) echo %f", options);
    // plain.txt is missing here: /A:H leaves only files that have the attribute, rather than
    // adding them to the usual ones.
    EXPECT_EQ(r.out, "secret.txt\r\n");
}

TEST(ControlEndToEnd, IncludeListsAndDirectoriesInFileSets) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\a.txt", "x");
    WriteFileBytes(dir + "\\b.log", "x");
    // Matches neither pattern of the include list, so the first check also proves that the list
    // leaves files out. The second check then uses it as its one match.
    WriteFileBytes(dir + "\\c.dat", "x");
    RunOptions options;
    options.cwd = dir;
    RunResult r = RunKiv("/C for %f in (*.txt;*.log) echo %f", options);
    EXPECT_EQ(r.out, "a.txt\r\nb.log\r\n");
    // The value keeps the pattern's directory part.
    r = RunKiv("/C for %f in (" + dir + "\\*.dat) echo %f", options);
    EXPECT_EQ(r.out, dir + "\\c.dat\r\n");
}

TEST(ControlEndToEnd, ForSwitchesForDirectoriesAndRanges) {
    const std::string dir = ScratchDir();
    CreateDirectoryA((dir + "\\sub").c_str(), nullptr);
    // The two sizes lie well on either side of the 1K limit tested below: 10 bytes is under it and
    // 3000 bytes is over it, whether K is taken as 1000 or 1024.
    WriteFileBytes(dir + "\\small.txt", std::string(10, 'x'));
    WriteFileBytes(dir + "\\big.txt", std::string(3000, 'x'));
    RunOptions options;
    options.cwd = dir;
    // /A:D selects directories, "." and ".." among them; /H passes those two over.
    RunResult r = RunKiv("/C for /a:d /h %f in (*) echo [%f]", options);
    // The exact comparison covers two things: the plain files are left out by /A:D, and the dot
    // entries by /H.
    EXPECT_EQ(r.out, "[sub]\r\n");
    r = RunKiv("/C for /a:d %f in (*) echo [%f]", options);
    // Searches instead of an exact comparison, so the order in which the directory entries arrive
    // does not matter.
    EXPECT_NE(r.out.find("[..]\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[sub]\r\n"), std::string::npos) << r.out;
    // A size range: 1K and more.
    r = RunKiv("/C for /[s1K] %f in (*.txt) echo %f", options);
    EXPECT_EQ(r.out, "big.txt\r\n");
    // An unknown switch reports the usage.
    r = RunKiv("/C for /x %f in (*.txt) echo %f", options);
    // A bad switch stops the command before the loop starts, so the body does not run for either
    // file.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Usage : FOR [/A[:-rhsda] /D /H] %var IN (set) DO ... [args]"), std::string::npos) << r.err;
}

TEST(ControlEndToEnd, AtThePrompt) {
    RunOptions options;
    // Each line must leave the shell ready for the next: the IFF block closes on its own line, and
    // the refused GOTO must not keep EXIT from being read.
    options.input = "iff 1==2 then & echo no & else & echo yes & endiff\r\nif 1==1 echo one\r\n"
                    "for %c in (x y) echo %c\r\ngoto x\r\nexit\r\n";
    // With no /C the shell takes its commands from standard input, one line at a time, until EXIT.
    RunResult r = RunKiv("", options);
    EXPECT_NE(r.out.find("yes\r\n"), std::string::npos) << r.out;
    // The line end is part of the search on purpose: in the command text "no" is followed by a
    // blank, so only real output of that ECHO could match.
    EXPECT_EQ(r.out.find("no\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("one\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("x\r\ny\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Command only valid in batch file"), std::string::npos) << r.err;
    // With /C the same line runs as the shell's one command.
    r = RunKiv("/C iff 1==1 then & echo a & else & echo b & endiff & echo c");
    EXPECT_EQ(r.out, "a\r\nc\r\n");
}

TEST(ControlEndToEnd, BlocksTypedOverSeveralLines) {
    // A block typed line by line stays open between the lines; nested blocks pair up; a
    // batch file run meanwhile starts with no block open and leaves the typed one alone.
    const std::string dir = ScratchDir();
    // Ends with a false IFF still open. If that state leaked into the typed block, "yes2" would be
    // skipped.
    WriteFileBytes(dir + "\\inner.bat", BatchText("@echo off\necho batch\niff 1==2 then\necho never\n"));
    RunOptions options;
    options.cwd = dir;
    // The outer condition is false, so everything up to ELSEIF is skipped, the inner IFF included
    // although 1==1 is true. The inner ELSE and ENDIFF must pair with the inner IFF: taken for the
    // outer one, ELSE would let "no3" through. ELSEIFF 2==2 then runs its lines, and the last ELSE
    // skips "no4".
    options.input = "@echo off\r\niff 1==2 then\r\necho no1\r\niff 1==1 then\r\necho no2\r\nelse\r\n"
                    "echo no3\r\nendiff\r\nelseiff 2==2 then\r\necho yes1\r\ninner.bat\r\necho yes2\r\n"
                    "else\r\necho no4\r\nendiff\r\necho after\r\nexit\r\n";
    RunResult r = RunKiv("", options);
    EXPECT_TRUE(InOrder(r.out, {"yes1\r\n", "batch\r\n", "yes2\r\n", "after\r\n"})) << r.out;
    for (const char* never : {"no1", "no2", "no3", "no4", "never"}) EXPECT_EQ(r.out.find(never), std::string::npos) << r.out;
}

TEST(ControlEndToEnd, StateIsCleanAfterABatchFileLeavesBlocksOpen) {
    const std::string dir = ScratchDir();
    // The file ends while its lines are being skipped. Were that state kept after the CALL, the
    // "echo after" on the command line would be skipped as well.
    WriteFileBytes(dir + "\\open.bat", BatchText("@echo off\niff 1==2 then\necho no\n"));
    RunOptions options;
    options.cwd = dir;
    RunResult r = RunKiv("/C call open.bat & echo after", options);
    EXPECT_EQ(r.out, "after\r\n");
}

// Each pass adds one x to n and jumps back while there are fewer than 40, so the GOTO is taken 39
// times and the fortieth pass falls through to the ECHO. The first "set n=" clears a value
// inherited from the environment, which would upset the count.
TEST(ControlEndToEnd, GotoLoopInALongFile) {
    // A loop through GOTO at the top of a file of 2,000 lines: every jump goes back up.
    std::string batch = "@echo off\nset n=\n:loop\nset n=%n%x\nif \"%n\" != \"" + std::string(40, 'x') +
                        "\" goto loop\necho %n\nquit\n";
    // The filler comes after QUIT and never runs; it only puts a long stretch of text below the
    // GOTO, whose label lies above it.
    for (int i = 0; i < 2000; ++i) batch += "rem filler line " + std::to_string(i) + "\n";
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\t.bat", BatchText(batch));
    RunOptions options;
    options.cwd = dir;
    RunResult r = RunKiv("/C t.bat", options);
    EXPECT_EQ(r.out, std::string(40, 'x') + "\r\n");
    EXPECT_EQ(r.err, "");
}

TEST(ControlEndToEnd, ABatchFileChangedWhileItRunsIsSearchedAgain) {
    const std::string dir = ScratchDir();
    // The first GOTO reads the labels; the file then grows a new label the second one finds.
    WriteFileBytes(dir + "\\t.bat", BatchText("@echo off\ngoto a\n:a\necho :b>>t.bat\necho echo found b>>t.bat\n"
                                              "goto b\n"));
    RunOptions options;
    options.cwd = dir;
    RunResult r = RunKiv("/C t.bat", options);
    // Labels remembered from the first GOTO do not include b. Answering the second one from them
    // alone would end the file with "Label not found" and no output.
    EXPECT_EQ(r.out, "found b\r\n");
    EXPECT_EQ(r.err, "");
}

} // namespace
