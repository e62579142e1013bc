// Internal variables and variable functions through the running shell: values inserted by
// expansion, errors reported with the text of the % form and the command abandoned, an
// environment variable hiding an internal one, @EXEC, and files through the handle functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/helper_copies.h"
#include "support/run_kiv.h"

namespace {

// Runs the lines in a fresh directory (or `dir`) with private lists; returns the result.
RunResult RunLines(const std::vector<std::string>& lines, const std::string& dir = "") {
    // All lines share one session, so variables, handles and directory searches carry over from
    // one to the next. The final exit ends it.
    std::string input;
    for (const std::string& l : lines) input += l + "\r\n";
    input += "exit\r\n";
    return RunKiv("/L", InDir(dir.empty() ? ScratchDir() : dir, input));
}

::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& parts) {
    // The search resumes after the previous match, so repeated parts need separate occurrences and
    // overlapping text cannot satisfy two of them. Text between the parts is ignored.
    size_t pos = 0;
    for (const std::string& p : parts) {
        const size_t at = text.find(p, pos);
        if (at == std::string::npos) {
            return ::testing::AssertionFailure() << "missing \"" << p << "\" after offset " << pos << " in:\n" << text;
        }
        pos = at + p.size();
    }
    return ::testing::AssertionSuccess();
}

TEST(FunctionsEndToEnd, StringFunctionEdgeCases) {
    // Positions count from zero: substr[abcdef,2,3] gives cde and word 1 of "a b c" is b, while -0
    // picks the last word. A start past the end gives an empty string, index ignores case and
    // returns -1 when nothing matches, and int cuts toward zero. Nested calls resolve from the
    // inside, so inc receives 4 and gives 5.
    const RunResult r = RunLines({
        "echo {%@len[]} {%@substr[abcdef,2,3]} {%@substr[abcdef,10]}",
        "echo {%@word[1,a b c]} {%@word[-0,a b c]} {%@words[a b c]} {%@word[\"-\",1,a-b-c]}",
        "echo {%@index[Hello,LL]} {%@index[abc,x]} {%@format[-5,ab]} {%@repeat[*,0]} {%@int[-12.7]}",
        "echo {%@eval[2+3*4]} {%@inc[%@len[abcd]]} {%@upper[%@substr[kiv shell,4]]}",
    });
    EXPECT_TRUE(InOrder(r.out, {"{0} {cde} {}\r\n", "{b} {c} {3} {b}\r\n", "{2} {-1} {ab   } {} {-12}\r\n",
                                "{14} {5} {SHELL}\r\n"}));
    EXPECT_EQ(r.err, "");
}

TEST(FunctionsEndToEnd, IfChoosesByTheCondition) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\here.txt", "x");
    // Comparing 2 with 10 as text would give "big"; "small" shows that gt compares numbers. A
    // false condition without a third argument gives an empty string.
    const RunResult r = RunLines({
        "echo {%@if[1==1,yes,no]} {%@if[a==b,yes,no]} {%@if[exist here.txt,y,n]} {%@if[2 gt 10,big,small]}",
        "echo {%@if[/a==/a,slash,no]} {%@if[not 1==1,t]}",
        "echo %@if[1 eq,x,y] not shown",
        "echo %@if[1==1] not shown",
    }, dir);
    // A condition may hold a word beginning with the switch character; it is back after.
    EXPECT_TRUE(InOrder(r.out, {"{yes} {no} {y} {small}\r\n", "{slash} {}\r\n"}));
    EXPECT_EQ(r.out.find("not shown"), std::string::npos) << r.out;
    // One error belongs to the incomplete condition and one to the call that has no result
    // arguments.
    EXPECT_TRUE(InOrder(r.err, {"Syntax error", "Syntax error"}));
}

TEST(FunctionsEndToEnd, ErrorsAreReportedAndTheCommandAbandoned) {
    // Each bad call follows a marker word, so a partly expanded command would reveal itself by
    // printing the marker. The later %_? line shows that the failure also leaves an internal
    // result of 2.
    const RunResult r = RunLines({"echo w1%@repeat[*,256]", "echo w2%@nosuch[]", "echo w3%@len[abc",
                                  "echo w4%@substr[abc]", "echo w5%@date[2-30-2000]", "echo w6%@eval[1/0]",
                                  "echo {%_?}", "echo done"});
    // For the unclosed bracket, the date and the division, the message comes before or without the
    // quoted call, so the order of these parts is significant.
    EXPECT_TRUE(InOrder(r.err, {"%@repeat[*,256]", "%@nosuch[]", "Syntax error", "%@len[abc", "%@substr[abc]",
                                "Invalid date", "%@date[2-30-2000]", "Overflow"}));
    for (const char* word : {"w1", "w2", "w3", "w4", "w5", "w6"}) {
        EXPECT_EQ(r.out.find(word), std::string::npos) << word << " in:\n" << r.out;
    }
    EXPECT_TRUE(InOrder(r.out, {"{2}\r\n", "done\r\n"}));
}

TEST(FunctionsEndToEnd, InternalVariables) {
    const std::string dir = ScratchDir();
    // The helper is copied into the working directory so that the shell can run it by its bare
    // name.
    CopyHelper(dir, "exitcode", "exitcode.exe");
    // Outside a batch file the nesting level is 0 and the line is -1, and unknown names expand to
    // nothing. The helper's exit code of -1 reads back as the unsigned 32-bit value 4294967295.
    const RunResult r = RunLines({"echo {%_batch} {%_batchline} {%_batchname} {%_nosuch} {%_dpmi}",
                                  "echo {%_cwd} {%_cwp} {%_cwps}", "exitcode -1", "echo {%?}", "cd no_such_dir",
                                  "echo {%_?}", "echo {%_dos} {%_DOS} {%_transient} {%_cpu} {%_ndp}"},
                                 dir);
    // Dropping the two characters of the drive, as in "C:", leaves the path that %_cwp gives;
    // %_cwps adds a trailing backslash.
    const std::string cwp = dir.substr(2);
    EXPECT_TRUE(InOrder(r.out, {"{0} {-1} {} {} {}\r\n", "{" + dir + "} {" + cwp + "} {" + cwp + "\\}\r\n",
                                "{4294967295}\r\n", "{2}\r\n", "{NT} {NT} {0} {586} {387}\r\n"}));
}

TEST(FunctionsEndToEnd, BatchVariablesInsideABatchFile) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\inner.bat", "@echo off\r\necho {%_batch} {%_batchline} {%_batchname}\r\n");
    WriteFileBytes(dir + "\\outer.bat", "@echo off\r\nrem one\r\necho {%_batch} {%_batchline}\r\ncall inner\r\n");
    const RunResult r = RunLines({"outer"}, dir);
    EXPECT_TRUE(InOrder(r.out, {"{1} {3}\r\n", "{2} {2} {"}));
    const size_t at = r.out.find("{2} {2} {");
    // The offsets below are computed from this position, so a missing match must stop the test
    // first.
    ASSERT_NE(at, std::string::npos) << r.out;
    // The matched prefix is 9 characters long, so the name starts at at + 9 and runs up to the
    // next closing brace.
    const std::string name = r.out.substr(at + 9, r.out.find('}', at + 9) - at - 9);
    // Windows file names ignore case, so the spelling the shell reports may differ in case from
    // the one created here.
    EXPECT_EQ(_stricmp(name.c_str(), (dir + "\\inner.bat").c_str()), 0) << name;
}

TEST(FunctionsEndToEnd, EnvironmentHidesInternalVariables) {
    // The date changes from day to day, so its length of 8 stands in for the value. Unsetting the
    // variable brings the internal one back.
    const RunResult r = RunLines({"echo {%@len[%_date]}", "set _date=hidden", "echo {%_date} {%_DATE}",
                                  "unset _date", "echo {%@len[%_DATE]}"});
    EXPECT_TRUE(InOrder(r.out, {"{8}\r\n", "{hidden} {hidden}\r\n", "{8}\r\n"}));
}

TEST(FunctionsEndToEnd, ExecRunsACommandAndGivesItsResult) {
    // The inner command prints straight to the output before the surrounding echo does, so "inner"
    // precedes {0}. In the alias, the doubled percent delays @EXEC until the alias runs; a single
    // one would run it while the alias is being defined.
    const RunResult r = RunLines({"echo {%@exec[echo inner]}", "echo {%@exec[cd no_such_dir]}",
                                  "alias again=echo %%@exec[again]", "again", "echo after"});
    EXPECT_TRUE(InOrder(r.out, {"inner\r\n{0}\r\n", "{2}\r\n", "after\r\n"}));
    // A command that runs itself through @EXEC stops instead of exhausting the stack.
    EXPECT_TRUE(InOrder(r.err, {"no_such_dir", "stack overflow"}));
}

TEST(FunctionsEndToEnd, FilesThroughHandles) {
    const std::string dir = ScratchDir();
    const RunResult r = RunLines({"set h=%@fileopen[notes.txt,write]", "echo {%@filewrite[%h,first line]}",
                                  "echo {%@filewrite[%h,second]}", "echo {%@fileclose[%h]}",
                                  "set h=%@fileopen[notes.txt,read]", "echo {%@fileread[%h]}",
                                  "echo {%@fileseek[%h,0,0]} {%@fileseekl[%h,1]} {%@fileread[%h]}",
                                  "echo {%@fileread[%h]}", "echo {%@fileclose[%h]}", "echo {%@lines[notes.txt]}",
                                  "echo {%@line[notes.txt,1]} {%@filesize[notes.txt]} {%@files[*.txt]}",
                                  "echo x%@fileread[1]"},
                                 dir);
    EXPECT_TRUE(InOrder(r.out, {"{12}\r\n", "{8}\r\n", "{0}\r\n", "{first line}\r\n", "{0} {12} {second}\r\n",
                                "{**EOF**}\r\n", "{0}\r\n", "{1}\r\n", "{second} {20} {1}\r\n"}));
    EXPECT_EQ(ReadFileBytes(dir + "\\notes.txt"), "first line\r\nsecond\r\n");
    // Handle 1 was not opened by @fileopen in this session, so reading it is an error.
    EXPECT_TRUE(InOrder(r.err, {"%@fileread[1]"}));
}

TEST(FunctionsEndToEnd, FindFirstAndNextWalkADirectory) {
    const std::string dir = ScratchDir();
    for (const char* name : {"one.log", "two.log", "three.log"}) WriteFileBytes(dir + "\\" + name, "x");
    // The search state lives in the shell between commands. Three files use up the first call and
    // two more, so the fourth returns an empty name before the search is closed.
    const RunResult r = RunLines({"echo {%@findfirst[*.log]}", "echo {%@findnext[]}", "echo {%@findnext[]}",
                                  "echo {%@findnext[]}", "echo {%@findclose[]}"},
                                 dir);
    // The file system decides the order of the names, so each is looked for on its own.
    for (const char* name : {"{one.log}", "{two.log}", "{three.log}"}) {
        EXPECT_NE(r.out.find(name), std::string::npos) << name << " in:\n" << r.out;
    }
    EXPECT_TRUE(InOrder(r.out, {"{}\r\n", "{0}\r\n"}));
}

TEST(FunctionsEndToEnd, FileSizeRoundsUpToTheUnit) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\x", "1");
    // One byte in units of k rounds up to 1 instead of down to 0, and a missing file gives -1,
    // which keeps it distinct from an empty one.
    const RunResult r = RunLines({"echo {%@filesize[x,k]} {%@filesize[x]} {%@filesize[nothing,k]}"}, dir);
    EXPECT_TRUE(InOrder(r.out, {"{1} {1} {-1}\r\n"}));
}

TEST(FunctionsEndToEnd, HelpKnowsVariablesAndFunctions) {
    // Help takes variable and function names without the percent sign but prints them with it.
    const RunResult r = RunLines({"help _cwd", "help @substr", "help _batch"});
    EXPECT_TRUE(InOrder(r.out, {"%_cwd\r\n  The current drive and directory.\r\n", "%@SUBSTR[string,start[,length]]\r\n",
                                "%_batch\r\n"}));
}

} // namespace
