// Pipes end to end: a program on the right side starts directly, anything else in a child
// shell that hands the rest of its line back; |&; the right side's exit code; KIVSHARE is
// only seen by the child shell; no leaked handle over many pipes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/helper_copies.h"
#include "support/run_kiv.h"

namespace {

std::string HelperDir() {
    const std::string dir = ScratchDir();
    for (const char* h : {"filter", "rawargs", "streams", "exitcode", "envvar", "handlecount"}) {
        CopyHelper(dir, h, std::string(h) + ".exe");
    }
    return dir;
}

TEST(PipesEndToEnd, ProgramOnTheRightStartsDirectly) {
    const std::string dir = HelperDir();
    RunResult r = RunKiv("/C echo hello | filter", InDir(dir));
    EXPECT_EQ(r.out, "HELLO\r\n") << r.err;
    // Started directly: its command line is its full path and its arguments.
    r = RunKiv("/C echo x | rawargs a  b", InDir(dir));
    EXPECT_EQ(UpperText(r.out), UpperText(dir) + "\\RAWARGS.EXE A  B\r\n") << r.err;
}

TEST(PipesEndToEnd, ChildShellRunsTheFirstCommandAndHandsTheRestBack) {
    const std::string dir = HelperDir();
    RunResult r = RunKiv("/C echo x | rawargs a b & echo after", InDir(dir));
    // The child shell ran "rawargs a b" (its command line as typed) and gave " echo after"
    // back to this shell, which ran it when the pipe had ended.
    EXPECT_EQ(r.out, "rawargs a b\r\nafter\r\n") << r.err;
    r = RunKiv("/C echo x | echo y", InDir(dir));
    EXPECT_EQ(r.out, "y\r\n");
    r = RunKiv("/C echo x | filter & envvar KIVSHARE", InDir(dir));
    EXPECT_EQ(r.out, "X\r\nKIVSHARE unset\r\n") << r.err;
    r = RunKiv("/C echo x | envvar KIVSHARE & echo z", InDir(dir));
    EXPECT_EQ(r.out, "KIVSHARE unset\r\nz\r\n") << r.err;
}

TEST(PipesEndToEnd, PipeInsideAPipedGroupKeepsTheOuterRest) {
    const std::string dir = HelperDir();
    // The outer right side has handed " echo outer-rest" back before the group starts a
    // pipe of its own, whose child shell needs a hand-over block at the same time.
    RunResult r = RunKiv("/C (delay 1 & echo a | echo b & echo inner-rest) | echo outer & echo outer-rest", InDir(dir));
    EXPECT_EQ(r.out, "outer\r\nouter-rest\r\n") << r.err;
}

TEST(PipesEndToEnd, ErrorStreamJoinsTheOutputOnlyWithBarAmpersand) {
    const std::string dir = HelperDir();
    RunResult r = RunKiv("/C streams out err | filter", InDir(dir));
    EXPECT_EQ(r.out, "OUT\r\n");
    EXPECT_EQ(r.err, "err\r\n");
    r = RunKiv("/C streams out err |& filter", InDir(dir));
    EXPECT_EQ(r.out, "OUT\r\nERR\r\n");
    EXPECT_EQ(r.err, "");
}

TEST(PipesEndToEnd, ExitCodeIsTheRightSides) {
    const std::string dir = HelperDir();
    EXPECT_EQ(RunKiv("/C echo x | exitcode 7", InDir(dir)).exitCode, 7);
    EXPECT_EQ(RunKiv("/C exitcode 3 | filter", InDir(dir)).exitCode, 0);
    RunResult r = RunKiv("/C echo x | exitcode 4 & echo after", InDir(dir));
    EXPECT_EQ(r.exitCode, 4); // ECHO after the pipe leaves the exit code alone
    EXPECT_EQ(r.out, "after\r\n");
}

TEST(PipesEndToEnd, RightSideThatCannotStartDropsTheLine) {
    const std::string dir = HelperDir();
    WriteFileBytes(dir + "\\bad.exe", "MZ not a program");
    RunResult r = RunKiv("/C echo x | bad & echo after", InDir(dir));
    // "bad & echo after" runs in a child shell, which reports the bad program.
    EXPECT_NE(r.err.find("BAD.EXE"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "after\r\n");
}

// Counts from the handle probe: "handles N" lines in the shell's output.
std::vector<unsigned> HandleCounts(const std::string& out) {
    std::vector<unsigned> counts;
    for (size_t at = out.find("handles "); at != std::string::npos; at = out.find("handles ", at + 1)) {
        counts.push_back(static_cast<unsigned>(std::stoul(out.substr(at + 8))));
    }
    return counts;
}

TEST(PipesEndToEnd, TwoHundredPipesLeakNoHandle) {
    const std::string dir = HelperDir();
    std::string input = "handlecount\r\n";
    for (int i = 0; i < 200; ++i) {
        // Most start the right side directly; every tenth runs it in a child shell (a
        // process start is slow under Wine, a child shell's start-up slower still).
        input += i % 10 == 9 ? "echo p |& filter & rem\r\n" : "echo p | filter\r\n";
    }
    input += "handlecount\r\nexit\r\n";
    RunOptions options = InDir(dir, input);
    options.timeoutMs = 240000;
    RunResult r = RunKiv("", options);
    const std::vector<unsigned> counts = HandleCounts(r.out);
    ASSERT_EQ(counts.size(), 2u) << r.out.substr(0, 2000) << r.err;
    EXPECT_GT(counts[0], 0u);
    EXPECT_EQ(counts[1], counts[0]);
    EXPECT_EQ(r.err, "");
}

} // namespace
