// HISTORY, KEYS and ESET through the running shell, with private lists (/L) so that shells
// running at the same time never see each other's history. Lines read by the main loop are
// recorded before they run, so a listing includes the command that asked for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/shell_lines.h"
#include "support/run_kiv.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(HistoryTest, MainLoopRecordsTypedLines) {
    RunResult r = RunLines({"echo hist_a", "@echo hist_b", "   ", "echo hist_c", "history"}, "/L");
    EXPECT_TRUE(InOrder(r.out, {"echo hist_a\r\necho hist_c\r\nhistory\r\n"})) << r.out;
    EXPECT_FALSE(Contains(r.out, "@echo hist_b")) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST(HistoryTest, KeysTurnsRecordingOffAndOn) {
    RunResult r = RunLines({"keys off", "echo k_one", "Keys", "keys on", "echo k_two", "KEYS", "keys list"}, "/L");
    EXPECT_TRUE(InOrder(r.out, {"Keys is OFF\r\n", "KEYS is ON\r\n"})) << r.out;
    // Numbered from 1, oldest first; nothing read while off was recorded ("keys on" included).
    EXPECT_TRUE(InOrder(r.out, {"    1: keys off\r\n    2: echo k_two\r\n    3: KEYS\r\n    4: keys list\r\n"}))
        << r.out;
    EXPECT_FALSE(Contains(r.out, ": echo k_one")) << r.out;
    RunResult env = RunKiv("/L /C keys off & set keys");
    EXPECT_TRUE(Contains(env.out, "OFF\r\n")) << env.out;
}

TEST(HistoryTest, AddAndFree) {
    RunResult r = RunKiv("/L /C history /a first_x & history /a second_x & history");
    EXPECT_EQ(r.out, "first_x\r\nsecond_x\r\n");
    RunResult f = RunKiv("/L /C history /a first_x & history /f /a x & history");
    EXPECT_EQ(f.out, "");
    EXPECT_EQ(f.exitCode, 0);
}

TEST(HistoryTest, SizeLimitEvictsOldest) {
    const std::string fits(253, 'y'), tooLong(254, 'z');
    RunResult r = RunKiv("/L //History=256 /C history /a old_one & history /a " + tooLong + " & history");
    EXPECT_EQ(r.out, "old_one\r\n"); // a line that can never fit is not recorded
    RunResult e = RunKiv("/L //History=256 /C history /a old_one & history /a " + fits + " & history");
    EXPECT_EQ(e.out, fits + "\r\n"); // a line that just fits evicts everything older
}

TEST(HistoryTest, ReadsFilesWithContinuations) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\hist.txt", "dir ^\r\n/w\r\n:label skipped\r\n   echo read_two\r\n\r\n@echo no\r\nlast");
    RunOptions o;
    o.cwd = dir;
    RunResult r = RunKiv("/L /C history /r hist.txt & history", o);
    EXPECT_EQ(r.out, "dir /w\r\necho read_two\r\nlast\r\n");
    EXPECT_EQ(r.exitCode, 0);
    RunResult missing = RunKiv("/L /C history /r no_such_history.txt", o);
    EXPECT_TRUE(Contains(missing.err, "no_such_history.txt")) << missing.err;
}

TEST(HistoryTest, UsageErrors) {
    struct Case {
        const char* command;
        const char* usage;
    };
    const Case cases[] = {
        {"/L /C history /q", "Usage : HISTORY"},
        {"/L /C history /r", "Usage : HISTORY"},
        {"/L /C history stray", "Usage : HISTORY"},
        {"/L /C keys sometimes", "Usage : KEYS [ON | OFF | LIST]"},
        {"/L /C eset", "Usage : ESET [/A] name..."},
        {"/L /C eset /x name", "Usage : ESET [/A] name..."},
    };
    for (const Case& c : cases) {
        RunResult r = RunKiv(c.command);
        EXPECT_TRUE(Contains(r.err, c.usage)) << c.command << "\n" << r.err;
    }
}

TEST(EsetTest, EditsVariablesAndAliases) {
    // The editor reads redirected input key by key; the text typed is added to the value.
    RunResult r = RunLines({"set EsetVar=abc", "eset esetvar", "_more", "set esetvar", "alias esal=echo x", "eset /a esal",
                            "yz", "alias esal"}, "/L");
    EXPECT_TRUE(InOrder(r.out, {"abc_more\r\n", "echo xyz\r\n"})) << r.out;
    EXPECT_EQ(r.err, "");

    RunResult miss = RunLines({"eset no_such_eset_var", "eset /a no_such_eset_alias"}, "/L");
    EXPECT_TRUE(InOrder(miss.err, {"Not in environment \"no_such_eset_var\"", "Not an alias \"no_such_eset_alias\""}))
        << miss.err;
    // Not found in the environment, an alias of the name is edited.
    RunResult alias = RunLines({"alias esal2=one", "eset esal2", "+", "alias esal2"}, "/L");
    EXPECT_TRUE(Contains(alias.out, "one+\r\n")) << alias.out;
}

} // namespace
