// COPY and MOVE end to end: joining with "+" in text and binary mode, a wildcard source
// onto one name, target patterns, /U and /R with their prompts, /S trees and the loop
// check, /N, devices, the error messages, and MOVE by rename, across drives, of
// directories and onto one name.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/run_kiv.h"

namespace {

RunResult In(const std::string& dir, const std::string& args, const std::string& input = "") {
    RunOptions o;
    o.cwd = dir;
    o.input = input;
    return RunKiv(args, o);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void SetStamp(const std::string& path, int minute) {
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    SYSTEMTIME st{2020, 5, 0, 4, 10, static_cast<WORD>(minute), 0, 0};
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
}

TEST(CopyCommand, JoiningInTextAndBinaryMode) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\a.txt", "one\r\n\x1a" "junk");
    WriteFileBytes(dir + "\\b.txt", "two\r\n");
    WriteFileBytes(dir + "\\c.txt", "three\r\n");
    RunResult r = In(dir, "/C copy a.txt + b.txt+c.txt all.txt");
    EXPECT_EQ(r.out, dir + "\\a.txt => " + dir + "\\all.txt\r\n" + dir + "\\b.txt =>> " + dir + "\\all.txt\r\n" +
                         dir + "\\c.txt =>> " + dir + "\\all.txt\r\n     3 files copied\r\n");
    EXPECT_EQ(ReadFileBytes(dir + "\\all.txt"), "one\r\ntwo\r\nthree\r\n\x1a");
    EXPECT_EQ(r.exitCode, 0);

    r = In(dir, "/C copy /b a.txt+b.txt bin.txt");
    EXPECT_EQ(ReadFileBytes(dir + "\\bin.txt"), "one\r\n\x1ajunktwo\r\n");
    // A mode switch right before a "+" belongs to the source before it; the source after the
    // "+" is still joined.
    for (const char* line : {"/C copy a.txt /b + b.txt mixed.txt", "/C copy a.txt/b+b.txt mixed.txt"}) {
        r = In(dir, line);
        EXPECT_EQ(ReadFileBytes(dir + "\\mixed.txt"), "one\r\n\x1ajunktwo\r\n") << line;
        EXPECT_TRUE(Has(r.out, "2 files copied")) << line << r.out;
    }
    // /A as the mode of the source (and so of the target), and verification after writing.
    r = In(dir, "/C copy /v /a a.txt text.txt");
    EXPECT_EQ(ReadFileBytes(dir + "\\text.txt"), "one\r\n\x1a");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = In(dir, "/C copy /v a.txt /a text2.txt /b");
    EXPECT_EQ(ReadFileBytes(dir + "\\text2.txt"), "one\r\n");
    // Without a target the first source collects the others.
    r = In(dir, "/C copy /q b.txt+c.txt");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFileBytes(dir + "\\b.txt"), "two\r\nthree\r\n\x1a");
    // A later source that is the target itself.
    r = In(dir, "/C copy c.txt+a.txt+c.txt c.txt");
    EXPECT_TRUE(Has(r.err, "Contents lost before copy")) << r.err;
    EXPECT_EQ(ReadFileBytes(dir + "\\c.txt"), "three\r\none\r\n\x1a");
}

TEST(CopyCommand, WildcardsAndTargetPatterns) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\x1.log", "AAAA");
    WriteFileBytes(dir + "\\x2.log", "BB");
    WriteFileBytes(dir + "\\x3.log", "C");
    RunResult r = In(dir, "/C copy /q x*.log joined.dat");
    const std::string joined = ReadFileBytes(dir + "\\joined.dat");
    EXPECT_EQ(joined.size(), 7u) << joined; // the first overwrites, the others follow
    for (const char* part : {"AAAA", "BB", "C"}) EXPECT_TRUE(Has(joined, part)) << joined;
    r = In(dir, "/C copy /t x*.log *.bak");
    EXPECT_EQ(r.out, "     3 files copied\r\n");
    EXPECT_EQ(ReadFileBytes(dir + "\\x2.bak"), "BB");
    r = In(dir, "/C copy x1.log y?z.txt");
    EXPECT_EQ(ReadFileBytes(dir + "\\y1z.txt"), "AAAA");
    CreateDirectoryA((dir + "\\d").c_str(), nullptr);
    r = In(dir, "/C copy /q x*.log d\\");
    EXPECT_EQ(ReadFileBytes(dir + "\\d\\x3.log"), "C");
    r = In(dir, "/C copy x1.log nodir\\");
    EXPECT_TRUE(Has(r.err, "Path not found.")) << r.err;
    EXPECT_EQ(r.exitCode, 2);
}

TEST(CopyCommand, UpdateReplacePromptsAndDryRun) {
    const std::string dir = ScratchDir();
    CreateDirectoryA((dir + "\\d").c_str(), nullptr);
    for (const char* n : {"a", "b", "c"}) {
        WriteFileBytes(dir + "\\" + n + ".txt", std::string("new ") + n);
        WriteFileBytes(dir + "\\d\\" + n + ".txt", "old");
        SetStamp(dir + "\\" + n + ".txt", 30);
        SetStamp(dir + "\\d\\" + n + ".txt", 30);
    }
    SetStamp(dir + "\\b.txt", 31);
    // /U: same date and time is not replaced, a newer source is.
    RunResult r = In(dir, "/C copy /u *.txt d");
    EXPECT_EQ(r.out, dir + "\\b.txt => " + dir + "\\d\\b.txt\r\n     1 file copied\r\n");
    EXPECT_EQ(ReadFileBytes(dir + "\\d\\a.txt"), "old");
    EXPECT_EQ(ReadFileBytes(dir + "\\d\\b.txt"), "new b");
    // /R asks before each replacement; N skips, R stops all further questions.
    WriteFileBytes(dir + "\\d\\b.txt", "old");
    r = In(dir, "/C copy /-y /q *.txt d", "NR");
    EXPECT_TRUE(Has(r.out, "d\\a.txt (Replace) (Y/N/R)? ")) << r.out;
    EXPECT_TRUE(Has(r.out, "d\\b.txt (Replace) (Y/N/R)? ")) << r.out;
    EXPECT_FALSE(Has(r.out, "d\\c.txt (Replace)")) << r.out;
    EXPECT_EQ(ReadFileBytes(dir + "\\d\\a.txt"), "old");
    EXPECT_EQ(ReadFileBytes(dir + "\\d\\b.txt"), "new b");
    EXPECT_EQ(ReadFileBytes(dir + "\\d\\c.txt"), "new c");
    // /P asks for each file; /N shows and changes nothing.
    r = In(dir, "/C copy /p a.txt e.txt", "N");
    EXPECT_TRUE(Has(r.out, " (Y/N/R)? ")) << r.out;
    EXPECT_FALSE(PathExists(dir + "\\e.txt"));
    EXPECT_EQ(r.exitCode, 2);
    r = In(dir, "/C copy /n a.txt e.txt");
    EXPECT_EQ(r.out, dir + "\\a.txt => " + dir + "\\e.txt\r\n     1 file copied\r\n");
    EXPECT_FALSE(PathExists(dir + "\\e.txt"));
}

TEST(CopyCommand, TreesHiddenFilesAndLoops) {
    const std::string dir = ScratchDir();
    CreateDirectoryA((dir + "\\src").c_str(), nullptr);
    CreateDirectoryA((dir + "\\src\\sub").c_str(), nullptr);
    WriteFileBytes(dir + "\\src\\top.txt", "top");
    WriteFileBytes(dir + "\\src\\sub\\deep.txt", "deep");
    WriteFileBytes(dir + "\\src\\secret.txt", "s");
    SetFileAttributesA((dir + "\\src\\secret.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    RunResult r = In(dir, "/C copy /s /q src new\\tree");
    EXPECT_EQ(ReadFileBytes(dir + "\\new\\tree\\sub\\deep.txt"), "deep");
    EXPECT_EQ(ReadFileBytes(dir + "\\new\\tree\\top.txt"), "top");
    EXPECT_FALSE(PathExists(dir + "\\new\\tree\\secret.txt"));
    r = In(dir, "/C copy /h src\\*.txt new");
    EXPECT_EQ(r.out.substr(r.out.size() - 21), "     2 files copied\r\n") << r.out;
    EXPECT_EQ(GetFileAttributesA((dir + "\\new\\secret.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN,
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    r = In(dir, "/C copy /s src src\\sub\\inner");
    EXPECT_TRUE(Has(r.err, "Infinite COPY or MOVE loop")) << r.err;
    EXPECT_FALSE(PathExists(dir + "\\src\\sub\\inner"));
    EXPECT_EQ(r.exitCode, 2);
}

TEST(CopyCommand, ErrorsAndDevices) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\a.txt", "alpha\r\n");
    RunResult r = In(dir, "/C copy a.txt A.TXT");
    EXPECT_TRUE(Has(r.err, "Can't COPY or MOVE file to itself")) << r.err;
    EXPECT_TRUE(Has(r.out, "     0 files copied")) << r.out;
    EXPECT_EQ(r.exitCode, 2);
    r = In(dir, "/C copy none.txt x.txt");
    EXPECT_TRUE(Has(r.err, "none.txt")) << r.err;
    EXPECT_EQ(r.exitCode, 2);
    r = In(dir, "/C copy /z a.txt x.txt");
    EXPECT_TRUE(Has(r.err, "Usage : COPY [/A:-rhsda /CHMNPQRSTUV] [d:][path]name...[/AB] [d:][path]name[/AB]")) << r.err;
    EXPECT_EQ(r.exitCode, 2);
    r = In(dir, "/C copy");
    EXPECT_TRUE(Has(r.err, "Usage : COPY")) << r.err;
    r = In(dir, "/C copy /? ");
    EXPECT_TRUE(Has(r.out, "COPY [/A:-rhsda")) << r.out;
    // Devices: NUL takes anything; CON reads standard input as text up to a Ctrl-Z (the
    // target, not asked for text mode, gets no Ctrl-Z of its own).
    r = In(dir, "/C copy a.txt nul");
    EXPECT_TRUE(Has(r.out, "     1 file copied")) << r.out;
    EXPECT_EQ(r.exitCode, 0);
    r = In(dir, "/C copy /q con typed.txt", "typed line\r\n\x1a" "after");
    EXPECT_EQ(ReadFileBytes(dir + "\\typed.txt"), "typed line\r\n");
}

TEST(MoveCommand, RenameDirectoriesAndOneName) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\a.txt", "a");
    WriteFileBytes(dir + "\\b.txt", "b");
    CreateDirectoryA((dir + "\\d").c_str(), nullptr);
    RunResult r = In(dir, "/C move a.txt d");
    // Other programs change the free space too, so a "bytes freed" may follow the count.
    EXPECT_EQ(r.out.rfind(dir + "\\a.txt -> " + dir + "\\d\\a.txt\r\n     1 file moved", 0), 0u) << r.out;
    EXPECT_FALSE(PathExists(dir + "\\a.txt"));
    EXPECT_EQ(ReadFileBytes(dir + "\\d\\a.txt"), "a");
    // A read-only file keeps its attribute where it lands.
    SetFileAttributesA((dir + "\\b.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    r = In(dir, "/C move /q b.txt d\\c.txt");
    EXPECT_EQ(GetFileAttributesA((dir + "\\d\\c.txt").c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    SetFileAttributesA((dir + "\\d\\c.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    // A directory moved to a new name in its parent is renamed, description and all.
    WriteFileBytes(dir + "\\DESCRIPT.ION", "d the box\r\n");
    r = In(dir, "/C move d box");
    EXPECT_EQ(r.out.rfind("     1 file moved", 0), 0u) << r.out;
    EXPECT_EQ(ReadFileBytes(dir + "\\box\\a.txt"), "a");
    EXPECT_EQ(ReadFileBytes(dir + "\\DESCRIPT.ION"), "box the box\r\n");
    // Several files onto one name, several sources onto a missing directory.
    r = In(dir, "/C move box\\*.txt one.txt");
    EXPECT_TRUE(Has(r.err, "Can't create")) << r.err;
    EXPECT_TRUE(Has(r.out, "\r\n     1 file moved")) << r.out;
    r = In(dir, "/C move one.txt box\\c.txt nowhere");
    EXPECT_TRUE(Has(r.err, "Path not found.")) << r.err;
    EXPECT_EQ(r.exitCode, 2);
    r = In(dir, "/C move one.txt nul");
    EXPECT_TRUE(Has(r.err, "denied")) << r.err;
    EXPECT_TRUE(PathExists(dir + "\\one.txt"));
    // /D asks before making the target directory.
    r = In(dir, "/C move /d one.txt made", "N");
    EXPECT_TRUE(Has(r.out, "Create \"" + dir + "\\made\" (Y/N)? ")) << r.out;
    EXPECT_TRUE(PathExists(dir + "\\one.txt"));
    r = In(dir, "/C move /d /q one.txt made", "Y");
    EXPECT_EQ(ReadFileBytes(dir + "\\made\\one.txt").size(), 1u);
}

TEST(MoveCommand, TreesAndOtherDrives) {
    const std::string dir = ScratchDir();
    CreateDirectoryA((dir + "\\src").c_str(), nullptr);
    CreateDirectoryA((dir + "\\src\\sub").c_str(), nullptr);
    WriteFileBytes(dir + "\\src\\top.txt", "top");
    WriteFileBytes(dir + "\\src\\sub\\deep.txt", "deep");
    WriteFileBytes(dir + "\\src\\DESCRIPT.ION", "top.txt the top\r\n");
    SetFileAttributesA((dir + "\\src\\DESCRIPT.ION").c_str(), FILE_ATTRIBUTE_HIDDEN);
    RunResult r = In(dir, "/C move /s /q src moved");
    EXPECT_EQ(ReadFileBytes(dir + "\\moved\\sub\\deep.txt"), "deep");
    EXPECT_EQ(ReadFileBytes(dir + "\\moved\\DESCRIPT.ION"), "top.txt the top\r\n");
    EXPECT_FALSE(PathExists(dir + "\\src")) << r.err;
    // Without /S a directory's files go to a new directory of the target's name, not all
    // onto one file name.
    CreateDirectoryA((dir + "\\flat").c_str(), nullptr);
    WriteFileBytes(dir + "\\flat\\1.txt", "1");
    WriteFileBytes(dir + "\\flat\\2.txt", "2");
    r = In(dir, "/C move /q flat moved\\flat2");
    EXPECT_EQ(ReadFileBytes(dir + "\\moved\\flat2\\1.txt"), "1") << r.err;
    EXPECT_EQ(ReadFileBytes(dir + "\\moved\\flat2\\2.txt"), "2") << r.err;

    // The same directory seen through Wine's Z: drive is another drive to the shell, so
    // the move copies and deletes.
    char prefix[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || prefix[0] != '/') GTEST_SKIP() << "no Wine prefix to reach through Z:";
    std::string other = std::string("Z:") + prefix + "\\drive_c\\" + dir.substr(3);
    for (char& c : other)
        if (c == '/') c = '\\';
    WriteFileBytes(dir + "\\far.txt", std::string(100000, 'f'));
    r = In(dir, "/C move far.txt " + other + "\\moved");
    EXPECT_TRUE(Has(r.out, "far.txt -> " + other + "\\moved\\far.txt\r\n     1 file moved")) << r.out << r.err;
    EXPECT_FALSE(PathExists(dir + "\\far.txt"));
    EXPECT_EQ(ReadFileBytes(dir + "\\moved\\far.txt").size(), 100000u);
}

} // namespace
