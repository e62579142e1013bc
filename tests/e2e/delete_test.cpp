// DEL and ERASE end to end: the question for bare wildcards, read-only, hidden and system
// files, prompts, whole trees with their directories, the totals, and names that must not
// widen into something the user did not name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "file_tree.h"

namespace {

using Names = std::vector<std::string>;

// The bytes freed depend on the drive and on whatever else runs meanwhile.
std::string WithoutFreed(const std::string& out) {
    return std::regex_replace(out, std::regex(" +[0-9,.]+ bytes freed"), "");
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The lines of an output, sorted: the system may list a directory in any order.
Names SortedLines(const std::string& out) {
    Names lines;
    for (size_t pos = 0; pos < out.size();) {
        size_t end = out.find("\r\n", pos);
        if (end == std::string::npos) end = out.size();
        lines.push_back(out.substr(pos, end - pos));
        pos = end + 2;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(DelCommand, BareWildcardsAskOncePerArgument) {
    struct Case {
        const char* args;
        const char* input;
        const char* out;
        Names left;
    } cases[] = {
        {"/C del *.*", "n", "%D\\*.* : Are you sure (Y/N)? N\r\n     0 files deleted\r\n", {"a.txt", "b.log"}},
        {"/C del /q *.*", "y", "%D\\*.* : Are you sure (Y/N)? Y\r\n", {}},
        // A directory argument means all its files, so it is asked about too.
        {"/C del /q sub", "xn", "%D\\sub\\*.* : Are you sure (Y/N)? X\bN\r\n", {"a.txt", "b.log"}},
        {"/C del /y ?.*", "", "Deleting %D\\a.txt\r\nDeleting %D\\b.log\r\n     2 files deleted\r\n", {}},
        {"/C del /t *.txt", "", "     1 file deleted\r\n", {"b.log"}},
        {"/C del /n /y *.*", "", "Deleting %D\\a.txt\r\nDeleting %D\\b.log\r\n     0 files deleted\r\n", {"a.txt", "b.log"}},
    };
    for (const auto& c : cases) {
        const std::string dir = ScratchDir();
        MakeTree(dir, {"a.txt", "b.log", "sub\\", "sub\\a.txt", "sub\\b.log"});
        RunResult r = RunIn(dir, c.args, c.input);
        std::string expected = c.out;
        for (size_t at = expected.find("%D"); at != std::string::npos; at = expected.find("%D", at)) expected.replace(at, 2, dir);
        EXPECT_EQ(SortedLines(WithoutFreed(r.out)), SortedLines(expected)) << c.args << "\n" << r.out;
        EXPECT_EQ(r.err, "") << c.args;
        Names left;
        for (const std::string& n : TreeOf(dir)) {
            if (n == "sub\\" || n.rfind("sub\\", 0) != 0) left.push_back(n);
        }
        Names expectedLeft = c.left;
        expectedLeft.push_back("sub\\");
        std::sort(expectedLeft.begin(), expectedLeft.end());
        EXPECT_EQ(left, expectedLeft) << c.args;
    }
}

TEST(DelCommand, ReadOnlyHiddenAndSystemFilesNeedTheirSwitches) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"ro.txt", "hid.txt", "sys.txt"});
    SetFileAttributesA((dir + "\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA((dir + "\\hid.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA((dir + "\\sys.txt").c_str(), FILE_ATTRIBUTE_SYSTEM);

    RunResult r = RunIn(dir, "/C erase /y *.txt");
    EXPECT_EQ(r.out, "Deleting " + dir + "\\ro.txt\r\n     0 files deleted\r\n");
    EXPECT_NE(r.err.find("\"" + dir + "\\ro.txt\"\r\n"), std::string::npos) << r.err; // access denied
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(TreeOf(dir), (Names{"hid.txt", "ro.txt", "sys.txt"}));
    EXPECT_EQ(AttributesOf(dir + "\\ro.txt") & 0x17, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));

    // /A: makes hidden and system files eligible, and its letters select among them.
    r = RunIn(dir, "/C erase /q /a:h *.txt");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(TreeOf(dir), (Names{"ro.txt", "sys.txt"}));

    for (const char* force : {"/z", "/f"}) {
        MakeTree(dir, {"hid.txt"});
        SetFileAttributesA((dir + "\\hid.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesA((dir + "\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        r = RunIn(dir, std::string("/C erase /y ") + force + " *.txt");
        EXPECT_EQ(r.err, "") << force;
        EXPECT_EQ(r.exitCode, 0) << force;
        EXPECT_EQ(TreeOf(dir), Names{}) << force;
        MakeTree(dir, {"ro.txt", "sys.txt"});
        SetFileAttributesA((dir + "\\sys.txt").c_str(), FILE_ATTRIBUTE_SYSTEM);
    }
}

TEST(DelCommand, PromptsPerFile) {
    struct Case {
        const char* input;
        size_t left;
        size_t prompts;
    } cases[] = {
        {"nyn", 2, 3},
        {"r", 0, 1},    // R deletes this one and the rest without asking
        {"y\x1b", 2, 2}, // Esc ends the directory's file loop
        {"", 3, 3},     // the end of input deletes nothing
    };
    for (const auto& c : cases) {
        const std::string dir = ScratchDir();
        MakeTree(dir, {"a.txt", "b.txt", "c.txt"});
        RunResult r = RunIn(dir, "/C del /p /q *.*", c.input);
        size_t prompts = 0;
        for (size_t at = r.out.find("Delete " + dir + "\\"); at != std::string::npos; at = r.out.find("Delete ", at + 1)) {
            EXPECT_NE(r.out.find(".txt (Y/N/R)? ", at), std::string::npos) << r.out;
            ++prompts;
        }
        EXPECT_EQ(prompts, c.prompts) << c.input << "\n" << r.out;
        EXPECT_EQ(r.out.find("Are you sure"), std::string::npos) << r.out;
        EXPECT_NE(WithoutFreed(r.out).find(" deleted\r\n"), std::string::npos) << r.out; // /P brings the total back
        EXPECT_EQ(TreeOf(dir).size(), c.left) << c.input;
    }
}

TEST(DelCommand, TreesAndTheirDirectories) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"top.txt", "t\\", "t\\one.txt", "t\\a\\", "t\\a\\two.txt", "t\\a\\b\\", "t\\a\\b\\three.txt",
                   "t\\keep\\", "t\\keep\\k.log", "t\\empty\\"});
    // /S without /X keeps the directories; a subdirectory without matches says nothing.
    RunResult r = RunIn(dir, "/C del /s /q t\\*.txt");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(TreeOf(dir), (Names{"t\\", "t\\a\\", "t\\a\\b\\", "t\\empty\\", "t\\keep\\", "t\\keep\\k.log", "top.txt"}));

    // /X removes what the command empties, bottom up; a directory still holding files
    // stays without a message.
    MakeTree(dir, {"t\\a\\b\\three.txt"});
    r = RunIn(dir, "/C del /s /x /y t\\*.txt");
    EXPECT_EQ(WithoutFreed(r.out), "Deleting " + dir + "\\t\\a\\b\\three.txt\r\n     1 file deleted\r\n");
    // Only the first level reports that it found nothing.
    EXPECT_EQ(Count(r.err, "Kivo/NT: "), 1u) << r.err;
    EXPECT_NE(r.err.find("\"" + dir + "\\t\\*.txt\"\r\n"), std::string::npos) << r.err;
    EXPECT_EQ(TreeOf(dir), (Names{"t\\", "t\\keep\\", "t\\keep\\k.log", "top.txt"}));

    // The whole tree, from inside it: the current directory is never removed.
    r = RunIn(dir + "\\t", "/C del /s /x /y /q *.*");
    EXPECT_EQ(Count(r.err, "Kivo/NT: "), 1u) << r.err; // nothing but a directory at the top
    EXPECT_EQ(TreeOf(dir), (Names{"t\\", "top.txt"}));
    MakeTree(dir, {"t\\last.txt"});
    r = RunIn(dir, "/C del /s /x /y /q t");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(TreeOf(dir), (Names{"top.txt"}));
}

TEST(DelCommand, HiddenSubdirectoriesNeedTheirSwitch) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"h\\", "h\\in.txt", "v\\", "v\\in.txt"});
    SetFileAttributesA((dir + "\\h").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    RunResult r = RunIn(dir, "/C del /s /q *.txt");
    EXPECT_EQ(TreeOf(dir), (Names{"h\\", "h\\in.txt", "v\\"}));
    r = RunIn(dir, "/C del /s /z /q *.txt");
    EXPECT_EQ(TreeOf(dir), (Names{"h\\", "v\\"}));
}

TEST(DelCommand, NamesNeverWiden) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"a.txt", "b.txt", "sub\\"});
    const Names all = TreeOf(dir);
    struct Case {
        const char* args;
        const char* err; // part of the error output
    } cases[] = {
        {"/C del /y nosuch\\*.*", "nosuch\\*.*\""},    // a missing directory falls back to nothing
        {"/C del /y nosuch\\", "nosuch\\\""},
        {"/C del /y missing & echo after", "missing\""}, // the text after the command stays its own
        {"/C del /d /y a.txt", "Not a directory"},
        {"/C del /y sub\\nothing.*", "nothing.*\""},
    };
    for (const auto& c : cases) {
        RunResult r = RunIn(dir, c.args);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(TreeOf(dir), all) << c.args;
    }
    RunResult r = RunIn(dir, "/C del /y missing & echo after");
    EXPECT_EQ(WithoutFreed(r.out), "     0 files deleted\r\nafter\r\n");

    // An argument too long for a path is refused rather than cut into a wider pattern.
    r = RunIn(dir, "/C del /y " + std::string(300, 'x') + "*");
    EXPECT_NE(r.err.find("Kivo/NT: "), std::string::npos) << r.err;
    EXPECT_EQ(TreeOf(dir), all);
}

TEST(DelCommand, NeverFollowsALinkedDirectory) {
    const std::string outside = ScratchDir();
    MakeTree(outside, {"precious.txt"});
    const std::string dir = ScratchDir();
    MakeTree(dir, {"own.txt"});
    if (!CreateSymbolicLinkA((dir + "\\link").c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
        GTEST_SKIP() << "no directory links here (error " << GetLastError() << ")";
    }
    // Wine reports success but makes no link that leads anywhere.
    if (AttributesOf(dir + "\\link\\precious.txt") == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the link leads nowhere";
    RunResult r = RunIn(dir, "/C del /s /x /y /z /q *.*");
    EXPECT_EQ(TreeOf(outside), Names{"precious.txt"});
    EXPECT_EQ(AttributesOf(dir + "\\own.txt"), INVALID_FILE_ATTRIBUTES);
}

TEST(DelCommand, UsageAndSwitchErrors) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"a.txt"});
    struct Case {
        const char* args;
        const char* err;
    } cases[] = {
        {"/C del", "Usage : DEL [/A:-rhsda /FNPQSTXYZ] [d:][path]name...\r\n"},
        {"/C erase /k a.txt", "Usage : ERASE [/A:-rhsda /FNPQSTXYZ] [d:][path]name...\r\n"},
    };
    for (const auto& c : cases) {
        RunResult r = RunIn(dir, c.args);
        EXPECT_TRUE(r.err.size() >= std::strlen(c.err) && r.err.compare(r.err.size() - std::strlen(c.err), std::string::npos, c.err) == 0)
            << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
    EXPECT_EQ(TreeOf(dir), Names{"a.txt"});
}

} // namespace
