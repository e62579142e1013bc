// GLOBAL and EXCEPT end to end: the walk's order, headers, questions, failures, hidden
// directories and the way back; files hidden around a command and shown again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_tree.h"
#include "shell_lines.h"

namespace {

using Lines = std::vector<std::string>;

Lines SplitLines(const std::string& out) {
    Lines lines;
    for (size_t pos = 0; pos < out.size();) {
        size_t end = out.find("\r\n", pos);
        if (end == std::string::npos) end = out.size();
        lines.push_back(out.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// A tree with one level of two subdirectories: the system may list them in either order.
bool SameWalk(const Lines& got, const Lines& topFirst, const Lines& other) { return got == topFirst || got == other; }

TEST(GlobalCommand, QuietRunsInEveryDirectoryTopFirst) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"a\\", "b\\"});
    // The variable is expanded anew in each directory.
    RunResult r = RunIn(dir, "/C global /q echo %_cwd");
    EXPECT_TRUE(SameWalk(SplitLines(r.out), {dir, dir + "\\a", dir + "\\b"}, {dir, dir + "\\b", dir + "\\a"})) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
    // Without /Q each run has its header; the rest of the line runs once, afterwards.
    r = RunIn(dir, "/C global echo x & echo done");
    const Lines withA = {"", "GLOBAL: " + dir, "x", "", "GLOBAL: " + dir + "\\a", "x", "", "GLOBAL: " + dir + "\\b", "x", "done"};
    Lines withB = withA;
    std::swap(withB[4], withB[7]);
    EXPECT_TRUE(SameWalk(SplitLines(r.out), withA, withB)) << r.out;
}

TEST(GlobalCommand, DepthFirstAndBackWhereItStarted) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"a\\", "a\\deep\\"});
    const std::string batch = dir + "\\walk.bat";
    WriteFileBytes(batch, "@echo off\r\nglobal /q echo %_cwd\r\ncd\r\n");
    RunResult r = RunIn(dir, "/C " + batch);
    EXPECT_EQ(SplitLines(r.out), (Lines{dir, dir + "\\a", dir + "\\a\\deep", dir})) << r.out;
    // The command may change the directory; the walk goes on from its own path.
    r = RunIn(dir, "/C global /q cd \\ & cd");
    EXPECT_EQ(SplitLines(r.out), (Lines{dir})) << r.out;
}

TEST(GlobalCommand, FailuresEndTheWalkUnlessIgnored) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"a\\", "a\\only.txt"});
    // TYPE fails where there is no only.txt: at the top, at once.
    RunResult r = RunIn(dir, "/C global /q type only.txt");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.find(dir + "\\a\\"), std::string::npos) << r.err;
    r = RunIn(dir, "/C global /q /i type only.txt");
    EXPECT_EQ(r.out, "a\\only.txt");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(GlobalCommand, HiddenDirectoriesOnlyWithH) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"h\\", "h\\below\\"});
    SetFileAttributesA((dir + "\\h").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    RunResult r = RunIn(dir, "/C global /q echo %_cwd");
    EXPECT_EQ(SplitLines(r.out), (Lines{dir})) << r.out;
    r = RunIn(dir, "/C global /q /h echo %_cwd");
    EXPECT_EQ(SplitLines(r.out), (Lines{dir, dir + "\\h", dir + "\\h\\below"})) << r.out;
}

TEST(GlobalCommand, StaysOutOfLinkedDirectories) {
    const std::string outside = ScratchDir();
    MakeTree(outside, {"seen.txt"});
    const std::string dir = ScratchDir();
    MakeTree(dir, {"real\\"});
    if (!CreateSymbolicLinkA((dir + "\\link").c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
        GTEST_SKIP() << "no directory links here (error " << GetLastError() << ")";
    }
    // Wine reports success but makes no link that leads anywhere.
    if (AttributesOf(dir + "\\link\\seen.txt") == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the link leads nowhere";
    RunResult r = RunIn(dir, "/C global /q /h echo %_cwd");
    EXPECT_EQ(SplitLines(r.out), (Lines{dir, dir + "\\real"})) << r.out;
}

TEST(GlobalCommand, Questions) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"a\\", "a\\a1\\", "a\\a1\\a2\\"});
    struct Case {
        const char* input;
        Lines runs; // where the command ran
        size_t asked;
    } cases[] = {
        {"nnnn", {}, 4},                      // N still visits and asks below
        {"nrq", {"\\a", "\\a\\a1", "\\a\\a1\\a2"}, 2}, // R holds for that subtree
        {"ynyy", {"", "\\a\\a1", "\\a\\a1\\a2"}, 4},
        {"n\x1b", {}, 2},                     // Esc ends the whole walk
    };
    for (const auto& c : cases) {
        RunResult r = RunIn(dir, "/C global /p /q echo run %_cwd", c.input);
        Lines runs;
        size_t asked = 0;
        for (const std::string& line : SplitLines(r.out)) {
            if (line.rfind("run ", 0) == 0) runs.push_back(line.substr(4 + dir.size()));
            if (line.find(" (Y/N/R)? ") != std::string::npos) ++asked;
        }
        EXPECT_EQ(runs, c.runs) << c.input << "\n" << r.out;
        EXPECT_EQ(asked, c.asked) << c.input << "\n" << r.out;
        EXPECT_NE(r.out.find("GLOBAL: " + dir + " (Y/N/R)? "), std::string::npos) << r.out;
    }
}

TEST(GlobalCommand, Usage) {
    const std::string dir = ScratchDir();
    for (const char* args : {"/C global", "/C global /q", "/C global /x echo"}) {
        RunResult r = RunIn(dir, args);
        EXPECT_NE(r.err.find("Usage : GLOBAL [/HIPQ] ...\r\n"), std::string::npos) << args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << args;
    }
}

TEST(ExceptCommand, HidesTheListAroundTheCommand) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"keep.bak", "also.bak", "gone.txt", "gone.log", "was.bak"});
    SetFileAttributesA((dir + "\\was.bak").c_str(), FILE_ATTRIBUTE_HIDDEN);
    RunResult r = RunIn(dir, "/C except (*.bak) del /q /y *.*");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(TreeOf(dir), (Lines{"also.bak", "keep.bak", "was.bak"}));
    EXPECT_EQ(AttributesOf(dir + "\\keep.bak") & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(AttributesOf(dir + "\\also.bak") & FILE_ATTRIBUTE_HIDDEN, 0u);
    // A file hidden before EXCEPT ran is left as it was.
    EXPECT_NE(AttributesOf(dir + "\\was.bak") & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(ExceptCommand, ShowsTheFilesAgainHoweverTheCommandEnds) {
    struct Case {
        const char* command;
        int exitCode;
    } cases[] = {
        {"/C except (a.bak %name%) erase /q a.bak b.bak", 2}, // the list's variables are expanded; ERASE finds none
        {"/C except (a.bak) exit 7", 7},
        {"/C except (a.bak b.bak) except (c.bak) exit 3", 3},
    };
    for (const auto& c : cases) {
        const std::string dir = ScratchDir();
        MakeTree(dir, {"a.bak", "b.bak", "c.bak"});
        RunOptions o;
        o.cwd = dir;
        o.extraEnv = "name=b.bak\n";
        RunResult r = RunKiv(c.command, o);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.command << "\n" << r.err;
        for (const char* f : {"a.bak", "b.bak", "c.bak"}) {
            EXPECT_NE(AttributesOf(dir + "\\" + f), INVALID_FILE_ATTRIBUTES) << c.command << " " << f;
            EXPECT_EQ(AttributesOf(dir + "\\" + f) & FILE_ATTRIBUTE_HIDDEN, 0u) << c.command << " " << f;
        }
    }
}

TEST(ExceptCommand, MissingFilesAndUsage) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"a.bak"});
    // A word that matches nothing is reported; the command still runs.
    RunResult r = RunIn(dir, "/C except (none.x a.bak) echo ran");
    EXPECT_EQ(r.out, "ran\r\n");
    EXPECT_NE(r.err.find("\"none.x\""), std::string::npos) << r.err;
    for (const char* args : {"/C except a.bak echo x", "/C except (a.bak)", "/C except (a.bak echo x", "/C except"}) {
        r = RunIn(dir, args);
        EXPECT_EQ(r.err, "Usage : EXCEPT ([d:][path]name...) ...\r\n") << args;
        EXPECT_EQ(r.out, "") << args;
    }
    EXPECT_EQ(AttributesOf(dir + "\\a.bak") & FILE_ATTRIBUTE_HIDDEN, 0u);
}

} // namespace
