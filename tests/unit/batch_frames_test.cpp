// Batch frames in-process: how ReadBatchLine cuts a batch file into lines (from disk, from
// the in-memory image, plain and compressed) and keeps the frame's offset, the arguments
// after SHIFT, the hand-over of the frame stack to a pipe child, and the INKEY/INPUT
// request parsing and key values.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../helpers/btm_pack.h"
#include "shell/batch/batch_state.h"
#include "shell/batch/frames.h"
#include "shell/batch/input.h"
#include "shell/batch/shift.h"
#include "shell/config/config.h"
#include "shell/core/handover.h"
#include "shell/core/pipes.h"
#include "shell/core/rexx.h"
#include "shell/core/rexx_binding.h"
#include "shell/core/shell_state.h"
#include "shell/input/linereader.h"
#include "shell/text/handles.h"
#include "std_capture.h"

namespace {

// One frame at index 0 for the duration of a test; the hooks point at the batch module.
struct FrameFixture : ::testing::Test {
    // The globals are saved by member initialisers, which run before SetUp replaces them; a new
    // fixture object is built for each test.
    LineReaderHooks savedReader = LineReader;
    BatchState savedBatch = Batch;
    void SetUp() override {
        LoadDefaults(Config);
        InstallBatchSupport();
        Batch = BatchState{};
        Batch.current = 0;
        Frames.frames[0] = BatchFrame{};
    }
    // Runs even when a failed ASSERT left the test early, so the next test does not inherit this
    // one's frame or hooks.
    void TearDown() override {
        Frames.frames[0] = BatchFrame{};
        Batch = savedBatch;
        LineReader = savedReader;
    }
};

struct Cut {
    std::vector<std::string> lines;
    int32_t endOffset; // where reading stopped
};

std::string Times(char c, size_t n) { return std::string(n, c); }

struct LineCase {
    const char* label;
    std::string text;
    std::vector<std::string> lines;
    size_t stopsAt; // the frame's offset after the last line
};

// Offsets count the bytes consumed. Ctrl-Z is not consumed: "a\x1a..." stops at 1. A line longer
// than 1023 characters comes in pieces, 3000 as 1023 + 1023 + 954. When a piece ends exactly
// before the line end, that line end then reads as an empty line: 1023 + 2 + 1 = 1026 bytes.
const std::vector<LineCase>& Cases() {
    static const std::vector<LineCase> cases = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}, 6},
        {"lf and no end", "a\nb", {"a", "b"}, 3},
        {"cr only", "a\rb\r", {"a", "b"}, 4},
        {"cr cr lf", "a\r\r\nb", {"a", "", "b"}, 5},
        {"lf then cr", "a\n\rb", {"a", "", "b"}, 4},
        {"ctrl z ends", "a\x1a\r\nb\r\n", {"a"}, 1},
        {"ctrl z first", "\x1a" "a\r\n", {}, 0},
        {"empty file", "", {}, 0},
        {"piece before the line end", Times('x', 1023) + "\r\nb", {Times('x', 1023), "", "b"}, 1026},
        {"three pieces", Times('y', 3000), {Times('y', 1023), Times('y', 1023), Times('y', 954)}, 3000},
    };
    return cases;
}

// Collects lines until ReadBatchLine returns 0; the handle -2 means the one the frame holds at
// that moment. An empty line must therefore return more than 0, or "a\r\r\nb" would stop before
// its "b". The guard ends the loop after 100 lines if the end is never reported.
Cut ReadAll(int handle) {
    Cut cut;
    char buffer[MaxReadLine + 1];
    for (int guard = 0; guard < 100; ++guard) {
        const int n = ReadBatchLine(handle == -2 ? Frames.frames[0].handle : handle, buffer, MaxReadLine, 1);
        if (n == 0) break;
        cut.lines.emplace_back(buffer);
    }
    cut.endOffset = Frames.frames[0].offset;
    return cut;
}

using BatchLineReading = FrameFixture;

// Each text is read twice through the same frame, once from the file and once from the image, and
// both passes must give the same lines and the same final offset.
TEST_F(BatchLineReading, FromDiskAndFromMemory) {
    for (const LineCase& c : Cases()) {
        TempFile file;
        file.Write(c.text);
        BatchFrame& f = Frames.frames[0];
        f = BatchFrame{};
        f.name = file.path;
        ASSERT_TRUE(OpenBatchFile()) << c.label;
        Cut disk = ReadAll(-2);
        EXPECT_EQ(disk.lines, c.lines) << c.label << " (disk)";
        EXPECT_EQ(disk.endOffset, static_cast<int32_t>(c.stopsAt)) << c.label << " (disk)";
        // The file position follows the frame's offset.
        EXPECT_EQ(HandleSeek(f.handle, 0, 1), disk.endOffset) << c.label;
        CloseBatchFile();
        EXPECT_EQ(f.handle, -1);

        // The disk pass left the offset at the end of the text; without this the memory pass would
        // start there and find no lines.
        f.offset = 0;
        ASSERT_EQ(LoadBatchImage(), 0) << c.label;
        EXPECT_EQ(f.handle, InMemoryHandle);
        Cut memory = ReadAll(InMemoryHandle);
        EXPECT_EQ(memory.lines, c.lines) << c.label << " (memory)";
        EXPECT_EQ(memory.endOffset, static_cast<int32_t>(c.stopsAt)) << c.label << " (memory)";
        f = BatchFrame{};
    }
}

// LoadBatchImage has to recognise the packed form by itself, as the test gives it only the file's
// name. The "\r\r\n" checks that an empty line survives the expansion.
TEST_F(BatchLineReading, CompressedFileReadsAsItsText) {
    const std::string text = "echo one\r\necho two\r\r\nlast";
    TempFile file;
    const std::vector<uint8_t> packed = PackBatchText(std::vector<uint8_t>(text.begin(), text.end()));
    file.Write(std::string(packed.begin(), packed.end()));
    BatchFrame& f = Frames.frames[0];
    f.name = file.path;
    ASSERT_EQ(LoadBatchImage(), 0);
    EXPECT_TRUE(f.flags & FrameCompressed);
    EXPECT_EQ(ReadAll(InMemoryHandle).lines, (std::vector<std::string>{"echo one", "echo two", "", "last"}));
}

// The rewritten file keeps the length of its first line, so the offset of 7 after "first\r\n"
// still points at the start of the second. Reading "SECOND" shows that the text came from the file
// and not from something kept from before the close.
TEST_F(BatchLineReading, ReopenedFileGoesOnAtTheOffset) {
    TempFile file;
    file.Write("first\r\nsecond\r\nthird\r\n");
    BatchFrame& f = Frames.frames[0];
    f.name = file.path;
    char buffer[MaxReadLine + 1];
    ASSERT_TRUE(OpenBatchFile());
    ASSERT_GT(ReadBatchLine(f.handle, buffer, MaxReadLine, 1), 0);
    CloseBatchFile();
    // Closed, another program may now write the file; the next line comes from the offset.
    file.Write("first\r\nSECOND\r\nthird\r\n");
    ASSERT_TRUE(OpenBatchFile());
    ASSERT_GT(ReadBatchLine(f.handle, buffer, MaxReadLine, 1), 0);
    EXPECT_STREQ(buffer, "SECOND");
    CloseBatchFile();
}

// A failed open writes its message to standard error and leaves -1 in the frame's offset.
TEST_F(BatchLineReading, MissingFileEndsTheFrame) {
    BatchFrame& f = Frames.frames[0];
    f.name = "C:\\no such dir\\gone.bat";
    std::string err = CaptureStd(STD_ERROR_HANDLE, [&] { EXPECT_FALSE(OpenBatchFile()); });
    EXPECT_NE(err.find("Batch file missing \"C:\\no such dir\\gone.bat\""), std::string::npos) << err;
    EXPECT_EQ(f.offset, -1);
}

using BatchArguments = FrameFixture;

// The steps build on each other. From position 0 they go to 1, 0, 2 and 1, and the count is 3 less
// the position. SHIFT 10 then runs past the last argument, where %0 and %1 are null. The way back
// shows that the position was held there: 1 + 10 - 10 would be 1 and give "one", but "X.BAT" is
// expected.
TEST_F(BatchArguments, ShiftMovesTheArgumentsBothWays) {
    BatchFrame& f = Frames.frames[0];
    f.args = {"X.BAT", "one", "two", "three"};
    struct Step {
        const char* shift; // SHIFT's argument, nullptr for none
        const char* zero;  // %0 afterwards
        const char* first; // %1 afterwards
        int count;         // %# afterwards
    } steps[] = {
        {nullptr, "one", "two", 2}, {"-1", "X.BAT", "one", 3}, {"2", "two", "three", 1}, {"-1", "one", "two", 2},
        {"10", nullptr, nullptr, 0}, {"0", nullptr, nullptr, 0}, {"-10", "X.BAT", "one", 3},
    };
    for (const Step& s : steps) {
        // Arrays rather than literals, because argv takes pointers to writable text.
        char name[] = "SHIFT";
        char arg[8] = {};
        char* argv[] = {name, arg, nullptr};
        if (s.shift != nullptr) std::snprintf(arg, sizeof arg, "%s", s.shift);
        EXPECT_EQ(CmdShift(s.shift != nullptr ? 2 : 1, argv), 0);
        const char* zero = BatchArgument(0);
        const char* first = BatchArgument(1);
        EXPECT_STREQ(zero, s.zero) << "after SHIFT " << (s.shift ? s.shift : "");
        EXPECT_STREQ(first, s.first) << "after SHIFT " << (s.shift ? s.shift : "");
        EXPECT_EQ(BatchArgumentCount(), s.count) << "after SHIFT " << (s.shift ? s.shift : "");
    }
    // Negative numbers count from the shift position, never before argument 0.
    f.shift = 1;
    // With the position at 1, -1 reaches argument 0, while -5 would reach -4 and is held at 0.
    EXPECT_STREQ(FrameArgument(f, -1), "X.BAT");
    EXPECT_STREQ(FrameArgument(f, -5), "X.BAT");
}

// The frame stack goes out into two flat buffers, one for values and one for text, and is read
// back as a child process would do it. The file handle, the image and the saved directory belong
// to the parent and must not come across.
TEST_F(BatchArguments, PipeChildRebuildsTheCurrentFrame) {
    Batch.current = 1;
    Frames.frames[0].name = "C:\\OUTER.BAT";
    BatchFrame& f = Frames.frames[1];
    f = BatchFrame{};
    f.name = "C:\\INNER.BTM";
    f.args = {"INNER", "a b", "c"};
    f.handle = 7;
    f.offset = 321;
    f.line = 12;
    f.shift = 1;
    f.echo = 1;
    ASSERT_TRUE(f.image.Allocate(100));
    f.savedDir = "C:\\";
    uint8_t frames[HandoverFramesSize];
    char strings[HandoverTextSize];
    ASSERT_NE(ExportFramesHook, nullptr);
    ExportFramesHook(frames, strings, sizeof strings);

    // Both frames are wiped so that whatever is found afterwards can only have come from the
    // buffers.
    Frames.frames[0] = BatchFrame{};
    Frames.frames[1] = BatchFrame{};
    ASSERT_NE(AdoptInheritedFrames, nullptr);
    AdoptInheritedFrames(frames, strings);
    const BatchFrame& child = Frames.frames[1];
    EXPECT_EQ(child.name, "C:\\INNER.BTM");
    EXPECT_EQ(child.args, (std::vector<std::string>{"INNER", "a b", "c"}));
    EXPECT_EQ(child.handle, -1);
    EXPECT_EQ(child.offset, 321);
    EXPECT_EQ(child.line, 12);
    EXPECT_EQ(child.shift, 1);
    EXPECT_EQ(child.echo, 1);
    EXPECT_FALSE(child.image);
    EXPECT_TRUE(child.savedDir.empty());
    // The position of 1 came across too, so %1 is the third entry of the list, "c".
    EXPECT_STREQ(BatchArgument(1), "c");
    // TearDown clears only frame 0, so the second frame is cleared here.
    Frames.frames[1] = BatchFrame{};
}

using BatchErrorHandlers = FrameFixture;

// Run the lines of `text` as the frame's file with standard output and error captured.
std::pair<std::string, std::string> RunFrame(const std::string& text, const char* onError, const char* onErrorMsg) {
    TempFile file;
    file.Write(text);
    BatchFrame& f = Frames.frames[0];
    f = BatchFrame{};
    f.name = file.path;
    f.onError = onError;
    f.onErrorMsg = onErrorMsg;
    std::string err;
    // The captures are nested: the inner one takes standard error while the outer one collects
    // standard output from the same run of the loop.
    const std::string out = CaptureStd(STD_OUTPUT_HANDLE, [&] { err = CaptureStd(STD_ERROR_HANDLE, [] { RunBatchLoop(); }); });
    f = BatchFrame{};
    return {out, err};
}

// ENDLOCAL without a SETLOCAL is the failing command. In all three runs the loop must go on to the
// second line and print "two", whichever handler ran before it.
TEST_F(BatchErrorHandlers, OnErrorRunsInsteadOfTheMessage) {
    const std::string lines = "endlocal\r\necho two\r\n";
    auto [out, err] = RunFrame(lines, "echo handled", "");
    EXPECT_EQ(out, "handled\r\ntwo\r\n");
    EXPECT_EQ(err, "");
    // ON ERRORMSG lets the message out first; it carries the file's position.
    std::tie(out, err) = RunFrame(lines, "", "echo handled");
    EXPECT_EQ(out, "handled\r\ntwo\r\n");
    EXPECT_NE(err.find(" [1]  Missing SETLOCAL"), std::string::npos) << err;
    // A handler that fails itself is not run again for its own error.
    std::tie(out, err) = RunFrame(lines, "endlocal", "");
    EXPECT_EQ(out, "two\r\n");
}

// A REXX library stand-in: records what the frame passes and what it can see meanwhile.
struct RexxCall {
    long argc = -1;
    std::string argument, name, environment;
    long callType = -1;
    bool inStore = true;
    bool rexxFlag = false;
    long returnValue = 0;
    short returnCode = 0;
};
RexxCall LastRexxCall;

// Called through an untyped pointer, so the compiler cannot check the match: the parameters and
// the __stdcall convention must stay those of RexxStart.
long __stdcall FakeRexxStart(long argc, RexxString* argv, const char* name, RexxString* inStore, const char* env,
                             long callType, RexxExitEntry*, short* rc, RexxString*) {
    LastRexxCall.argc = argc;
    // The argument is copied by its length, not up to a terminating zero.
    LastRexxCall.argument = argc > 0 ? std::string(argv[0].text, argv[0].length) : "";
    LastRexxCall.name = name;
    LastRexxCall.environment = env;
    LastRexxCall.callType = callType;
    LastRexxCall.inStore = inStore != nullptr;
    // Looked up during the call, since the frame has ended by the time StartBatch returns.
    LastRexxCall.rexxFlag = CurrentFrame() != nullptr && (CurrentFrame()->flags & FrameRexx);
    *rc = LastRexxCall.returnCode;
    return LastRexxCall.returnValue;
}

using RexxFrames = FrameFixture;

// A return value other than 0 wins over the program's return code: 0 with 7 gives 7, but 40 with 3
// gives 40. The argument text travels through RexxIface.argument, not argv, and empty text must
// arrive as no argument at all.
TEST_F(RexxFrames, RunThroughTheInterpreter) {
    void* savedStart = Rexx.start;
    Rexx.start = reinterpret_cast<void*>(&FakeRexxStart);
    Batch.current = -1;
    char name[] = "C:\\PROG.REX";
    char* argv[] = {name, nullptr};
    struct Case {
        const char* argument;
        long returnValue;
        short returnCode;
        int result;
    } cases[] = {{"one two", 0, 7, 7}, {"", 0, 0, 0}, {"x", 40, 3, 40}};
    for (const Case& c : cases) {
        LastRexxCall = RexxCall{};
        LastRexxCall.returnValue = c.returnValue;
        LastRexxCall.returnCode = c.returnCode;
        std::snprintf(RexxIface.argument, sizeof RexxIface.argument, "%s", c.argument);
        Batch.callMode = 0x200;
        EXPECT_EQ(StartBatch(1, argv), c.result) << c.argument;
        EXPECT_EQ(Shell.LastExitCode, c.result);
        EXPECT_EQ(LastRexxCall.argc, *c.argument ? 1 : 0);
        EXPECT_EQ(LastRexxCall.argument, c.argument);
        EXPECT_EQ(LastRexxCall.name, "C:\\PROG.REX");
        EXPECT_EQ(LastRexxCall.environment, "CMD");
        EXPECT_EQ(LastRexxCall.callType, 0); // a command
        EXPECT_FALSE(LastRexxCall.inStore);
        EXPECT_TRUE(LastRexxCall.rexxFlag);
        EXPECT_EQ(Batch.current, -1); // the frame has ended
        EXPECT_EQ(Batch.callMode, 0);
    }
    // The fixture does not save this pointer, so the test puts it back itself.
    Rexx.start = savedStart;
}

struct RequestCase {
    const char* text;
    bool inkey;
    bool ok;
    uint32_t switches;
    const char* mask;
    const char* prompt;
    const char* variable;
};

// Switches may stand apart or share one slash, as in "/CX", and their case does not matter. Spaces
// before the prompt are dropped, those between it and the percent sign are kept. A request without
// a variable name is refused.
TEST(InputRequests, SwitchesPromptAndVariable) {
    LoadDefaults(Config);
    const RequestCase cases[] = {
        {" /K\"yn\" Sure? %k", true, true, InkeyMask, "\"yn\"", "Sure? ", "k"},
        {" /c/p/w5 %x", true, true, InputClear | InputPassword | InputWait, "", "", "x"},
        {" /CX /D Digit: %d", true, true, InputClear | InputNoNewline | InputDigits, "", "Digit: ", "d"},
        {" /L12 /E text  %v", false, true, InputLength | InputEdit, "", "text  ", "v"},
        {" /n/x %v", false, true, InputNoColour | InputNoNewline, "", "", "v"},
        {" /e %k", true, false, 0, "", "", ""},  // E is not an INKEY switch
        {" /k %v", false, false, 0, "", "", ""}, // nor K one of INPUT
        {" /z %k", true, false, 0, "", "", ""},
        {" text only", true, false, 0, "", "", ""},
        {" %", false, false, 0, "", "", ""},
    };
    for (const RequestCase& c : cases) {
        // A new request for each case, so no switch or text carries over from the one before.
        InputRequest r;
        EXPECT_EQ(ParseInputRequest(c.text, c.inkey, r), c.ok) << c.text;
        // The fields of a refused request are left unchecked; their table entries are only
        // fillers.
        if (!c.ok) continue;
        EXPECT_EQ(r.switches, c.switches) << c.text;
        EXPECT_EQ(r.mask, c.mask) << c.text;
        EXPECT_EQ(r.prompt, c.prompt) << c.text;
        EXPECT_EQ(r.variable, c.variable) << c.text;
    }
    InputRequest r;
    ASSERT_TRUE(ParseInputRequest(" /w12/l3 %v", false, r));
    EXPECT_EQ(r.waitSeconds, 12u);
    EXPECT_EQ(r.maxLength, 3u);
}

// An extended key is written as "@" and its code less 256: 284 gives 28, 315 gives 59 and 328
// gives 72. A plain character stands for itself.
TEST(InputRequests, KeyValues) {
    EXPECT_EQ(InkeyValue('y'), "y");
    EXPECT_EQ(InkeyValue(13), "@28");  // Enter becomes the extended code 284
    EXPECT_EQ(InkeyValue(315), "@59"); // F1
    EXPECT_EQ(InkeyValue(328), "@72"); // Up
}

} // namespace
