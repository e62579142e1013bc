// The directory commands end to end: CD and CDD with drives, "-" and _cdpath, the
// directory stack of PUSHD/POPD/DIRS, MD /S and RD with and without /S.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "support/run_kiv.h"

namespace {

// Output lines of a resident shell fed `lines`, without the banner and the prompts.
std::vector<std::string> Lines(const std::string& out) {
    // Keeps the non-empty lines that remain once the prompts are gone, so a test can list what the
    // commands printed, in order.
    std::vector<std::string> lines;
    size_t pos = out.find("\r\n\r\n"); // the banner ends with a blank line
    // Without a blank line in the output there is no banner to skip, and the scan starts at the
    // beginning.
    pos = pos == std::string::npos ? 0 : pos + 4;
    while (pos < out.size()) {
        size_t end = out.find("\r\n", pos);
        // A last line without a line end is taken up to the end of the output. The prompts are
        // then cut off in a loop, because commands that print nothing leave several in a row:
        // "[p][q]text" becomes "text". Output that itself starts with a bracketed part would lose
        // it too.
        std::string line = out.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        while (!line.empty() && line[0] == '[' && line.find(']') != std::string::npos) line.erase(0, line.find(']') + 1);
        // A line made up of prompts alone is empty by now and must not count as output.
        if (!line.empty()) lines.push_back(line);
        if (end == std::string::npos) break;
        pos = end + 2;
    }
    return lines;
}

// Feeds the lines to one resident shell, so the current directory and the directory stack carry
// over from line to line. The text must end with a line end, or its last command would run
// together with the added "exit". Entries in env have the form name=value, each closed by a line
// feed.
RunResult RunLines(const std::string& dir, const std::string& lines, const std::string& env = "") {
    RunOptions o;
    o.cwd = dir;
    o.input = lines + "exit\r\n";
    o.extraEnv = env;
    return RunKiv("", o);
}

using Out = std::vector<std::string>;

TEST(DirectoryCommands, CdShowsAndChanges) {
    const std::string dir = ScratchDir();
    CreateDirectoryA((dir + "\\sub").c_str(), nullptr);
    CreateDirectoryA((dir + "\\sub\\deeper").c_str(), nullptr);
    // Commands that change the directory print nothing, so the five expected lines come from the
    // five bare CD and CHDIR commands. "cd.." without a blank and a quoted name must work as well.
    RunResult r = RunLines(dir, "cd\r\ncd sub\\deeper\r\ncd\r\ncd ..\r\nchdir\r\ncd..\r\ncd\r\ncd \"sub\"\r\ncd\r\n");
    EXPECT_EQ(Lines(r.out), (Out{dir, dir + "\\sub\\deeper", dir + "\\sub", dir, dir + "\\sub"})) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST(DirectoryCommands, CdDashTwiceReturns) {
    const std::string dir = ScratchDir();
    CreateDirectoryA((dir + "\\sub").c_str(), nullptr);
    // Every "-" swaps the current and the previous directory: from "sub" the first goes back to
    // the top and the second to "sub" again. The last two cancel out, so "sub" is shown once more.
    RunResult r = RunLines(dir, "cd sub\r\ncd -\r\ncd\r\ncd -\r\ncd\r\ncd -\r\ncd -\r\ncd\r\n");
    EXPECT_EQ(Lines(r.out), (Out{dir, dir + "\\sub", dir + "\\sub"})) << r.out;
}

TEST(DirectoryCommands, CdOfAnotherDriveKeepsTheCurrentDrive) {
    // The drive mask holds one bit per letter from A upwards, so Z is bit 25.
    if (!(GetLogicalDrives() & (1u << ('Z' - 'A')))) GTEST_SKIP() << "no drive Z:";
    char windir[MAX_PATH];
    GetWindowsDirectoryA(windir, MAX_PATH); // a directory known to exist on C:
    const std::string dir = ScratchDir();
    // From Z: (where Wine maps the Unix root), CD to C: changes only C:'s directory.
    RunOptions o;
    o.cwd = "Z:\\";
    // The first bare CD must still show Z:\, while "cd c:" reports the directory just set for C:.
    // CDD then changes drive and directory together, which the last CD confirms.
    o.input = std::string("cd ") + windir + "\r\ncd\r\ncd c:\r\ncdd " + dir + "\r\ncd\r\nexit\r\n";
    RunResult r = RunKiv("", o);
    EXPECT_EQ(Lines(r.out), (Out{"Z:\\", windir, dir})) << r.out;
}

TEST(DirectoryCommands, CdPathIsSearchedInOrder) {
    const std::string dir = ScratchDir();
    // CreateDirectoryA makes one level at a time, so parents come before children. "a" has no
    // "target" and must be passed over, and "b" must win over "c". "here" has none either, so a
    // plain CD from there could not succeed without the list.
    for (const char* d : {"\\a", "\\b", "\\b\\target", "\\c", "\\c\\target", "\\here"}) CreateDirectoryA((dir + d).c_str(), nullptr);
    // The list mixes a semicolon and a comma, since both separate entries.
    const std::string env = "_cdpath=" + dir + "\\a;" + dir + "\\b," + dir + "\\c\n";
    // A name with a leading backslash is not relative, so the second change fails and the last CD
    // shows the same directory as before.
    RunResult r = RunLines(dir + "\\here", "cd target\r\ncd\r\ncd \\target\r\ncd\r\n", env);
    EXPECT_EQ(Lines(r.out), (Out{dir + "\\b\\target", dir + "\\b\\target"})) << r.out;
    EXPECT_NE(r.err.find("\"\\target\""), std::string::npos) << r.err; // never looked up in the list
    // "cdpath" stands in when "_cdpath" is not set.
    r = RunLines(dir + "\\here", "cd target\r\ncd\r\n", "cdpath=" + dir + "\\c\n");
    EXPECT_EQ(Lines(r.out), (Out{dir + "\\c\\target"})) << r.out;
}

TEST(DirectoryCommands, CdOfAMissingDirectoryReports) {
    const std::string dir = ScratchDir();
    RunOptions o;
    o.cwd = dir;
    RunResult r = RunKiv("/C cd nowhere", o);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Kivo/NT: "), std::string::npos) << r.err;
    // CD quotes the name as it was typed, whereas RD reports a missing directory with its full
    // path.
    EXPECT_NE(r.err.find("\"nowhere\"\r\n"), std::string::npos) << r.err;
    r = RunKiv("/C cdd", o);
    EXPECT_EQ(r.err, "Usage : CDD [d:]pathname\r\n");
    EXPECT_EQ(r.exitCode, 2);
}

TEST(DirectoryCommands, DirectoryStack) {
    const std::string dir = ScratchDir();
    CreateDirectoryA((dir + "\\one").c_str(), nullptr);
    CreateDirectoryA((dir + "\\two").c_str(), nullptr);
    // After the two pushes the stack holds the top and "one", and the shell is in "two". Two pops
    // walk back through "one" to the top, and a third finds nothing. PUSHD without a name saves
    // the current directory without moving, so "popd *" has two entries to clear and must leave
    // the directory unchanged.
    RunResult r = RunLines(dir, "dirs\r\npushd one\r\npushd ..\\two\r\ndirs\r\ncd\r\npopd\r\ncd\r\npopd\r\ncd\r\npopd\r\n"
                                "pushd\r\npushd\r\npopd *\r\ndirs\r\ncd\r\npopd x\r\n");
    EXPECT_EQ(Lines(r.out), (Out{dir, dir + "\\one", dir + "\\two", dir + "\\one", dir, dir})) << r.out;
    // dirs and popd on an empty stack, twice more after popd *, then the usage of popd x.
    EXPECT_EQ(r.err, "Kivo/NT: Directory stack empty\r\nKivo/NT: Directory stack empty\r\n"
                     "Kivo/NT: Directory stack empty\r\nUsage : POPD [*]\r\n");
}

TEST(DirectoryCommands, PushdKeepsTheNewestNamesThatFit) {
    const std::string dir = ScratchDir();
    std::string lines;
    std::vector<std::string> pushed;
    std::string path = dir;
    // Each level adds 22 characters, a backslash and a 21-character name. Six saved paths
    // therefore need six times the length of the starting path plus 336 bytes, separators
    // included, which exceeds the limit of 254 however short that path is.
    for (int i = 0; i < 6; ++i) {
        const std::string name = std::string(1, static_cast<char>('a' + i)) + std::string(20, 'x');
        CreateDirectoryA((path + "\\" + name).c_str(), nullptr);
        pushed.push_back(path);
        path += "\\" + name;
        lines += "pushd " + name + "\r\n";
    }
    lines += "dirs\r\n";
    RunResult r = RunLines(dir, lines);
    const Out shown = Lines(r.out);
    ASSERT_FALSE(shown.empty()) << r.out;
    size_t bytes = 0;
    // The extra byte per name stands for its separator or terminator in the stack's storage.
    for (const auto& s : shown) bytes += s.size() + 1;
    EXPECT_LT(bytes, 255u);
    // This has to stop the test, because the index in the last check would wrap around if nothing
    // had been dropped.
    ASSERT_LT(shown.size(), pushed.size()); // the oldest did not fit
    const Out newest(pushed.end() - static_cast<long>(shown.size()), pushed.end());
    EXPECT_EQ(shown, newest); // oldest first, the newest kept
    // Putting back the next older path would pass 254 bytes, so no more entries were dropped than
    // necessary.
    EXPECT_GT(bytes + pushed[pushed.size() - shown.size() - 1].size() + 1, 254u);
}

TEST(DirectoryCommands, MakeDirectories) {
    const std::string dir = ScratchDir();
    // The two /S lines share the parent "deep\er", the second "md one" must fail, and the last two
    // lines provoke the usage text. The shell goes on after each error.
    RunResult r = RunLines(dir, "md one two\r\nmd /s deep\\er\\est\r\nmd /s deep\\er\\other\r\nmd one\r\nmkdir\r\nmd /q x\r\n");
    EXPECT_TRUE(PathExists(dir + "\\one"));
    EXPECT_TRUE(PathExists(dir + "\\two"));
    EXPECT_TRUE(PathExists(dir + "\\deep\\er\\est"));
    EXPECT_TRUE(PathExists(dir + "\\deep\\er\\other")); // existing parents are no error
    EXPECT_FALSE(PathExists(dir + "\\x"));
    const size_t exists = r.err.find("\"one\"\r\n");
    EXPECT_NE(exists, std::string::npos) << r.err;
    // The usage line carries the name the command was called by, MKDIR here and MD below.
    EXPECT_NE(r.err.find("Usage : MKDIR [/S] [d:]pathname...\r\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"q\"\r\nUsage : MD [/S] [d:]pathname...\r\n"), std::string::npos) << r.err;
    // The exit code is checked in a separate /C run, since the resident shell above ended with
    // "exit" after several commands.
    EXPECT_EQ(RunKiv("/C md " + dir + "\\one").exitCode, 2);
}

TEST(DirectoryCommands, RemoveDirectories) {
    const std::string dir = ScratchDir();
    // Parents are listed before their children, because each call creates a single level.
    for (const char* d : {"\\empty", "\\full", "\\w1", "\\w2", "\\tree", "\\tree\\a", "\\tree\\a\\b"}) {
        CreateDirectoryA((dir + d).c_str(), nullptr);
    }
    WriteFileBytes(dir + "\\full\\f.txt", "x");
    WriteFileBytes(dir + "\\tree\\top.txt", "x");
    WriteFileBytes(dir + "\\tree\\a\\b\\ro.txt", "x");
    WriteFileBytes(dir + "\\file.txt", "x");
    // Windows refuses to delete a read-only file, so "rd /s" has to deal with the attributes on
    // the way down. They are set last, after the files have been written.
    SetFileAttributesA((dir + "\\tree\\a\\b\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA((dir + "\\tree\\a").c_str(), FILE_ATTRIBUTE_READONLY);
    // "w?" must remove both matching directories, and the failures in between must not keep the
    // later commands from running.
    RunResult r = RunLines(dir, "rd empty\r\nrd full\r\nrd w?\r\nrd /s tree\r\nrd /s file.txt\r\nrd nothing\r\n");
    EXPECT_FALSE(PathExists(dir + "\\empty"));
    // Without /S a directory that still holds a file stays, together with its contents.
    EXPECT_TRUE(PathExists(dir + "\\full\\f.txt"));
    EXPECT_FALSE(PathExists(dir + "\\w1"));
    EXPECT_FALSE(PathExists(dir + "\\w2"));
    EXPECT_FALSE(PathExists(dir + "\\tree"));
    EXPECT_TRUE(PathExists(dir + "\\file.txt"));
    EXPECT_NE(r.err.find("\"" + dir + "\\full\"\r\n"), std::string::npos) << r.err;
    // RD /S on a plain file is refused and the file survives. This message quotes the name as
    // typed, unlike the full paths in the other two.
    EXPECT_NE(r.err.find("Kivo/NT: Not a directory \"file.txt\"\r\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"" + dir + "\\nothing\"\r\n"), std::string::npos) << r.err;
    EXPECT_EQ(RunKiv("/C rd " + dir + "\\full").exitCode, 2);
    EXPECT_EQ(RunKiv("/C rd").err, "Usage : RD [/S] [d:]pathname...\r\n");
}

} // namespace
