// FFIND end to end over small scratch trees: names across subdirectories and their order,
// the output switches and the count lines, attribute selection, sorting, several
// file patterns, bad switches, text searches with line numbers, case, every match, byte
// strings and offsets, and nothing found.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/run_kiv.h"

namespace {

// FFIND keeps no exit code, so each run echoes its internal result after the output.
RunResult Ffind(const std::string& dir, const std::string& args) {
    RunOptions o;
    o.cwd = dir;
    return RunKiv("/C ffind " + args + " & echo rc=%_?", o);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// top.txt, a\mid.txt, a\b\low.txt, a\other.c and an empty directory e.
std::string NameTree() {
    const std::string dir = ScratchDir();
    CreateDirectoryA((dir + "\\a").c_str(), nullptr);
    CreateDirectoryA((dir + "\\a\\b").c_str(), nullptr);
    CreateDirectoryA((dir + "\\e").c_str(), nullptr);
    WriteFileBytes(dir + "\\top.txt", "1");
    WriteFileBytes(dir + "\\a\\mid.txt", "22");
    WriteFileBytes(dir + "\\a\\other.c", "c");
    WriteFileBytes(dir + "\\a\\b\\low.txt", "333");
    return dir;
}

TEST(FfindNames, AcrossSubdirectoriesWithCounts) {
    const std::string dir = NameTree();
    const std::string all = dir + "\\top.txt\r\n" + dir + "\\a\\mid.txt\r\n" + dir + "\\a\\b\\low.txt\r\n";
    struct Case {
        const char* args;
        std::string out;
    } cases[] = {
        {"/s *.txt", all + "\r\n     3 files\r\nrc=0\r\n"},
        {"/s/m *.txt", all + "rc=0\r\n"},
        {"/s /b *.txt", all + "rc=0\r\n"},
        {"*.txt", dir + "\\top.txt\r\n\r\n     1 file\r\nrc=0\r\n"},
        // A name without an extension matches any extension; a directory name searches it.
        {"/s low", dir + "\\a\\b\\low.txt\r\n\r\n     1 file\r\nrc=0\r\n"},
        {"/b a", dir + "\\a\\mid.txt\r\n" + dir + "\\a\\other.c\r\nrc=0\r\n"},
        {"/b *.txt *.c", dir + "\\top.txt\r\nrc=0\r\n"},
        {"/s/b *.txt a\\*.c", all + dir + "\\a\\other.c\r\nrc=0\r\n"},
        {"/b /o-n a\\*.*", dir + "\\a\\other.c\r\n" + dir + "\\a\\mid.txt\r\nrc=0\r\n"},
        {"/b a\\*.c;*.txt", dir + "\\a\\mid.txt\r\n" + dir + "\\a\\other.c\r\nrc=0\r\n"},
        {"/s/b /[s2,2] *", dir + "\\a\\mid.txt\r\nrc=0\r\n"},
        // Nothing found: no message, a zero count, result 2.
        {"/s *.none", "\r\n     0 files\r\nrc=2\r\n"},
        {"/b nothing.here", "rc=2\r\n"},
    };
    for (const auto& c : cases) {
        RunResult r = Ffind(dir, c.args);
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.err, "") << c.args;
    }
    std::string upper = dir;
    for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(Ffind(dir, "/s/b/e *.c").out, upper + "\\A\\OTHER.C\r\nrc=0\r\n");
}

TEST(FfindNames, AttributeSelectionAndDirectories) {
    const std::string dir = ScratchDir();
    CreateDirectoryA((dir + "\\sub").c_str(), nullptr);
    WriteFileBytes(dir + "\\seen", "");
    WriteFileBytes(dir + "\\sub\\secret", "");
    SetFileAttributesA((dir + "\\sub\\secret").c_str(), FILE_ATTRIBUTE_HIDDEN);
    struct Case {
        const char* args;
        std::string out;
    } cases[] = {
        {"/s/b *", dir + "\\seen\r\n"},
        // /A lets hidden files and directories in ("." and ".." never count as found).
        {"/s/b/a *", dir + "\\sub\r\n" + dir + "\\seen\r\n" + dir + "\\sub\\secret\r\n"},
        {"/s/b/a:h *", dir + "\\sub\\secret\r\n"},
        {"/s/b/a:d *", dir + "\\sub\r\n"},
        {"/s/a:-d *", dir + "\\seen\r\n" + dir + "\\sub\\secret\r\n\r\n     2 files\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Ffind(dir, c.args).out, c.out + "rc=0\r\n") << c.args;
}

TEST(FfindNames, BadSwitchesAndMissingArguments) {
    const std::string dir = NameTree();
    const std::string usage =
        "Usage : FFIND [/A:-rhsda /O:-acdeginrsu /D[a-z] /BCEKLMNPSV] [/T|X\"text\"] [d:][path]name...\r\n";
    struct Case {
        const char* args;
        const char* rest; // the text reported with the invalid-parameter error, or none
    } cases[] = {
        {"/sq *.txt", "\"q\""},
        {"/t *.txt", "\"\""},
        {"/s", nullptr},
        // A byte string must be nothing but hexadecimal values.
        {"/x\"4g5\" *.txt", "\"4g5\""},
        {"/x\"41 zz\" *.txt", "\"41 zz\""},
        {"/xq *.txt", "\"q\""},
        {"/x\"\" *.txt", "\"\""},
    };
    for (const auto& c : cases) {
        RunResult r = Ffind(dir, c.args);
        EXPECT_EQ(r.out, "rc=1\r\n") << c.args;
        EXPECT_TRUE(Has(r.err, usage)) << c.args << ": " << r.err;
        if (c.rest) {
            EXPECT_TRUE(Has(r.err, std::string(" ") + c.rest + "\r\n" + usage)) << c.args << ": " << r.err;
        }
    }
}

// prog.c and sub\more.c hold "main" in several cases; notes.txt holds none.
std::string TextTree() {
    const std::string dir = ScratchDir();
    CreateDirectoryA((dir + "\\sub").c_str(), nullptr);
    WriteFileBytes(dir + "\\prog.c", "int main() {\r\n  return 0;\r\n}\r\nvoid Main2() { main(); }\r\n");
    WriteFileBytes(dir + "\\sub\\more.c", "// MAIN\nx\nmain");
    WriteFileBytes(dir + "\\notes.txt", "nothing here\r\n");
    return dir;
}

TEST(FfindText, LinesNumbersCaseAndEveryMatch) {
    const std::string dir = TextTree();
    const std::string prog = "\r\n---- " + dir + "\\prog.c\r\n";
    const std::string more = "\r\n---- " + dir + "\\sub\\more.c\r\n";
    struct Case {
        const char* args;
        std::string out;
    } cases[] = {
        // The first match of each file, without regard to case.
        {"/s /t\"main\" *.c", prog + "int main() {\r\n" + more + "// MAIN\r\n\r\n  2 lines in     2 files\r\nrc=0\r\n"},
        {"/s /v /l /tmain *.c", prog + "[1] int main() {\r\n[4] void Main2() { main(); }\r\n" + more +
                                    "[1] // MAIN\r\n[3] main\r\n\r\n  4 lines in     2 files\r\nrc=0\r\n"},
        {"/s /c /v /l /t\"Main\" *", prog + "[4] void Main2() { main(); }\r\n\r\n  1 line in     1 file\r\nrc=0\r\n"},
        {"/s /c /t\"MAIN\" *.c", more + "// MAIN\r\n\r\n  1 line in     1 file\r\nrc=0\r\n"},
        {"/s/k/m/v /tmain *.c", "int main() {\r\nvoid Main2() { main(); }\r\n// MAIN\r\nmain\r\nrc=0\r\n"},
        {"/s/b /tmain *", dir + "\\prog.c\r\n" + dir + "\\sub\\more.c\r\nrc=0\r\n"},
        {"/s/k/m /t\"void main2\" *.c", "void Main2() { main(); }\r\nrc=0\r\n"},
        {"/s /t\"m*(\" *.c", prog + "int main() {\r\n\r\n  1 line in     1 file\r\nrc=0\r\n"},
        // Nothing found: no message, zero counts, result 2.
        {"/s /t\"absent\" *", "\r\n  0 lines in     0 files\r\nrc=2\r\n"},
        {"/s/b /t\"absent\" *", "rc=2\r\n"},
    };
    for (const auto& c : cases) {
        RunResult r = Ffind(dir, c.args);
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.err, "") << c.args;
    }
}

TEST(FfindText, HexBytesAndOffsets) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\bin.dat", std::string("ABCDab\0AB", 9));
    WriteFileBytes(dir + "\\other.dat", "no pair");
    WriteFileBytes(dir + "\\far.dat", std::string(1234, '.') + "z");
    const std::string head = "\r\n---- " + dir + "\\bin.dat\r\n";
    struct Case {
        const char* args;
        std::string out;
    } cases[] = {
        {"/x\"41 42\" *.dat", head + "Offset: 0\r\n\r\n  1 line in     1 file\r\n"},
        {"/v /x\"41 42\" *.dat", head + "Offset: 0\r\nOffset: 7\r\n\r\n  2 lines in     1 file\r\n"},
        // Bytes compare exactly, whatever /C says.
        {"/v /x\"61 62\" *.dat", head + "Offset: 4\r\n\r\n  1 line in     1 file\r\n"},
        {"/v /x\"0x61,0x62\" *.dat", head + "Offset: 4\r\n\r\n  1 line in     1 file\r\n"},
        // A text shown by offsets: without /C "ab" is found in either case.
        {"/v /xt\"ab\" *.dat", head + "Offset: 0\r\nOffset: 4\r\nOffset: 7\r\n\r\n  3 lines in     1 file\r\n"},
        {"/v /c /xt\"ab\" *.dat", head + "Offset: 4\r\n\r\n  1 line in     1 file\r\n"},
        // Offsets are grouped by thousands.
        {"/x\"7a\" *.dat", "\r\n---- " + dir + "\\far.dat\r\nOffset: 1,234\r\n\r\n  1 line in     1 file\r\n"},
        // X alone only sets the mode: a name search.
        {"/x /b *.dat", dir + "\\bin.dat\r\n" + dir + "\\far.dat\r\n" + dir + "\\other.dat\r\n"},
    };
    for (const auto& c : cases) {
        RunResult r = Ffind(dir, c.args);
        EXPECT_EQ(r.out, c.out + "rc=0\r\n") << c.args;
        EXPECT_EQ(r.err, "") << c.args;
    }
}

TEST(FfindText, LineTextLimitsAndLiteralText) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\zero.txt", std::string("a\0b key\r\nnext", 13));
    WriteFileBytes(dir + "\\long.txt", "key" + std::string(600, 'y') + "\r\n");
    WriteFileBytes(dir + "\\star.txt", "one * star\r\nno star\r\n");
    RunResult r = Ffind(dir, "/k/m /tkey zero.txt");
    EXPECT_EQ(r.out, "a b key\r\nrc=0\r\n");
    // The line shown holds at most 511 characters, its number included.
    r = Ffind(dir, "/k/m/l /tkey long.txt");
    EXPECT_EQ(r.out, "[1] key" + std::string(504, 'y') + "\r\nrc=0\r\n");
    // A back-quote makes the star literal.
    r = Ffind(dir, "/k/m/v /t\"`*\" star.txt");
    EXPECT_EQ(r.out, "one * star\r\nrc=0\r\n");
}

TEST(FfindText, DirectoriesAreNotSearchedAndUnreadableFilesDoNotStopTheWalk) {
    const std::string dir = ScratchDir();
    CreateDirectoryA((dir + "\\a").c_str(), nullptr);
    CreateDirectoryA((dir + "\\b").c_str(), nullptr);
    WriteFileBytes(dir + "\\a\\held.txt", "key\r\n");
    WriteFileBytes(dir + "\\b\\free.txt", "key\r\n");
    RunResult r = Ffind(dir, "/s/a/b /tkey *");
    EXPECT_EQ(r.out, dir + "\\a\\held.txt\r\n" + dir + "\\b\\free.txt\r\nrc=0\r\n");
    EXPECT_EQ(r.err, "");
    // A file another process holds without sharing is reported; the later directory is
    // still searched.
    HANDLE held = CreateFileA((dir + "\\a\\held.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    r = Ffind(dir, "/s/b /tkey *");
    CloseHandle(held);
    EXPECT_EQ(r.out, dir + "\\b\\free.txt\r\nrc=2\r\n");
    EXPECT_TRUE(Has(r.err, "\"" + dir + "\\a\\held.txt\"")) << r.err;
}

TEST(FfindNames, DriveListSearchesFromEachRoot) {
    const std::string dir = NameTree();
    const std::string rel = dir.substr(3); // below the root of its drive
    const std::string drive = dir.substr(0, 1);
    // Both file patterns are searched on every drive of the list, from its root, and /D
    // walks the subdirectories; a file pattern with a drive is searched once.
    RunResult r = Ffind(dir, "/d" + drive + drive + " /b " + rel + "\\*.c " + rel + "\\top.txt");
    const std::string c = dir + "\\a\\other.c\r\n", t = dir + "\\top.txt\r\n";
    EXPECT_EQ(r.out, c + c + t + t + "rc=0\r\n");
    r = Ffind(dir, "/d" + drive + drive + " /b " + dir + "\\*.c");
    EXPECT_EQ(r.out, c + "rc=0\r\n");
}

} // namespace
