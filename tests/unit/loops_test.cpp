// DO and FOR headers as they are read, and the IFF and DO block filters as state machines:
// for a run of command words, which ones run and what the block counters become.
#include "shell/batch/loops.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/batch/batch_state.h"
#include "shell/batch/block_state.h"
#include "shell/batch/if.h"
#include "shell/config/config.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "std_capture.h"

namespace {

// Tests the batch block code by handing text and command words straight to the parsers and
// filters, with no batch file running. The header tests walk case tables and compare the parsed
// fields. The filter tests set the depth counters by hand, as if a handler had opened the block,
// then push commands through IffFilter or DoFilter in order. What one step leaves in the counters
// and Batch.iffSkip decides the next, so the order of the steps matters. The fixture clears
// Batch.iffSkip and Batch.nesting around each test.
class BlockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LoadDefaults(Config);
        Batch.iffSkip = 0;
        Batch.nesting = 0;
    }
    void TearDown() override {
        Batch.iffSkip = 0;
        Batch.nesting = 0;
    }
};

// ---- DO headers ----

struct DoCase {
    const char* text;
    int result; // 0 or 1 (usage)
    DoForm form;
    // Compared for the Count form only; the other rows hold 0 as a filler.
    int32_t count;
    // The variable and the three numbers after it are compared for the Range form only.
    const char* variable;
    int32_t start, end, step;
    // Compared for While and Until only, with the blanks around it already gone.
    const char* condition;
};

// Keywords match in any case, and an empty header means the same as FOREVER. The step is 1 unless
// BY gives another, which may be negative: "10 TO 1 BY -3" keeps start 10, end 1 and step -3. The
// word between the bounds is matched loosely, so "1 tOOt 4" still reads as 1 to 4. A missing
// bound, a start that is no number, BY without a value and text left over after the step are usage
// errors.
const DoCase DoCases[] = {
    {"3", 0, DoForm::Count, 3, "", 0, 0, 1, ""},
    {"  0  ", 0, DoForm::Count, 0, "", 0, 0, 1, ""},
    {"", 0, DoForm::Forever, 0, "", 0, 0, 1, ""},
    {"FOREVER", 0, DoForm::Forever, 0, "", 0, 0, 1, ""},
    {"forever ", 0, DoForm::Forever, 0, "", 0, 0, 1, ""},
    {"i = 1 TO 3", 0, DoForm::Range, 0, "i", 1, 3, 1, ""},
    {"i=1 to 3", 0, DoForm::Range, 0, "i", 1, 3, 1, ""},
    {"count = 10 TO 1 BY -3", 0, DoForm::Range, 0, "count", 10, 1, -3, ""},
    {"x = -5 to 5 by 2", 0, DoForm::Range, 0, "x", -5, 5, 2, ""},
    {"x = 1 tOOt 4", 0, DoForm::Range, 0, "x", 1, 4, 1, ""},
    {"WHILE %a LT 3", 0, DoForm::While, 0, "", 0, 0, 1, "%a LT 3"},
    {"until exist x.txt  ", 0, DoForm::Until, 0, "", 0, 0, 1, "exist x.txt"},
    {"while", 1, DoForm::Forever, 0, "", 0, 0, 1, ""},
    {"i = 1", 1, DoForm::Forever, 0, "", 0, 0, 1, ""},
    {"i = a TO 3", 1, DoForm::Forever, 0, "", 0, 0, 1, ""},
    {"i = 1 TO 3 STEP 2", 1, DoForm::Forever, 0, "", 0, 0, 1, ""},
    {"i = 1 TO 3 BY", 1, DoForm::Forever, 0, "", 0, 0, 1, ""},
    {"i = 1 TO 3 BY 2 x", 1, DoForm::Forever, 0, "", 0, 0, 1, ""},
    {"= 1 TO 3", 1, DoForm::Forever, 0, "", 0, 0, 1, ""},
    {"sometimes", 1, DoForm::Forever, 0, "", 0, 0, 1, ""},
};

TEST_F(BlockTest, DoHeaders) {
    for (const DoCase& c : DoCases) {
        DoHeader h;
        // Neither 0 nor 1, so a result that was never stored cannot pass for an expected one.
        int r = -1;
        const std::string err = CaptureStd(STD_ERROR_HANDLE, [&] { r = ParseDoHeader(c.text, h); });
        EXPECT_EQ(r, c.result) << c.text;
        if (c.result != 0) {
            EXPECT_NE(err.find("[repetitor] [WHILE][UNTIL] ...] ... ENDDO"), std::string::npos) << c.text << err;
            // After a usage error the header's fields are not compared, so the values in those
            // rows are fillers.
            continue;
        }
        EXPECT_EQ(h.form, c.form) << c.text;
        if (c.form == DoForm::Count) {
            EXPECT_EQ(h.count, c.count) << c.text;
        }
        if (c.form == DoForm::Range) {
            EXPECT_STREQ(h.variable, c.variable) << c.text;
            EXPECT_EQ(h.start, c.start) << c.text;
            EXPECT_EQ(h.end, c.end) << c.text;
            EXPECT_EQ(h.step, c.step) << c.text;
        }
        if (c.form == DoForm::While || c.form == DoForm::Until) {
            EXPECT_EQ(h.condition, c.condition) << c.text;
        }
    }
}

TEST_F(BlockTest, DoVariableNamesAreAtMost79Characters) {
    DoHeader h;
    // Reading the name stops after 79 characters, so the parser meets the remaining 21 letters
    // where the equals sign should be.
    const std::string name(100, 'v');
    int r = -1;
    CaptureStd(STD_ERROR_HANDLE, [&] { r = ParseDoHeader((name + " = 1 TO 2").c_str(), h); });
    EXPECT_EQ(r, 1); // the rest of the long name is no "="
    const std::string fits(79, 'v');
    ASSERT_EQ(ParseDoHeader((fits + " = 1 TO 2").c_str(), h), 0);
    EXPECT_EQ(std::string(h.variable), fits);
}

// ---- FOR headers ----

struct ForCase {
    const char* text;
    // When false, the parser must refuse the text and the three fields below are not looked at.
    bool ok;
    const char* variable;
    const char* set;
    const char* command;
};

// Percent signs before the variable are dropped, whether there are none, one or two, but a name
// must follow them. The set is the text between the parentheses as it stands, so "( one )" keeps
// both blanks. DO is optional and is removed even directly after the closing parenthesis. Blanks
// around the command go, and a header with no command left after DO is refused.
const ForCase ForCases[] = {
    {"%c in (a b,c) echo %c", true, "c", "a b,c", "echo %c"},
    {"%%f IN (*.txt) DO echo %%f", true, "f", "*.txt", "echo %%f"},
    {"%x in (@list.txt) do  echo [%x]  ", true, "x", "@list.txt", "echo [%x]"},
    {"%name in ( one ) echo", true, "name", " one ", "echo"},
    {"c in (a) echo", true, "c", "a", "echo"},
    {"%c in (a)do echo", true, "c", "a", "echo"},
    {"%c in (a) do", false, "", "", ""},
    {"%c in (a)", false, "", "", ""},
    {"%c on (a) echo", false, "", "", ""},
    {"% in (a) echo", false, "", "", ""},
    {"%c in a echo", false, "", "", ""},
    {"%c in (a echo", false, "", "", ""},
    {"", false, "", "", ""},
};

TEST_F(BlockTest, ForHeaderParts) {
    for (const ForCase& c : ForCases) {
        char text[256];
        // ParseForHeader takes text it may write to, so a literal cannot be passed directly. A row
        // has to fit the 256 bytes with its null.
        std::strcpy(text, c.text);
        ForHeader h;
        EXPECT_EQ(ParseForHeader(text, h), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(h.variable, c.variable) << c.text;
        EXPECT_EQ(h.set, c.set) << c.text;
        EXPECT_EQ(h.command, c.command) << c.text;
    }
}

TEST_F(BlockTest, ForSetElementsVariableNamesAndPercents) {
    // Runs of blanks and commas separate elements without making empty ones. A quoted or
    // back-quoted part stays one element and keeps its quotes.
    EXPECT_EQ(SplitForSet("a b,c  \"d e\",`f g` ,,h"),
              (std::vector<std::string>{"a", "b", "c", "\"d e\"", "`f g`", "h"}));
    EXPECT_TRUE(SplitForSet(" , ").empty());

    // A one-letter name gets a \x01 in front, a longer one is left as it is. The literal is split
    // in two because c is a hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(ForVariableName("c"), std::string("\x01" "c"));
    EXPECT_EQ(ForVariableName("file"), "file");

    std::string command = "echo %%c %%C %%d %c 100%% %%";
    // Only a doubled percent before the loop's own letter loses one sign, in either case of the
    // letter. The pair before d and the lone pairs stay.
    CollapseForPercents(command, 'c');
    EXPECT_EQ(command, "echo %c %C %%d %c 100%% %%");
}

// ---- The block filters ----

struct FilterStep {
    const char* line;    // the command; its first word is what the filter sees
    bool runs;
    const char* after;   // the command text afterwards (nullptr: unchanged)
};

// Feed the commands through IffFilter as the executor does.
void RunIffSteps(const std::vector<FilterStep>& steps) {
    for (const FilterStep& s : steps) {
        // The filter may rewrite this buffer in place, so it is filled again for each step; only
        // the counters carry over.
        std::strcpy(Shell.LineBuffer, s.line);
        std::string word(s.line);
        // With no blank in the line, find gives npos and substr keeps the whole line as the word.
        word = word.substr(0, word.find(' '));
        // A zero from the filter means the command runs.
        const bool runs = IffFilter(word.c_str(), Shell.LineBuffer) == 0;
        EXPECT_EQ(runs, s.runs) << s.line;
        if (s.after != nullptr) {
            EXPECT_STREQ(Shell.LineBuffer, s.after) << s.line;
        }
    }
}

TEST_F(BlockTest, FalseBranchWithANestedBlockInside) {
    SetCounter(IffDepth, 1);
    Batch.iffSkip = 1; // IFF false THEN has run
    // The nested IFF is counted as skipped, so the else and endiff after it belong to that block
    // and change nothing outside. The next ELSE is the outer one: it starts the branch that runs,
    // and the word itself gives way to a separator before "echo c". The last endiff closes the
    // outer block, taking the depth from 1 to 0.
    RunIffSteps({
        {"echo a", false, nullptr},
        {"iff 1==1 then", false, nullptr},
        {"else", false, nullptr},
        {"echo b", false, nullptr},
        {"endiff", false, nullptr},
        {"ELSE echo c", true, "& echo c"},
        {"echo d", true, nullptr},
        {"endiff", false, nullptr},
        {"echo e", true, nullptr},
    });
    EXPECT_EQ(Counter(IffDepth), 0u);
    EXPECT_EQ(Counter(SkippedIffDepth), 0u);
    EXPECT_EQ(Batch.iffSkip, 0);
}

TEST_F(BlockTest, TrueBranchSkipsEveryOtherBranch) {
    SetCounter(IffDepth, 1);
    // With iffSkip at 0 the current branch is running. The elseiff ends it, and from there
    // everything is skipped, a later else included, until endiff clears the state.
    RunIffSteps({
        {"echo a", true, nullptr},
        {"elseiff 1==1 then", false, nullptr},
        {"echo b", false, nullptr},
        {"else & echo c", false, nullptr},
        {"endiff", false, nullptr},
        {"echo d", true, nullptr},
    });
    EXPECT_EQ(Batch.iffSkip, 0);
    EXPECT_EQ(Counter(IffDepth), 0u);
}

TEST_F(BlockTest, ElseiffAfterAFalseBranchBecomesAnIffOfTheSameBlock) {
    // A depth of 2 shows that one block only is given up: it drops to 1, not to 0.
    SetCounter(IffDepth, 2);
    Batch.iffSkip = 1;
    RunIffSteps({{"ElseIff a==a then", true, "Iff a==a then"}});
    EXPECT_EQ(Counter(IffDepth), 1u); // the IFF it leaves opens the block again
    EXPECT_EQ(Batch.iffSkip, 0);
    // ELSE followed by a separator gets no second one.
    Batch.iffSkip = 1;
    // The second else comes after a branch that has run, so it marks the block as done instead of
    // starting another.
    RunIffSteps({{"else & echo x", true, " & echo x"}, {"else", false, nullptr}});
    EXPECT_EQ(Batch.iffSkip, IffBranchDone);
}

TEST_F(BlockTest, IffFilterWordsAreCutAndOnlyOpenBlocksCount) {
    RunIffSteps({{"endiff", true, nullptr}, {"else", true, nullptr}}); // no block open
    SetCounter(IffDepth, 1);
    Batch.iffSkip = 1;
    // The filter cuts the word at the dot, so "ENDIFF." still closes the block.
    RunIffSteps({{"echo.x", false, nullptr}, {"ENDIFF.", false, nullptr}});
    EXPECT_EQ(Counter(IffDepth), 0u);
    // While a DO body is skipped, the IFF lines are left to the DO filter.
    SetCounter(IffDepth, 1);
    Batch.iffSkip = 1;
    // A leave count above zero makes IffFilter let the line pass without touching IffDepth, which
    // is why it stays 1.
    SetCounter(DoLeaveCount, 1);
    RunIffSteps({{"endiff", true, nullptr}});
    EXPECT_EQ(Counter(IffDepth), 1u);
}

struct DoStep {
    const char* word;
    int result; // 0 runs, EndLoop ends the pass, 1 skips
};

void RunDoSteps(const std::vector<DoStep>& steps) {
    // Each call may change the counters, so a step's expected result depends on the ones before
    // it.
    for (const DoStep& s : steps) EXPECT_EQ(DoFilter(s.word), s.result) << s.word;
}

TEST_F(BlockTest, DoFilterPairsNestedLoopsWhileSkipping) {
    RunDoSteps({{"enddo", 0}, {"leave", 0}}); // outside a loop these are plain words
    SetCounter(DoDepth, 1);
    // LEAVE raises the leave count to 1 and skipping begins. The do that follows is only counted,
    // so the first enddo pairs with it and is skipped too. The second finds no skipped loop open
    // and ends the pass of the real one.
    RunDoSteps({
        {"echo", 0},
        {"do", 0}, // a nested loop runs normally (its own handler raises the depth)
        {"leave", 1},
        {"echo", 1},
        {"do", 1},
        {"iterate", 1},
        {"enddo", 1},
        {"ENDDO", EndLoop},
    });
    EXPECT_EQ(Counter(SkippedDoDepth), 0u);
    EXPECT_EQ(Counter(DoLeaveCount), 1u); // the DO handler takes the leave count back
    SetCounter(DoLeaveCount, 0);
    // ITERATE ends the pass without raising the leave count, so the echo at the end runs again.
    RunDoSteps({{"Iterate", EndLoop}, {"enddo.", EndLoop}, {"echo", 0}});
}

TEST_F(BlockTest, DoFilterMarksTheInnermostPass) {
    SetCounter(DoDepth, 2);
    DoPass outer, inner;
    // The innermost loop is the last entry, and that is the one ENDDO has to mark.
    Loops.active = {&outer, &inner};
    EXPECT_EQ(DoFilter("enddo"), EndLoop);
    EXPECT_TRUE(inner.ended);
    EXPECT_FALSE(outer.ended);
    // The list holds pointers to local objects, so it must be emptied before they go out of scope.
    Loops.active.clear();
}

} // namespace
