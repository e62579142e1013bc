// REN and RENAME end to end: target patterns, a directory as the new name, directories
// themselves, prompts, /N, the errors, and the descriptions that follow the files (and
// vanish with the files DEL removes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_tree.h"

namespace {

using Names = std::vector<std::string>;

TEST(RenCommand, TargetPatterns) {
    struct Case {
        const char* args;
        Names after;
        const char* total;
    } cases[] = {
        {"*.txt *.bak", {"a.bak", "b.bak", "c.log"}, "     2 files renamed\r\n"},
        {"a.txt new.txt", {"b.txt", "c.log", "new.txt"}, "     1 file renamed\r\n"},
        {"c.log ?x.*", {"a.txt", "b.txt", "cx.log"}, "     1 file renamed\r\n"},
        {"*.txt *.", {"a", "b", "c.log"}, "     2 files renamed\r\n"},
        {"a.txt c.log b.txt *.old", {"a.old", "b.old", "c.old"}, "     3 files renamed\r\n"},
        {"/n *.txt *.bak", {"a.txt", "b.txt", "c.log"}, "     0 files renamed\r\n"},
    };
    for (const auto& c : cases) {
        const std::string dir = ScratchDir();
        MakeTree(dir, {"a.txt", "b.txt", "c.log"});
        RunResult r = RunIn(dir, std::string("/C ren ") + c.args);
        EXPECT_EQ(TreeOf(dir), c.after) << c.args;
        EXPECT_EQ(r.err, "") << c.args;
        const std::string total = c.total;
        EXPECT_TRUE(r.out.size() >= total.size() && r.out.substr(r.out.size() - total.size()) == total) << c.args << "\n" << r.out;
    }
    // Each line shows both full names.
    const std::string dir = ScratchDir();
    MakeTree(dir, {"a.txt"});
    RunResult r = RunIn(dir, "/C rename a.txt b.txt");
    EXPECT_EQ(r.out, dir + "\\a.txt -> " + dir + "\\b.txt\r\n     1 file renamed\r\n");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(RenCommand, DirectoriesAsTargetsAndAsSources) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"a.txt", "b.txt", "sub\\", "old\\", "old\\in.txt"});
    // A file renamed to a directory's name moves into it.
    RunResult r = RunIn(dir, "/C ren a.txt sub");
    EXPECT_EQ(r.out, dir + "\\a.txt -> " + dir + "\\sub\\a.txt\r\n     1 file renamed\r\n");
    // A directory is renamed itself when the new name has no wildcard.
    r = RunIn(dir, "/C ren /q old new");
    EXPECT_EQ(r.out, "");
    // With a wildcard only /S lets directories in.
    r = RunIn(dir, "/C ren /q n* *.d");
    EXPECT_EQ(TreeOf(dir), (Names{"b.txt", "new\\", "new\\in.txt", "sub\\", "sub\\a.txt"}));
    r = RunIn(dir, "/C ren /q /s n* *.d");
    EXPECT_EQ(TreeOf(dir), (Names{"b.txt", "new.d\\", "new.d\\in.txt", "sub\\", "sub\\a.txt"}));
}

TEST(RenCommand, Prompts) {
    struct Case {
        const char* input;
        size_t renamed;
        size_t asked;
    } cases[] = {
        {"yn", 1, 2},
        {"r", 2, 1},     // R renames this one and the rest without asking
        {"\x1b", 0, 1},  // Esc ends the argument
    };
    for (const auto& c : cases) {
        const std::string dir = ScratchDir();
        MakeTree(dir, {"a.txt", "b.txt"});
        RunResult r = RunIn(dir, "/C ren /p /q *.txt *.bak", c.input);
        size_t asked = 0;
        for (size_t at = r.out.find(".bak (Y/N/R)? "); at != std::string::npos; at = r.out.find(".bak (Y/N/R)? ", at + 1)) ++asked;
        EXPECT_EQ(asked, c.asked) << c.input << "\n" << r.out;
        size_t renamed = 0;
        for (const std::string& n : TreeOf(dir)) renamed += n.size() > 4 && n.substr(n.size() - 4) == ".bak";
        EXPECT_EQ(renamed, c.renamed) << c.input;
        // /P brings the total back although /Q was given.
        EXPECT_NE(r.out.find(" renamed\r\n"), std::string::npos) << r.out;
    }
}

TEST(RenCommand, Errors) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"a.txt", "b.txt", "hid.txt"});
    SetFileAttributesA((dir + "\\hid.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    struct Case {
        const char* args;
        const char* err; // the end of the error output
    } cases[] = {
        {"/C ren a.txt", "Usage : REN [/A:-rhsda /NPQST] [d:][path]name... [d:][path]name\r\n"},
        {"/C ren /k a.txt c.txt", "Usage : REN [/A:-rhsda /NPQST] [d:][path]name... [d:][path]name\r\n"},
        {"/C ren none.txt c.txt", "\"none.txt\"\r\n"},
        {"/C ren a.txt b.txt", "\"" "%D\\a.txt\"\r\n"},          // the new name exists
        {"/C ren a.txt nodir\\c.txt", "\"%D\\nodir\\c.txt\"\r\n"}, // path not found: the new name
        {"/C ren hid.txt c.txt", "\"hid.txt\"\r\n"},               // hidden files need /A:
    };
    for (const auto& c : cases) {
        RunResult r = RunIn(dir, c.args);
        std::string err = c.err;
        if (size_t at = err.find("%D"); at != std::string::npos) err.replace(at, 2, dir);
        EXPECT_TRUE(r.err.size() >= err.size() && r.err.compare(r.err.size() - err.size(), std::string::npos, err) == 0)
            << c.args << "\n" << r.err;
        EXPECT_EQ(r.exitCode, 2) << c.args;
    }
    EXPECT_EQ(TreeOf(dir), (Names{"a.txt", "b.txt", "hid.txt"}));
    RunResult r = RunIn(dir, "/C ren /a:h hid.txt c.txt");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(TreeOf(dir), (Names{"a.txt", "b.txt", "c.txt"}));
}

TEST(Descriptions, FollowRenamedFilesAndVanishWithDeletedOnes) {
    const std::string dir = ScratchDir();
    MakeTree(dir, {"a.txt", "b.txt", "sub\\"});
    WriteFileBytes(dir + "\\DESCRIPT.ION", "a.txt first\r\nb.txt second\r\nsub the place\r\n");
    RunResult r = RunIn(dir, "/C ren /q a.txt z.txt");
    EXPECT_EQ(ReadFileBytes(dir + "\\DESCRIPT.ION"), "b.txt second\r\nsub the place\r\nz.txt first\r\n");
    // Into another directory: the entry moves to that directory's file.
    r = RunIn(dir, "/C ren /q b.txt sub");
    EXPECT_EQ(ReadFileBytes(dir + "\\DESCRIPT.ION"), "sub the place\r\nz.txt first\r\n");
    EXPECT_EQ(ReadFileBytes(dir + "\\sub\\DESCRIPT.ION"), "b.txt second\r\n");
    // /N changes nothing.
    r = RunIn(dir, "/C ren /n /q z.txt y.txt");
    EXPECT_EQ(ReadFileBytes(dir + "\\DESCRIPT.ION"), "sub the place\r\nz.txt first\r\n");
    // Deleting the last described file of a directory deletes its description file; a
    // directory removed with /X loses its entry in its parent's file.
    r = RunIn(dir, "/C del /q /y z.txt");
    EXPECT_EQ(ReadFileBytes(dir + "\\DESCRIPT.ION"), "sub the place\r\n");
    r = RunIn(dir, "/C del /q /y /s /x sub");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(TreeOf(dir), Names{});
}

} // namespace
