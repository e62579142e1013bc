// @REXX: the text (or "=expression") run from memory by the REXX interpreter, with the
// stand-in library of tests/rexxdll in place of a real one.
#include <cstring>
#include <string>

#include "function_test_support.h"
#include "shell/batch/batch_state.h"
#include "shell/core/rexx.h"
#include "shell/core/rexx_binding.h"

namespace {

std::string StandInDirectory() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    return dir.substr(0, dir.find_last_of("\\/") + 1) + "rexx_full";
}

class RexxFunction : public FunctionTest {
  protected:
    void TearDown() override {
        UnloadRexx();
        SetDllDirectoryA(nullptr);
        RexxIface = RexxBinding{};
        FunctionTest::TearDown();
    }
};

TEST_F(RexxFunction, WithoutAnInterpreterGivesError2) {
    UnloadRexx();
    RexxIface = RexxBinding{};
    for (const char* text : {"=1+2", "say hi", ""}) {
        const FunctionOutcome o = CallFn("rexx", text);
        EXPECT_EQ(o.code, 2) << text;
        EXPECT_EQ(o.err, "") << text; // reported by the expansion, with the text
    }
}

TEST_F(RexxFunction, RunsTheTextAndGivesItsResult) {
    ASSERT_TRUE(SetDllDirectoryA(StandInDirectory().c_str()));
    ASSERT_TRUE(LoadRexx());
    const std::string longValue(300, 'r'); // more than the lent buffer: the library's own text
    const FnCase cases[] = {
        {"rexx", "=1+2", 0, "1+2"},                      // "return 1+2" gives its result string
        {"rexx", "  =abc def", 0, "abc def"},            // leading blanks are skipped
        {"rexx", ("=" + longValue).c_str(), 0, nullptr}, // checked below
        {"rexx", "=", 0, "1"},                           // no result: the return code, here 1
        {"rexx", "  =", 0, "1"},                         // the argument is the text without blanks
        {"rexx", "say hi", 0, ""},                       // no result and not "=": empty
        {"rexx", "fail now", 2, nullptr},                // the first word names the program
        {"rexx", "=x", 0, "x"},
    };
    RunCases(cases);
    EXPECT_EQ(CallFn("rexx", "=" + longValue).result, longValue);
}

// What the shell hands the library, seen by an in-process stand-in that also disturbs the
// batch state and the command line, as a program running shell commands would.
struct SeenCall {
    long argc = -1;
    std::string argument, name, source, environment;
    long callType = -1;
    bool exits = true;
};
SeenCall Seen;

long __stdcall RecordingRexxStart(long argc, RexxString* argv, const char* name, RexxString* program, const char* env,
                                  long callType, RexxExitEntry* exits, short* rc, RexxString* result) {
    Seen.argc = argc;
    Seen.argument = std::string(argv[0].text, argv[0].length);
    Seen.name = name;
    Seen.source = std::string(program[0].text, program[0].length);
    Seen.environment = env;
    Seen.callType = callType;
    Seen.exits = exits != nullptr;
    Batch.callMode = 0x200;
    Batch.current = 7;
    std::strcpy(Shell.LineBuffer, "clobbered");
    *rc = 9;
    *result = RexxString{0, nullptr}; // no result
    return 0;
}

TEST_F(RexxFunction, PassesTheProgramFromMemoryAndKeepsTheShellsState) {
    Rexx.start = reinterpret_cast<void*>(&RecordingRexxStart);
    Rexx.setHalt = reinterpret_cast<void*>(&RecordingRexxStart); // bound, never called
    RexxIface.initialised = true;
    const BatchState savedBatch = Batch;
    Batch.callMode = 1;
    Batch.current = 2;
    std::strcpy(Shell.LineBuffer, "echo %@rexx[...]");
    struct Case {
        const char* text;
        const char* argument;
        const char* name;
        const char* source;
        const char* result;
    } cases[] = {
        {" =2*3", "=2*3", "=2*3", "return 2*3\r\n\x1a", "9"},
        {"say 'a b'", "say 'a b'", "say", "say 'a b'\r\n\x1a", ""},
    };
    for (const Case& c : cases) {
        Seen = SeenCall{};
        const FunctionOutcome o = CallFn("rexx", c.text);
        EXPECT_EQ(o.code, 0) << c.text;
        EXPECT_EQ(o.result, c.result) << c.text;
        EXPECT_EQ(Seen.argc, 1);
        EXPECT_EQ(Seen.argument, c.argument);
        EXPECT_EQ(Seen.name, c.name);
        EXPECT_EQ(Seen.source, c.source);
        EXPECT_EQ(Seen.environment, "CMD");
        EXPECT_EQ(Seen.callType, 1); // a subroutine
        EXPECT_FALSE(Seen.exits);
        EXPECT_EQ(Batch.callMode, 1);
        EXPECT_EQ(Batch.current, 2);
        EXPECT_STREQ(Shell.LineBuffer, "echo %@rexx[...]");
    }
    Batch = savedBatch;
    Rexx = RexxLibrary{};
}

} // namespace
