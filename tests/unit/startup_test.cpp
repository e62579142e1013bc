/*
 * Checks the helpers that take a command line apart. SplitArguments fills the caller's array with
 * pointers into the line itself, FirstArgumentWord copies the first word to a buffer of given
 * size, and FileNamePart skips the drive and directories of a path.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/core/startup.h"

namespace {

TEST(StartupTest, SplitArgumentsPointsIntoTheTail) {
    // Blanks, tabs and commas separate arguments, but not inside quotes, and a quote left open
    // runs to the end.
    struct Case {
        const char* tail;
        std::vector<std::string> starts; // each argument runs to the end of the line
    } cases[] = {
        {"/C echo hi", {"/C echo hi", "echo hi", "hi"}},
        {"a,b\t c", {"a,b\t c", "b\t c", "c"}},
        {"\"x y\" z", {"\"x y\" z", "z"}},
        {"\"open", {"\"open"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // The pointers in argv lead into this copy, so it has to outlive them.
        std::string buf = c.tail;
        char* argv[16] = {};
        int n = SplitArguments(buf.data(), argv);
        ASSERT_EQ(n, static_cast<int>(c.starts.size())) << c.tail;
        for (int i = 0; i < n; ++i) EXPECT_EQ(std::string(argv[i]), c.starts[i]) << c.tail;
    }
}

TEST(StartupTest, SplitArgumentsKeepsAtMostTheRoomGiven) {
    std::string buf;
    for (int i = 0; i < 600; ++i) buf += "x ";
    // The array's size is the limit: 600 words are offered, and the count stops at the room there
    // is.
    std::vector<char*> argv(MaxShellArguments);
    EXPECT_EQ(SplitArguments(buf.data(), argv), MaxShellArguments);
}

TEST(StartupTest, FileNameAndFirstWord) {
    EXPECT_STREQ(FileNamePart("C:\\TOOLS\\KIV.EXE"), "KIV.EXE");
    EXPECT_STREQ(FileNamePart("c:kiv.exe"), "kiv.exe");
    EXPECT_STREQ(FileNamePart("a/b"), "b");
    EXPECT_STREQ(FileNamePart("plain"), "plain");
    // Room for seven characters and the NUL.
    char word[8];
    FirstArgumentWord("@x.ini /C dir", word, sizeof word);
    EXPECT_STREQ(word, "@x.ini");
    FirstArgumentWord("\"a b\" c", word, sizeof word);
    EXPECT_STREQ(word, "\"a b\"");
    FirstArgumentWord("abcdefghijkl", word, sizeof word); // cut to the room given
    EXPECT_STREQ(word, "abcdefg");
}

} // namespace
