// Command lines end to end: compound and conditional commands, escapes, REM, continuation
// lines and command groups, through `kiv /C` and through redirected standard input.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "support/run_kiv.h"

namespace {

// Runs the shell with given arguments and redirected input, and compares what it prints and its
// exit code with fixed text. One-line commands go through a table that drives a parameterized
// test, where the input serves as continuation lines. The remaining tests mostly pass no arguments
// and type a whole session through standard input, ending it with an exit code where they need
// proof that the shell went on reading.
RunResult RunWithInput(const std::string& args, const std::string& input) {
    RunOptions options;
    options.input = input;
    return RunKiv(args, options);
}

struct TransientCase {
    const char* args;
    const char* input;
    const char* out;     // standard output, exactly
    const char* errPart; // a part of standard error, or "" for none at all
};

// Continuation prompts are part of the expected output: a caret at the end of "echo a^" takes one
// more line, "b", so the output is one "More? " followed by "ab", while an open group needing two
// more lines prints two prompts first.
const TransientCase TransientCases[] = {
    {"/C echo a & echo b", "", "a\r\nb\r\n", ""},
    {"/C echo a && echo b", "", "a\r\nb\r\n", ""},
    {"/C echo a&&echo b", "", "a\r\nb\r\n", ""},
    {"/C nosuch && echo b", "", "", "Unknown command \"NOSUCH\""},
    {"/C nosuch || echo b", "", "b\r\n", "Unknown command \"NOSUCH\""},
    {"/C echo a || echo b", "", "a\r\n", ""},
    {"/C nosuch && echo y & echo z", "", "z\r\n", "NOSUCH"},
    {"/C echo a & nosuch & echo c", "", "a\r\nc\r\n", "NOSUCH"},
    {"/C echo ^&", "", "&\r\n", ""},
    {"/C echo a%+echo b", "", "a\r\nb\r\n", ""},
    {"/C echo \"a & b\"", "", "\"a & b\"\r\n", ""},
    {"/C rem & echo x", "", "", ""},
    {"/C (echo a & echo b) & echo c", "", "a\r\nb\r\nc\r\n", ""},
    {"/C echo `a & echo b", "", "", "No closing quote"},
    {"/C echo a^", "b\r\n", "More? ab\r\n", ""},
    {"/C (echo a", "echo b\r\n)\r\n", "More? More? a\r\nb\r\n", ""},
};

class TransientLines : public ::testing::TestWithParam<TransientCase> {};

TEST_P(TransientLines, Output) {
    const TransientCase& c = GetParam();
    RunResult r = RunWithInput(c.args, c.input);
    EXPECT_FALSE(r.timedOut) << c.args;
    EXPECT_EQ(r.out, c.out) << c.args;
    // An empty part needs its own branch, because find("") succeeds on any text and would let
    // unexpected errors pass.
    if (*c.errPart == '\0') {
        EXPECT_EQ(r.err, "") << c.args;
    } else {
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << c.args << ": " << r.err;
    }
}

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The cast matters
// because isalnum is undefined for negative char values.
void PrintTo(const TransientCase& c, std::ostream* os) {
    for (const char* p = c.args; *p; ++p) *os << (std::isalnum(static_cast<unsigned char>(*p)) || *p == ' ' ? *p : '_');
}

INSTANTIATE_TEST_SUITE_P(Cases, TransientLines, ::testing::ValuesIn(TransientCases));

TEST(ExecutorEndToEnd, GroupTypedOverSeveralLines) {
    // Five lines follow the opening parenthesis, counting the blank one, the REM and the closing
    // one, hence five prompts before any output.
    RunResult r = RunWithInput("", "(\r\necho a\r\n\r\nrem note\r\necho b\r\n)\r\nexit 3\r\n");
    EXPECT_EQ(r.exitCode, 3);
    // Blank and REM lines inside the group are dropped; the others run as separate commands.
    EXPECT_NE(r.out.find("More? More? More? More? More? a\r\nb\r\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST(ExecutorEndToEnd, GroupLeftOpenAtTheEndOfInput) {
    RunResult r = RunWithInput("", "(echo a\r\necho b\r\n\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("Unbalanced parentheses"), std::string::npos) << r.err;
    // The group never closes, so even its first command must not have run.
    EXPECT_EQ(r.out.find("a\r\n"), std::string::npos) << r.out;
}

TEST(ExecutorEndToEnd, EscapedLineEndJoinsTheNextLine) {
    // The second and third lines keep their leading space, which is what separates the joined
    // words.
    RunResult r = RunWithInput("", "echo one^\r\n two^\r\n three\r\nexit\r\n");
    EXPECT_NE(r.out.find("More? More? one two three\r\n"), std::string::npos) << r.out;
}

TEST(ExecutorEndToEnd, LabelAtThePromptDoesNothing) {
    RunResult r = RunWithInput("", ":label & echo no\r\nexit 4\r\n");
    EXPECT_EQ(r.exitCode, 4);
    // This also relies on redirected input not being echoed, since the typed line itself contains
    // "no".
    EXPECT_EQ(r.out.find("no"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST(ExecutorEndToEnd, RemWithRedirectionCreatesTheFile) {
    std::string dir = ScratchDir();
    RunOptions options;
    // The redirection names a relative file, so the shell must start in the directory checked
    // below.
    options.cwd = dir;
    RunResult r = RunKiv("/C rem >x.txt & echo done", options);
    EXPECT_TRUE(PathExists(dir + "\\x.txt"));
    // REM with a redirection does not end the line.
    EXPECT_EQ(r.out, "done\r\n");
}

} // namespace
