// ExecuteLine and ExecuteCommand in-process: compound and conditional commands, groups,
// continuation lines, echo, and the calls into the executor's hooks.
#include "shell/core/executor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "shell/batch/batch_state.h"
#include "shell/config/config.h"
#include "shell/core/ask.h"
#include "shell/core/breaks.h"
#include "shell/core/exec_hooks.h"
#include "shell/core/parser.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "std_streams.h"

namespace {

// The executor works on global state, so each test starts from default Config and a cleared Batch
// and leaves them so. Shell is not reset: LineBuffer keeps the text of the previous run until the
// next one overwrites it.
class ExecutorTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadDefaults(Config);
        Batch = BatchState{};
        // A current of -1 means that no batch file is running, so continuation lines are read from
        // standard input with a prompt. BatchFileLines sets 0 to have them come from the
        // readBatchLine hook instead.
        Batch.current = -1;
        // The whole hook table is copied, so a test can replace hooks freely and TearDown undoes
        // it with one assignment.
        savedHooks_ = ExecHooks;
    }
    void TearDown() override {
        ExecHooks = savedHooks_;
        LoadDefaults(Config);
        Batch = BatchState{};
        Batch.current = -1;
    }

    // Runs `line` from LineBuffer; returns the result.
    static int Run(const std::string& line, int interactive = 0) {
        // There is no length check here: the line and its terminator must fit into LineBuffer.
        std::strcpy(Shell.LineBuffer, line.c_str());
        // Running from LineBuffer itself matters, because command echo applies to that buffer and
        // not to a line held elsewhere.
        return ExecuteLine(Shell.LineBuffer, interactive);
    }

    ExecutorHooks savedHooks_{};
};

// One run of a line: out must match the whole of standard output, prompts included, while errPart
// only has to occur somewhere in standard error.
struct LineCase {
    const char* line;
    const char* input; // standard input for continuation lines
    const char* out;
    const char* errPart; // a part of standard error, or "" for none at all
};

// A skipped command leaves the last result as it was. In "echo a || echo b && echo c" the success
// of the first echo skips the second and still satisfies the &&, giving a and c. A group passes on
// the result of its last command, so a failing "nosuch" at its end lets the || run. Each line
// asked for costs one "More? ", even a blank or rem line that adds no command. When input ends, an
// open caret just runs what is there, but an open group is an error.
const LineCase LineCases[] = {
    {"echo a & echo b", "", "a\nb\n", ""},
    {"echo a && echo b", "", "a\nb\n", ""},
    {"echo a&&echo b", "", "a\nb\n", ""},
    {"echo a || echo b", "", "a\n", ""},
    {"nosuch && echo b", "", "", "Unknown command \"NOSUCH\""},
    {"nosuch || echo b", "", "b\n", "NOSUCH"},
    {"nosuch && echo y & echo z", "", "z\n", "NOSUCH"},
    {"echo a || echo b && echo c", "", "a\nc\n", ""},
    {"nosuch1 || nosuch2 || echo c", "", "c\n", "NOSUCH2"},
    {"nosuch1 && echo b || echo c", "", "c\n", "NOSUCH1"},
    {"echo a & nosuch & echo c", "", "a\nc\n", "NOSUCH"},
    {"echo a & & echo b", "", "a\nb\n", ""},
    {"echo ^&", "", "&\n", ""},
    {"echo a%+echo b", "", "a\nb\n", ""},
    {"echo 50%=", "", "50^\n", ""},
    {"echo \"a & b\" & echo c", "", "\"a & b\"\nc\n", ""},
    {"echo `a & b` & echo c", "", "a & b\nc\n", ""},
    {"echo `a & echo b", "", "", "No closing quote"},
    {"echos a & echo b", "", "ab\n", ""},
    {"rem & echo x", "", "", ""},
    {"REM x | echo x && echo y", "", "", ""},
    {":label & echo x", "", "", ""},
    {"@echo a", "", "a\n", ""},
    {"=,; \techo a", "", "a\n", ""},
    {"`echo a & echo b`", "", "a\nb\n", ""},
    {"(echo a & echo b)", "", "a\nb\n", ""},
    {"(echo a) & echo b", "", "a\nb\n", ""},
    {"((echo a) & echo b) & echo c", "", "a\nb\nc\n", ""},
    {"(echo a && nosuch) || echo c", "", "a\nc\n", "NOSUCH"},
    // Continuation lines from standard input.
    {"echo a^", "b\n", "More? ab\n", ""},
    {"echo a^", "b^\nc\n", "More? More? abc\n", ""},
    {"echo a^", "", "More? a\n", ""},
    {"(echo a", "echo b\n)\n", "More? More? a\nb\n", ""},
    {"(", "echo a\necho b\n)\n", "More? More? More? a\nb\n", ""},
    {"(echo a", "\n   \nrem x & echo no\necho b)\n", "More? More? More? More? a\nb\n", ""},
    {"(echo a", "(echo b\n)\n)\n", "More? More? More? a\nb\n", ""},
    {"(echo a", "", "More? ", "Unbalanced parentheses"},
};

// A readable name for a case in the test list.
void PrintTo(const LineCase& c, std::ostream* os) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold. "echo a&&echo b" prints as "echo a__echo b".
    for (const char* p = c.line; *p; ++p) *os << (std::isalnum(static_cast<unsigned char>(*p)) || *p == ' ' ? *p : '_');
}

// WithParamInterface adds only the parameter; the Test base already comes in through ExecutorTest,
// and TestWithParam would bring in a second one.
class LineTable : public ExecutorTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTable, Output) {
    const LineCase& c = GetParam();
    // The capture has to exist before Run, since it both supplies the continuation lines and
    // collects the output.
    StdStreams capture(c.input);
    Run(c.line);
    EXPECT_EQ(capture.Out(), c.out) << c.line;
    const std::string err = capture.Err();
    // The empty string needs its own branch: find("") succeeds on any text, so the search below
    // would accept unexpected error output.
    if (*c.errPart == '\0') {
        EXPECT_EQ(err, "") << c.line;
    } else {
        EXPECT_NE(err.find(c.errPart), std::string::npos) << c.line << ": " << err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineTable, ::testing::ValuesIn(LineCases));

TEST_F(ExecutorTest, ResultIsThatOfTheLastCommandRun) {
    StdStreams capture;
    EXPECT_EQ(Run("echo a"), 0);
    EXPECT_EQ(Run("nosuch"), ResultError);
    // The skipped echo does not reset the result, so the failure of the unknown command is what
    // the line returns.
    EXPECT_EQ(Run("nosuch && echo b"), ResultError);
    EXPECT_EQ(Run("nosuch & echo b"), 0);
    // A group that is never closed gives EndLoop, not ResultError.
    EXPECT_EQ(Run("(echo a"), EndLoop);
}

TEST_F(ExecutorTest, EchoesCommandsOfTheLineBufferOnly) {
    Batch.echo = 1;
    {
        StdStreams capture;
        Run("echo a & @echo b");
        // The echo shows the command before its trailing blanks are removed; '@' takes the
        // echo away from the rest of the line as well.
        EXPECT_EQ(capture.Out(), "echo a \na\nb\n");
    }
    {
        StdStreams capture;
        // rem takes the rest of the line, separator included, so the echo shows all of it and
        // "echo y" does not run.
        Run("rem x & echo y");
        EXPECT_EQ(capture.Out(), "rem x & echo y\n");
    }
    {
        StdStreams capture;
        // Echo is still on here, yet only the output appears, because this text lies outside
        // LineBuffer.
        char other[] = "echo c";
        ExecuteLine(other, 0);
        EXPECT_EQ(capture.Out(), "c\n");
    }
}

TEST_F(ExecutorTest, DeeplyNestedGroups) {
    StdStreams capture;
    // The two runs of parentheses take at most MaxLineLength - 10 characters and "echo deep" takes
    // 9, so the line is at most MaxLineLength - 1 long. A longer command text needs a larger
    // allowance than 10.
    const int depth = (MaxLineLength - 10) / 2;
    std::string line(depth, '(');
    line.append("echo deep");
    line.append(depth, ')');
    Run(line);
    EXPECT_EQ(capture.Out(), "deep\n");
}

TEST_F(ExecutorTest, InteractiveLineEndsWithALineFeed) {
    StdStreams capture;
    // The first line feed is echo's own; the second is added at the end because interactive is 1.
    Run("echo a", 1);
    EXPECT_EQ(capture.Out(), "a\n\n");
}

TEST_F(ExecutorTest, GroupTooLongForTheBuffer) {
    StdStreams capture("echo b\n");
    // The parenthesis and the letters make exactly MaxLineLength characters with the group still
    // open, so no continuation can be added. The failure is reported as EndLoop, like an unclosed
    // group, while OverlongLineIsRefused gets ResultError.
    EXPECT_EQ(Run("(" + std::string(MaxLineLength - 1, 'x')), EndLoop);
    EXPECT_NE(capture.Err().find("Command line too long"), std::string::npos) << capture.Err();
}

TEST_F(ExecutorTest, GroupLineThatCannotBeJoined) {
    // The continuation fills the buffer, so the separator put in front no longer fits.
    StdStreams capture("echo " + std::string(60, 'y') + "\n");
    // These 2001 characters and the 65 of the continuation make 2066 before the separator is
    // counted.
    EXPECT_EQ(Run("(" + std::string(2000, 'x')), EndLoop);
    EXPECT_NE(capture.Err().find("Command line too long"), std::string::npos) << capture.Err();
    // The text must still end inside the buffer after the failed join.
    EXPECT_LT(std::strlen(Shell.LineBuffer), static_cast<size_t>(LineBufferSize));
}

TEST_F(ExecutorTest, OverlongLineIsRefused) {
    StdStreams capture;
    std::string line = "echo " + std::string(2100, 'z');
    // The 2105 characters are passed from their own string, not through Run, so nothing this long
    // is copied into LineBuffer by the test.
    EXPECT_EQ(ExecuteLine(line.data(), 0), ResultError);
    EXPECT_EQ(capture.Out(), "");
    EXPECT_NE(capture.Err().find("Command line too long"), std::string::npos);
}

TEST_F(ExecutorTest, ExecuteCommandLeavesTheRestInTheLineBuffer) {
    StdStreams capture;
    char cmd[] = "echo a";
    EXPECT_EQ(ExecuteCommand(cmd, " the rest & more"), 0);
    EXPECT_STREQ(Shell.LineBuffer, " the rest & more");
    char empty[] = "";
    // An empty command succeeds and still stores the rest, so a caller can rely on LineBuffer
    // afterwards in both cases.
    EXPECT_EQ(ExecuteCommand(empty, "after"), 0);
    EXPECT_STREQ(Shell.LineBuffer, "after");
}

TEST_F(ExecutorTest, ExecuteIsolatedSetsTheBatchStateAside) {
    Batch.echo = 1;
    Batch.iffSkip = 2;
    StdStreams capture;
    // The first byte is the length: 6 covers "echo a" and the text after it is not run. The
    // literal is split because a hex escape takes in all hex digits that follow, and the e and c
    // of "echo" are such digits.
    const char counted[] = "\x06" "echo a & echo not this";
    EXPECT_EQ(ExecuteIsolated(counted), 0);
    // Inside, the batch state is cleared (no echo); afterwards it is back.
    EXPECT_EQ(capture.Out(), "a\n");
    EXPECT_EQ(Batch.echo, 1);
    EXPECT_EQ(Batch.iffSkip, 2);
    EXPECT_EQ(Batch.callMode, 0);
    // Length 4 leaves a bare "echo", which reports the state. It says OFF although Batch.echo is 1
    // outside, which shows the cleared state at work.
    const char four[] = "\x04" "echoXYZ";
    ExecuteIsolated(four);
    EXPECT_EQ(capture.Out(), "a\nECHO is OFF\n");
}

TEST_F(ExecutorTest, DriveAndDirectoryChanges) {
    char saved[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, saved);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps test processes running at the same time from sharing a directory.
    std::string dir = std::string(temp) + "kivexec" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    {
        StdStreams capture;
        // The trailing backslash makes the word a directory change; the echo shows that the line
        // goes on after it.
        Run(dir + "\\ & echo there");
        char now[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, now);
        EXPECT_EQ(_stricmp(now, dir.c_str()), 0) << now;
        EXPECT_EQ(capture.Out(), "there\n");
        Run("c:");
        GetCurrentDirectoryA(MAX_PATH, now);
        // Only the drive letter is checked, as the current directory on that drive depends on the
        // machine.
        EXPECT_TRUE(now[0] == 'C' || now[0] == 'c') << now;
        EXPECT_EQ(Run("nosuchdir\\"), ResultError);
        EXPECT_NE(capture.Err().find("nosuchdir"), std::string::npos) << capture.Err();
    }
    // The current directory belongs to the whole process, so it must be put back for later tests.
    // This comes before the removal because Windows does not remove a directory that is in use as
    // the current one.
    SetCurrentDirectoryA(saved);
    RemoveDirectoryA(dir.c_str());
}

// Hooks replaced by recorders show what the executor hands to the later subsystems.
struct Recorder {
    std::vector<std::string> calls;
    // The hook lambdas capture nothing, so they reach the list through this single static
    // instance.
    static Recorder& Get() {
        static Recorder r;
        return r;
    }
    static void Add(const std::string& s) { Get().calls.push_back(s); }
};

class ExecutorHookTest : public ExecutorTest {
protected:
    void SetUp() override {
        // The base version must run too: it saves the hooks, and without it TearDown would install
        // an empty table.
        ExecutorTest::SetUp();
        // The list outlives each test, so entries of an earlier one would otherwise show up here.
        Recorder::Get().calls.clear();
    }
    static const std::vector<std::string>& Calls() { return Recorder::Get().calls; }
};

TEST_F(ExecutorHookTest, AliasExpansionRewritesEachCommand) {
    ExecHooks.expandAlias = [](char* cmd) {
        if (std::strncmp(cmd, "ea ", 3) == 0) {
            // The new text is built in a separate string first, because strcpy must not copy
            // between overlapping parts of cmd. "ea x" becomes "echo alias x".
            std::string s = std::string("echo alias ") + (cmd + 3);
            std::strcpy(cmd, s.c_str());
        }
        if (std::strncmp(cmd, "bad", 3) == 0) return 2;
        return 0;
    };
    StdStreams capture;
    Run("ea x & ea y");
    EXPECT_EQ(capture.Out(), "alias x\nalias y\n");
    // The nonzero result of the hook ends the line and becomes its result, so "echo b" is not
    // reached.
    EXPECT_EQ(Run("echo a & bad & echo b"), 2);
    EXPECT_EQ(capture.Out(), "alias x\nalias y\na\n");
}

TEST_F(ExecutorHookTest, BlockFiltersSkipCommands) {
    // A result of 1 skips just the one command, here with its whole group, and the line goes on
    // with "echo a". The EndLoop from doFilter below drops the rest of the line instead.
    ExecHooks.iffFilter = [](const char* word, char*) { return EqualsNoCase(word, "SKIP") ? 1 : 0; };
    ExecHooks.doFilter = [](const char* word) { return EqualsNoCase(word, "LEAVE") ? static_cast<int>(EndLoop) : 0; };
    StdStreams capture;
    EXPECT_EQ(Run("skip (echo x & echo y) & echo a"), 0);
    EXPECT_EQ(capture.Out(), "a\n");
    EXPECT_EQ(Run("echo b & leave & echo c"), EndLoop);
    EXPECT_EQ(capture.Out(), "a\nb\n");
}

TEST_F(ExecutorHookTest, VariableExpansionBeforeTheCommandEnd) {
    ExecHooks.expandVariables = [](char* text, int nested) {
        Recorder::Add(std::string(text) + "|" + std::to_string(nested));
        if (char* v = std::strstr(text, "%x")) {
            // The parts before and after the two characters of "%x" are kept, so "echo %x" becomes
            // "echo one & echo two".
            std::string s = std::string(text, v) + "one & echo two" + (v + 2);
            std::strcpy(text, s.c_str());
        }
        return 0;
    };
    StdStreams capture;
    Run("echo %x");
    // The expanded separator splits the line, as the expansion comes first.
    EXPECT_EQ(capture.Out(), "one\ntwo\n");
    // An ASSERT is used because the next line would index an empty list if the hook had not been
    // called.
    ASSERT_GE(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0], "echo %x|0");
}

TEST_F(ExecutorHookTest, RedirectionGetsEachCommandAndFailureDropsTheRest) {
    // The recorder leaves the command text alone, which is why ">f" still shows up in the output
    // of echo.
    ExecHooks.setupRedirection = [](char* cmd, RedirSave&) {
        Recorder::Add(cmd);
        return std::strstr(cmd, "fail") ? 2 : 0;
    };
    ExecHooks.restoreRedirection = [](RedirSave&, int*) { Recorder::Add("restore"); };
    StdStreams capture;
    Run("rem >x.txt");
    Run("echo a >f & echo b");
    EXPECT_EQ(Run("echo fail & echo c"), ResultError);
    EXPECT_EQ(capture.Out(), "a >f\nb\n");
    // Each command that runs is followed by one restore, and the end of the line adds another.
    // After the failed setup there is a single restore and "echo c" is not seen.
    const std::vector<std::string> expected = {
        "rem >x.txt", "restore", "restore",              // the command, then the line's end
        "echo a >f ", "restore", "echo b", "restore", "restore",
        "echo fail ", "restore",
    };
    EXPECT_EQ(Calls(), expected);
    Recorder::Get().calls.clear();
    // With this flag value the setup hook is not called, but both restores still are.
    Config.ExpansionFlags = 0x20;
    Run("echo d");
    EXPECT_EQ(Calls(), std::vector<std::string>({"restore", "restore"}));
}

TEST_F(ExecutorHookTest, PipeTakesTheRestOfTheLine) {
    // The hook receives everything after the bar, later separators and the leading blank included.
    // The executor then runs none of it itself.
    ExecHooks.startPipe = [](RedirSave&, char* right) {
        Recorder::Add(right);
        return 0;
    };
    StdStreams capture;
    Run("echo a | echo b & echo c");
    EXPECT_EQ(capture.Out(), "a\n");
    EXPECT_EQ(Calls(), std::vector<std::string>({" echo b & echo c"}));
}

TEST_F(ExecutorHookTest, HandBackReceivesTheRest) {
    // The rest starts right after the && and is handed over once the first command is done.
    // Emptying it in place is what keeps the executor from running it.
    ExecHooks.handBackRest = [](char* rest) {
        Recorder::Add(rest);
        *rest = '\0';
    };
    StdStreams capture;
    Run("echo a && echo b & echo c");
    EXPECT_EQ(capture.Out(), "a\n");
    EXPECT_EQ(Calls(), std::vector<std::string>({" echo b & echo c"}));
}

TEST_F(ExecutorHookTest, CommandAndHistoryLogs) {
    ExecHooks.writeLog = [](const char* text, bool history) { Recorder::Add(std::string(history ? "H:" : "C:") + text); };
    StdStreams capture;
    Config.LogOn = 1;
    Run("echo a & echo b");
    Config.LogOn = 0;
    // The history log depends on the interactive argument: "echo c" runs with 1 and is logged,
    // "echo d" runs with 0 and is not.
    Config.HistLogOn = 1;
    Run("echo c", 1);
    Run("echo d", 0);
    // The command log gets the command as it stands before its trailing blanks are removed.
    EXPECT_EQ(Calls(), std::vector<std::string>({"C:echo a ", "C:echo b", "H:echo c"}));
}

TEST_F(ExecutorHookTest, DriveDirectoryAndExternalCommands) {
    ExecHooks.changeDrive = [](char* cmd) {
        Recorder::Add("drive " + std::string(cmd));
        return 0;
    };
    ExecHooks.changeDirectory = [](char* cmd) {
        Recorder::Add("dir " + std::string(cmd));
        return 0;
    };
    ExecHooks.runExternal = [](char* cmd, const char* name) {
        Recorder::Add("ext " + std::string(name) + "|" + cmd);
        return 5;
    };
    StdStreams capture;
    // The program name ends at the slash, while the command text reaches the hook whole. The 5
    // returned by the hook for this last command is the result of the line.
    EXPECT_EQ(Run("q: & \\kiv-no-such-dir\\ x & prog/a b,c"), 5);
    // The directory word goes to CDD now that the command exists (it reports the missing
    // directory); the directory hook stands in only without it.
    const std::vector<std::string> expected = {"drive q:", "ext prog|prog/a b,c"};
    EXPECT_EQ(Calls(), expected);
    EXPECT_NE(capture.Err().find("\"\\kiv-no-such-dir\\\""), std::string::npos) << capture.Err();
}

TEST_F(ExecutorHookTest, BatchFileLines) {
    Batch.current = 0;
    ExecHooks.readBatchLine = [](char* dest, int) {
        std::strcpy(dest, "b");
        return 3;
    };
    StdStreams capture;
    Run("echo a^");
    // The next line comes from the batch file: no prompt.
    EXPECT_EQ(capture.Out(), "ab\n");
    // Once the frame is reported as ended, the command is not run, so the output stays as it was.
    ExecHooks.batchFrameEnded = [] { return true; };
    Run("echo never");
    EXPECT_EQ(capture.Out(), "ab\n");
}

TEST_F(ExecutorHookTest, BreakEndsTheLine) {
    // The hook reports success but sets the abort flag, and the flag wins: the line stops with
    // ResultBreak. The reset of Batch in TearDown keeps the flag from reaching the next test.
    ExecHooks.runExternal = [](char*, const char*) -> int {
        Batch.abort = AbortCancel;
        return 0;
    };
    StdStreams capture;
    EXPECT_EQ(Run("echo a & prog & echo b"), ResultBreak);
    EXPECT_EQ(capture.Out(), "a\n");
}

TEST_F(ExecutorHookTest, UnwindLandsInTheLine) {
    // The return type is spelled out because a body that only throws would be deduced as void. The
    // exception does not reach the test; ExecuteLine turns it into ResultBreak.
    ExecHooks.runExternal = [](char*, const char*) -> int { throw UnwindToRecovery{}; };
    ExecHooks.restoreRedirection = [](RedirSave&, int*) { Recorder::Add("restore"); };
    StdStreams capture;
    EXPECT_EQ(Run("echo a & prog & echo b"), ResultBreak);
    EXPECT_EQ(capture.Out(), "a\n");
    // The redirections are put back on the way out.
    EXPECT_EQ(Calls().back(), "restore");
}

// One question: keys is the standard input, and shown is the complete output, with a backspace
// after each refused key.
struct AskCase {
    const char* keys;
    bool allowR;
    int answer;
    const char* shown;
};

// A refused key is shown in upper case and then backed over: "xqY" prints X, Q and finally Y,
// which is accepted. The control character 5 is dropped without being shown. R and Escape count as
// answers only when allowR is set; otherwise they are refused like other keys. If the input ends
// with no valid answer, the result is -1.
const AskCase AskCases[] = {
    {"y", false, 'Y', "Go (Y/N)? Y\n"},
    {"n", false, 'N', "Go (Y/N)? N\n"},
    {"xqY", false, 'Y', "Go (Y/N)? X\bQ\bY\n"},
    {"\x05y", false, 'Y', "Go (Y/N)? Y\n"},
    {"r", false, -1, "Go (Y/N)? R\b\n"},
    {"r", true, 'R', "Go (Y/N/R)? R\n"},
    {"\x1b", true, AnswerEsc, "Go (Y/N/R)? \x1b\n"},
    {"\x1bN", false, 'N', "Go (Y/N)? \x1b\bN\n"},
    {"", false, -1, "Go (Y/N)? \n"},
};

void PrintTo(const AskCase& c, std::ostream* os) {
    *os << "keys";
    // Keys are printed as numbers since some are control characters; Escape shows as 27.
    for (const char* p = c.keys; *p; ++p) *os << ' ' << static_cast<int>(static_cast<unsigned char>(*p));
    *os << (c.allowR ? " with R" : "");
}

class AskTable : public ::testing::TestWithParam<AskCase> {};

TEST_P(AskTable, Answers) {
    const AskCase& c = GetParam();
    // This suite does not derive from ExecutorTest, so it has to load the default configuration
    // itself.
    LoadDefaults(Config);
    StdStreams capture(c.keys);
    EXPECT_EQ(AskYesNo("Go", c.allowR), c.answer);
    EXPECT_EQ(capture.Out(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, AskTable, ::testing::ValuesIn(AskCases));

} // namespace
