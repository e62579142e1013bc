// ATTRIB end to end: the listing, "+" and "-" letters and which file arguments they apply
// to, directories with /D, subdirectories with /S, and the errors.
#include <gtest/gtest.h>

#include <string>

#include "file_tree.h"

namespace {

constexpr DWORD Ro = FILE_ATTRIBUTE_READONLY, Hid = FILE_ATTRIBUTE_HIDDEN, Sys = FILE_ATTRIBUTE_SYSTEM,
                Arc = FILE_ATTRIBUTE_ARCHIVE;

DWORD Shown(const std::string& path) { return AttributesOf(path) & 0x37; }
// Wine reports the archive bit on every file and cannot clear it, so the letters that a
// file keeps are checked without it.
DWORD Kept(const std::string& path) { return AttributesOf(path) & (Ro | Hid | Sys); }

TEST(AttribCommand, ListsEveryFileOfTheDirectory) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"a.txt", "h.txt", "sub\\"});
    SetFileAttributesA((dir + "\\a.txt").c_str(), Ro | Arc);
    SetFileAttributesA((dir + "\\h.txt").c_str(), Hid | Sys | Arc);
    RunResult r = RunIn(dir, "/C attrib");
    // Hidden and system files are listed; directories only with /D.
    const std::string a = "R__A_  " + dir + "\\a.txt\r\n", h = "_HSA_  " + dir + "\\h.txt\r\n";
    EXPECT_TRUE(r.out == a + h || r.out == h + a) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
    r = RunIn(dir, "/C attrib /d sub");
    EXPECT_EQ(r.out, "____D  " + dir + "\\sub\r\n");
    r = RunIn(dir, "/C attrib /q +a a.txt");
    EXPECT_EQ(r.out, "");
}

TEST(AttribCommand, LettersApplyToTheFilesAroundThem) {
    struct Case {
        const char* args;
        DWORD a, b; // read-only, hidden and system afterwards
    } cases[] = {
        {"+r a.txt b.txt", Ro, Ro},          // before both: both
        {"a.txt +s", Sys, 0},                // after the last file: that file
        {"a.txt +r b.txt", 0, Ro},           // between two files: the second only
        {"+h a.txt -r b.txt", Hid, Hid},     // the changes add up
        {"+rhs -a *.txt", Ro | Hid | Sys, Ro | Hid | Sys},
        {"+r -r a.txt", 0, 0},               // "-" takes a "+" back
        {"--r ++h a.txt", Hid, 0},           // repeated signs are ignored
    };
    for (const auto& c : cases) {
        const std::string dir = ScratchDir();
        MakeTree(dir, {"a.txt", "b.txt"});
        RunResult r = RunIn(dir, std::string("/C attrib /q ") + c.args);
        EXPECT_EQ(r.err, "") << c.args;
        EXPECT_EQ(Kept(dir + "\\a.txt"), c.a) << c.args;
        EXPECT_EQ(Kept(dir + "\\b.txt"), c.b) << c.args;
    }
}

TEST(AttribCommand, ShowsTheChange) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"a.txt"});
    SetFileAttributesA((dir + "\\a.txt").c_str(), Arc);
    RunResult r = RunIn(dir, "/C attrib a.txt +r -a");
    EXPECT_EQ(r.out, "___A_ -> R____  " + dir + "\\a.txt\r\n");
    EXPECT_EQ(Kept(dir + "\\a.txt"), Ro);
    // A change to what a file already has writes nothing but still shows the arrow.
    SetFileAttributesA((dir + "\\a.txt").c_str(), Ro | Arc);
    r = RunIn(dir, "/C attrib +r a.txt");
    EXPECT_EQ(r.out, "R__A_ -> R__A_  " + dir + "\\a.txt\r\n");
}

TEST(AttribCommand, DirectoriesAndSubdirectories) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"sub\\", "sub\\in.txt", "sub\\deeper\\", "sub\\deeper\\in.txt", "top.txt"});
    // Without /D a directory argument means its files.
    RunResult r = RunIn(dir, "/C attrib /q +r sub");
    EXPECT_EQ(Shown(dir + "\\sub\\in.txt") & Ro, Ro);
    EXPECT_EQ(Shown(dir + "\\sub") & Ro, 0u);
    // With /D it means the directory itself; the directory bit stays.
    r = RunIn(dir, "/C attrib /q /d +h sub\\");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Shown(dir + "\\sub"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | Hid));
    EXPECT_EQ(Shown(dir + "\\sub\\in.txt") & Hid, 0u);
    // /S walks the subdirectories, hidden ones included.
    r = RunIn(dir, "/C attrib /s -r in.txt");
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(dir + "\\sub\\in.txt\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(dir + "\\sub\\deeper\\in.txt\r\n"), std::string::npos) << r.out;
    EXPECT_EQ(Shown(dir + "\\sub\\in.txt") & Ro, 0u);
}

TEST(AttribCommand, Errors) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"a.txt"});
    SetFileAttributesA((dir + "\\a.txt").c_str(), Arc);
    struct Case {
        const char* args;
        const char* err; // the end of the error output
    } cases[] = {
        {"/C attrib +x a.txt", "Usage : ATTRIB [/A:-rhsda /DPQS] [+|-AHRS] [d:][path]name...\r\n"},
        {"/C attrib /k a.txt", "Usage : ATTRIB [/A:-rhsda /DPQS] [+|-AHRS] [d:][path]name...\r\n"},
        {"/C attrib +r none.txt", "\"%D\\none.txt\"\r\n"},
    };
    for (const auto& c : cases) {
        RunResult r = RunIn(dir, c.args);
        std::string err = c.err;
        if (size_t at = err.find("%D"); at != std::string::npos) err.replace(at, 2, dir);
        EXPECT_TRUE(r.err.size() >= err.size() && r.err.compare(r.err.size() - err.size(), std::string::npos, err) == 0)
            << c.args << "\n" << r.err;
        EXPECT_EQ(r.exitCode, 2) << c.args;
    }
    // A letter error stops the command before any file changes.
    EXPECT_EQ(Kept(dir + "\\a.txt"), 0u);
    RunResult r = RunIn(dir, "/C attrib +r a.txt none.txt");
    EXPECT_EQ(Kept(dir + "\\a.txt"), Ro);
    EXPECT_EQ(r.exitCode, 2);
}

} // namespace
