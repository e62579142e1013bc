// ReadKey with standard input redirected: one byte of input per key, -1 at the end, and
// the echo and upper-casing flags applied to those bytes too.
#include <gtest/gtest.h>

#include "support/run_kiv.h"

namespace {

// The probe's output with line ends reduced to LF (its own lines and the shell's newline
// differ in how they reach the pipe).
std::string Probe(const std::string& flags, const std::string& input) {
    RunOptions options;
    options.input = input;
    std::string command = "\"";
    command += BinDir();
    command += "keyprobe.exe\" ";
    command += flags;
    RunResult r = RunProgram(command, options);
    EXPECT_EQ(r.exitCode, 0) << flags;
    std::string out;
    for (char c : r.out) {
        if (c != '\r') out += c;
    }
    return out;
}

TEST(ReadKeyTest, RedirectedInputGivesBytesThenEnd) {
    EXPECT_EQ(Probe("10", "a\tZ\x01\xe9"), "ready 10\n\nkey 97\n\nkey 9\n\nkey 90\n\nkey 1\n\nkey 233\n\nkey -1\n");
}

TEST(ReadKeyTest, RedirectedInputIsEchoedAndUpperCased) {
    // 0x200 upper-cases, 0x40 adds a newline, echo is on; the end of input is not echoed.
    EXPECT_EQ(Probe("240", "b7"), "ready 240\nB\n\nkey 66\n7\n\nkey 55\n\n\nkey -1\n");
}

TEST(ReadKeyTest, EmptyInputEndsAtOnce) {
    EXPECT_EQ(Probe("10", ""), "ready 10\n\nkey -1\n");
}

} // namespace
