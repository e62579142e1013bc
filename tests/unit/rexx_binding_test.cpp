// The shell's side of the REXX interface in-process: registration of the "CMD" handler and
// the "RxSio" exit with stand-in library entries, the handler's flags and return string,
// the I/O exit's subfunctions, and the halt after a break.
#include "shell/core/rexx_binding.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/batch/batch_state.h"
#include "shell/config/config.h"
#include "shell/core/exec_hooks.h"
#include "shell/core/rexx.h"
#include "std_streams.h"

namespace {

// Filled in step with RegisteredEntries, so the same index in both belongs to one registration
// call.
std::vector<std::string> RegisteredNames;
std::vector<void*> RegisteredEntries;
int Halts = 0;

// Stands in for both registration entries, so the two lists show the order across them: handler
// first, then exit.
unsigned long __stdcall FakeRegister(const char* name, void* entry, void*) {
    RegisteredNames.push_back(name);
    RegisteredEntries.push_back(entry);
    return 0;
}
long __stdcall FakeStart(long, RexxString*, const char*, RexxString*, const char*, long, RexxExitEntry*, short*,
                         RexxString*) {
    return 0;
}
unsigned long __stdcall FakeHalt(long, long) {
    ++Halts;
    return 0;
}

class RexxBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadDefaults(Config);
        Batch = BatchState{};
        Batch.current = -1;
        RegisteredNames.clear();
        RegisteredEntries.clear();
        Halts = 0;
        savedHooks_ = ExecHooks;
        Rexx = RexxLibrary{};
        Rexx.start = reinterpret_cast<void*>(&FakeStart);
        Rexx.setHalt = reinterpret_cast<void*>(&FakeHalt);
        Rexx.registerSubcom = reinterpret_cast<void*>(&FakeRegister);
        Rexx.registerExit = reinterpret_cast<void*>(&FakeRegister);
        RexxIface = RexxBinding{};
    }
    void TearDown() override {
        ExecHooks = savedHooks_;
        Rexx = RexxLibrary{};
        RexxIface = RexxBinding{};
        Batch = BatchState{};
        Batch.current = -1;
    }
    ExecutorHooks savedHooks_{};
};

TEST_F(RexxBindingTest, InitRegistersHandlerAndExitOnce) {
    EXPECT_EQ(RexxInit(), 0);
    ASSERT_EQ(RegisteredNames, (std::vector<std::string>{"CMD", "RxSio"}));
    EXPECT_EQ(RegisteredEntries[0], reinterpret_cast<void*>(&RexxCommandHandler));
    EXPECT_EQ(RegisteredEntries[1], reinterpret_cast<void*>(&RexxIoExit));
    EXPECT_STREQ(RexxIface.exits[0].name, "RxSio");
    EXPECT_EQ(RexxIface.exits[0].code, 5);
    EXPECT_EQ(RexxIface.exits[1].name, nullptr);
    EXPECT_EQ(RexxInit(), 0);
    EXPECT_EQ(RegisteredNames.size(), 2u);
}

TEST_F(RexxBindingTest, RegistrationEntriesAreOptionalButStartAndHaltAreNot) {
    Rexx.registerSubcom = nullptr;
    Rexx.registerExit = nullptr;
    EXPECT_EQ(RexxInit(), 0);
    EXPECT_TRUE(RegisteredNames.empty());
    // The call above succeeded, and a repeated RexxInit returns 0 without registering again. Only
    // a fresh binding makes the next call look at the missing setHalt.
    RexxIface = RexxBinding{};
    Rexx.setHalt = nullptr;
    EXPECT_EQ(RexxInit(), 2);
    EXPECT_FALSE(RexxIface.initialised);
}

TEST_F(RexxBindingTest, CommandHandlerRunsTheLineAndReportsItsResult) {
    StdStreams io;
    char buffer[256];
    RexxString ret{sizeof buffer, buffer};
    // Starts non-zero so that the 0 expected below shows the handler writes the flags on success
    // too.
    unsigned short flags = 9;
    char text[] = "echo from rexx";
    RexxString command{std::strlen(text), text};
    EXPECT_EQ(RexxCommandHandler(&command, &flags, &ret), 0u);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(std::string(ret.text, ret.length), "0");
    EXPECT_EQ(io.Out(), "from rexx\n");

    char unknown[] = "zzznosuchcommand";
    RexxString bad{std::strlen(unknown), unknown};
    // The length is the room on entry and the count on return. The first command left it at 1 for
    // "0", so the full 256 must be set again.
    ret = RexxString{sizeof buffer, buffer};
    EXPECT_EQ(RexxCommandHandler(&bad, &flags, &ret), 2u);
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(std::string(ret.text, ret.length), "2");
    EXPECT_NE(io.Err().find("Unknown command"), std::string::npos);
}

TEST_F(RexxBindingTest, CommandIsTakenByItsCountAndTheReturnStringKeepsItsRoom) {
    StdStreams io;
    // One real byte stands behind a length of 0, so a write that ignored the length would show up
    // in it.
    char buffer[1] = {'x'};
    RexxString ret{0, buffer};
    unsigned short flags = 0;
    char text[] = "echo abcdef";
    RexxString command{8, text}; // "echo abc"
    EXPECT_EQ(RexxCommandHandler(&command, &flags, &ret), 0u);
    EXPECT_EQ(io.Out(), "abc\n");
    EXPECT_EQ(buffer[0], 'x'); // no room: nothing written
}

TEST_F(RexxBindingTest, BreakDuringACommandHaltsTheProgram) {
    StdStreams io;
    // Returns 0 itself, so the 3 expected below comes from the abort flag and not from the
    // program's exit code.
    ExecHooks.runExternal = [](char*, const char*) {
        Batch.abort |= AbortCancel;
        return 0;
    };
    char buffer[16];
    RexxString ret{sizeof buffer, buffer};
    unsigned short flags = 0;
    char text[] = "someprogram";
    RexxString command{std::strlen(text), text};
    EXPECT_EQ(RexxCommandHandler(&command, &flags, &ret), 3u);
    EXPECT_EQ(Halts, 1);
    // The handler clears the break flag as well as halting, so it does not linger in Batch for
    // whatever runs next.
    EXPECT_EQ(Batch.abort, 0u);
}

TEST_F(RexxBindingTest, IoExitWritesAndReads) {
    StdStreams io("line one\r\nline two\r\n");
    char say[] = "hello";
    RexxString s{5, say};
    EXPECT_EQ(RexxIoExit(5, 1, &s), 0);
    EXPECT_EQ(RexxIoExit(5, 2, &s), 0);
    RexxString part{3, say};
    // 1004 writes "hel" without a line end and 1002 writes it with one, which gives "helhel\n".
    EXPECT_EQ(RexxIoExit(5, 1004, &part), 0);
    EXPECT_EQ(RexxIoExit(5, 1002, &part), 0);
    EXPECT_EQ(io.Out(), "hello\nhello\nhelhel\n");

    char buffer[64];
    RexxString in{sizeof buffer, buffer};
    EXPECT_EQ(RexxIoExit(5, 3, &in), 0);
    EXPECT_EQ(std::string(in.text, in.length), "line one");
    // Room for 4 of the 8 characters in "line two"; the length then holds the count stored.
    RexxString small{4, buffer};
    EXPECT_EQ(RexxIoExit(5, 1003, &small), 0);
    EXPECT_EQ(std::string(small.text, small.length), "line");

    EXPECT_EQ(RexxIoExit(5, 99, &s), 1);
    EXPECT_EQ(Halts, 0);
}

TEST_F(RexxBindingTest, DebugReadPromptsAndReadsNoMoreThanTheStringHolds) {
    StdStreams io("abcdefgh\r\n");
    // Three bytes for three characters: no terminator fits, so the result is read by its length.
    char buffer[3];
    RexxString in{sizeof buffer, buffer};
    EXPECT_EQ(RexxIoExit(5, 4, &in), 0);
    EXPECT_EQ(io.Out(), "? ");
    EXPECT_EQ(std::string(in.text, in.length), "abc");
}

// Uses no fixture, because LoadRexx must fill Rexx from a real DLL. The binding is cleared first
// so that a set initialised flag can only come from the load.
TEST(RexxLibraryBinding, LoadingTheLibraryInitialisesTheInterface) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    dir = dir.substr(0, dir.find_last_of("\\/") + 1) + "rexx_full";
    RexxIface = RexxBinding{};
    ASSERT_TRUE(SetDllDirectoryA(dir.c_str()));
    EXPECT_TRUE(LoadRexx());
    EXPECT_TRUE(RexxIface.initialised);
    EXPECT_STREQ(RexxIface.exits[0].name, "RxSio");
    UnloadRexx();
    // Null restores the default search order; the setting is process-wide and would otherwise
    // affect later loads.
    SetDllDirectoryA(nullptr);
    RexxIface = RexxBinding{};
}

} // namespace
