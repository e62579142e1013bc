// The command line a pipe's right side starts with, and handing the rest back from a child
// shell through its hand-over view.
#include "shell/core/pipes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "shell/core/handover.h"
#include "shell/core/shell_state.h"

namespace {

// The parts are joined by one blank each, and an empty part brings no blank with it, so the second
// row has none at its end. Only a program path that contains a blank is put in quotes; the tail is
// passed on as it stands, with its "&".
TEST(PipeCommand, ProgramSwitchesAndTail) {
    struct Case {
        const char* program;
        const char* switches;
        const char* tail;
        const char* line;
    } cases[] = {
        {"C:\\BIN\\SORT.EXE", "", "/r", "C:\\BIN\\SORT.EXE /r"},
        {"C:\\BIN\\SORT.EXE", "", "", "C:\\BIN\\SORT.EXE"},
        {"C:\\KIV\\KIV.EXE", "/c", "sort & echo x", "C:\\KIV\\KIV.EXE /c sort & echo x"},
        {"C:\\Program Files\\KIV.EXE", "/c", "echo y", "\"C:\\Program Files\\KIV.EXE\" /c echo y"},
    };
    for (const Case& c : cases) {
        char out[PipeCommandMax];
        ASSERT_TRUE(BuildPipeCommand(c.program, c.switches, c.tail, out)) << c.line;
        EXPECT_STREQ(out, c.line);
    }
}

TEST(PipeCommand, TooLongIsRefusedNotCut) {
    char out[PipeCommandMax];
    // "P /c " takes five characters and the terminator one, so this tail fills the buffer to its
    // last byte. One more character must make the call fail.
    const std::string fits(PipeCommandMax - 1 - std::strlen("P /c "), 'x');
    EXPECT_TRUE(BuildPipeCommand("P", "/c", fits.c_str(), out));
    EXPECT_EQ(std::strlen(out), PipeCommandMax - 1);
    const std::string tooLong = fits + "x";
    EXPECT_FALSE(BuildPipeCommand("P", "/c", tooLong.c_str(), out));
}

// The block is mapped twice, as it would be in two processes. HandBackRest gives up the view held
// in Shell, and the test reads what was written through its own view, which stays valid.
TEST(HandBack, RestGoesIntoTheBlockAndTheViewIsGivenUp) {
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, HandoverSize, nullptr);
    ASSERT_NE(mapping, nullptr);
    auto* parent = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, HandoverSize));
    ASSERT_NE(parent, nullptr);
    // A new mapping is all zeros, which would hide how far the clearing goes. With the fill, a
    // cleared byte can be told from an untouched one at the border of the hand-back area.
    std::memset(parent + HandoverTextOffset, 'z', HandoverTextSize);
    Shell.HandoverView = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, HandoverSize);
    ASSERT_NE(Shell.HandoverView, nullptr);

    char rest[64] = " echo x";
    HandBackRest(rest);
    EXPECT_STREQ(rest, "");
    EXPECT_EQ(Shell.HandoverView, nullptr);
    EXPECT_STREQ(parent + HandoverTextOffset, " echo x");
    // The whole hand-back area is cleared first, nothing more.
    EXPECT_EQ(parent[HandoverTextOffset + HandBackSize - 1], '\0');
    EXPECT_EQ(parent[HandoverTextOffset + HandBackSize], 'z');

    // Without a view nothing happens.
    char again[8] = "keep";
    // Relies on the call above having set the view to null. The text must stay, because there is
    // nowhere to hand it over to.
    HandBackRest(again);
    EXPECT_STREQ(again, "keep");
    UnmapViewOfFile(parent);
    CloseHandle(mapping);
}

} // namespace
