// DIR end to end: footers and their singulars, nothing found, bare and full-path lists with
// /S, where switches apply between file names, the column fallback for long names, the
// size order, "/V" columns, attribute selection, ranges, descriptions (filter, wrapping,
// cutting) and bad switches.
#include <gtest/gtest.h>

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/run_kiv.h"

namespace {

// Runs one command line with the given directory as the child's current directory, so the tests
// can pass relative names while the expected output holds absolute paths.
RunResult InDir(const std::string& dir, const std::string& args) {
    RunOptions o;
    o.cwd = dir;
    return RunKiv(args, o);
}

// Splits at the line feed and drops one carriage return before it. Blank lines inside are kept and
// the final line end adds no extra entry, so "a\r\n\r\nb\r\n" gives three lines and size() can be
// compared with the number of lines printed.
std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(out);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Splits at runs of blanks, which lets the column tests compare names and their order without
// fixing the padding. It suits names that contain no blanks.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(DirCommand, FootersAndNothingFound) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\one.txt", "12345");
    CreateDirectoryA((dir + "\\sub").c_str(), nullptr);
    RunResult r = InDir(dir, "/C dir /h");
    // Searching backwards from position 0 can match only at the very start, so this also proves
    // that a blank line precedes the volume line and nothing precedes that.
    EXPECT_EQ(r.out.rfind("\r\n Volume in drive " + dir.substr(0, 1) + " is ", 0), 0u) << r.out;
    EXPECT_TRUE(Has(r.out, " Directory of  " + dir + "\\*.*\r\n\r\n")) << r.out;
    // Five bytes come from "12345", and the one directory is "sub": with /H the "." and ".."
    // entries are not counted. Both nouns must be singular here.
    EXPECT_TRUE(Has(r.out, "             5 bytes in 1 file and 1 dir")) << r.out;
    EXPECT_TRUE(Has(r.out, " bytes free\r\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "  [sub]") == false) << r.out; // one column shows no brackets
    EXPECT_EQ(r.exitCode, 0);

    r = InDir(dir, "/C dir nothing.here");
    // A failed search drops the directory heading but still prints a zero footer on the output.
    // The message goes to the error stream and the exit code becomes 2.
    EXPECT_FALSE(Has(r.out, "Directory of")) << r.out;
    EXPECT_TRUE(Has(r.out, "             0 bytes in 0 files and 0 dirs\r\n")) << r.out;
    EXPECT_TRUE(Has(r.err, "\"" + dir + "\\nothing.here\"")) << r.err;
    EXPECT_EQ(r.exitCode, 2);

    r = InDir(dir, "/C dir /k /m one.txt");
    // /K and /M together remove the heading and the footer, leaving just the line of the file.
    EXPECT_EQ(Lines(r.out).size(), 1u) << r.out;
    EXPECT_TRUE(Has(r.out, "              5  one.txt\r\n")) << r.out;
}

TEST(DirCommand, RecursiveBareFullPathsAndTotals) {
    const std::string dir = ScratchDir();
    CreateDirectoryA((dir + "\\a").c_str(), nullptr);
    CreateDirectoryA((dir + "\\a\\b").c_str(), nullptr);
    WriteFileBytes(dir + "\\top.txt", "1");
    WriteFileBytes(dir + "\\a\\mid.txt", "22");
    WriteFileBytes(dir + "\\a\\b\\low.txt", "333");
    RunResult r = InDir(dir, "/C dir /s /b *.txt");
    // Bare output with /S gives full paths, and the files of a directory come before those of its
    // subdirectories.
    EXPECT_EQ(r.out, dir + "\\top.txt\r\n" + dir + "\\a\\mid.txt\r\n" + dir + "\\a\\b\\low.txt\r\n");
    EXPECT_EQ(r.exitCode, 0);
    r = InDir(dir, "/C dir /s /k *.txt");
    // The totals include everything below a directory: 1 + 2 + 3 = 6 bytes for the top, and 2 + 3
    // = 5 bytes for "a".
    EXPECT_TRUE(Has(r.out, "    Total for:  " + dir + "\\*.txt\r\n             6 bytes in 3 files and 0 dirs")) << r.out;
    EXPECT_TRUE(Has(r.out, "    Total for:  " + dir + "\\a\\*.txt\r\n             5 bytes in 2 files and 0 dirs")) << r.out;
    EXPECT_FALSE(Has(r.out, "Directory of")) << r.out;
    r = InDir(dir, "/C dir /f /s a");
    // A plain directory name lists its contents. Unlike /B, /F also shows the "." and ".."
    // entries, at every level.
    EXPECT_EQ(r.out, dir + "\\a\\.\r\n" + dir + "\\a\\..\r\n" + dir + "\\a\\b\r\n" + dir + "\\a\\mid.txt\r\n" + dir +
                         "\\a\\b\\.\r\n" + dir + "\\a\\b\\..\r\n" + dir + "\\a\\b\\low.txt\r\n");
}

TEST(DirCommand, SwitchesApplyToTheFollowingFileOnly) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\x.bin", "x");
    WriteFileBytes(dir + "\\y.txt", "y");
    // /B stands between the two names, so the first is listed in full with its heading and the
    // second bare. The bare name being the last line shows that no footer follows it.
    RunResult r = InDir(dir, "/C dir *.bin /b *.txt");
    const auto lines = Lines(r.out);
    EXPECT_TRUE(Has(r.out, " Directory of  " + dir + "\\*.bin")) << r.out;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "y.txt");
    r = InDir(dir, "/C dir /b *.bin *.txt");
    EXPECT_EQ(r.out, "x.bin\r\ny.txt\r\n");
}

TEST(DirCommand, LongNamesFallBackToOnePerLine) {
    const std::string dir = ScratchDir();
    const std::string longName(90, 'n');
    WriteFileBytes(dir + "\\" + longName, "");
    WriteFileBytes(dir + "\\s.txt", "");
    RunResult r = InDir(dir, "/C dir /2 /k /m /h");
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    // An entry is as wide as the longest name plus two blanks: 90 + 2 = 92. Two of those do not
    // fit on a line, so /2 gives way to one per line, and "s.txt" is padded with 87 blanks to the
    // same 92.
    EXPECT_EQ(lines[0], longName + "  ");
    EXPECT_EQ(lines[1], "s.txt" + std::string(87, ' '));
    // Short names fit two to a line.
    const std::string d2 = ScratchDir();
    for (const char* n : {"a1", "a2", "a3"}) WriteFileBytes(d2 + "\\" + n, "");
    r = InDir(d2, "/C dir /2 /k /m /h");
    ASSERT_EQ(Lines(r.out).size(), 2u) << r.out;
    EXPECT_EQ(Words(Lines(r.out)[0]), (std::vector<std::string>{"a1", "a2"}));
}

TEST(DirCommand, SortsAndVerticalColumns) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\small", "1");
    WriteFileBytes(dir + "\\large", "123456");
    WriteFileBytes(dir + "\\empty", "");
    CreateDirectoryA((dir + "\\folder").c_str(), nullptr);
    // The files hold 1, 6 and 0 bytes. By descending size, "folder" ties with "empty" and the
    // directory goes first, as it does in the default order; /O:N mixes directories in by name. In
    // /O-NR the minus and the R cancel out, giving ascending names again. The range 2 to 10 keeps
    // "large" with its 6 bytes and leaves out "small" with 1.
    struct Case {
        const char* args;
        const char* out;
    } cases[] = {
        {"/C dir /b /o-s", "large\r\nsmall\r\nfolder\r\nempty\r\n"},
        {"/C dir /b", "folder\r\nempty\r\nlarge\r\nsmall\r\n"},
        {"/C dir /b /o:n", "empty\r\nfolder\r\nlarge\r\nsmall\r\n"},
        {"/C dir /b /o-nr", "empty\r\nfolder\r\nlarge\r\nsmall\r\n"},
        {"/C dir /b /a:-d", "empty\r\nlarge\r\nsmall\r\n"},
        {"/C dir /b /a:d", "folder\r\n"},
        {"/C dir /b /[s2,10]", "large\r\n"},
    };
    for (const auto& c : cases) {
        RunResult r = InDir(dir, c.args);
        EXPECT_EQ(r.out, c.out) << c.args;
    }
    const std::string d2 = ScratchDir();
    for (const char* n : {"f1", "f2", "f3", "f4", "f5"}) WriteFileBytes(d2 + "\\" + n, "");
    RunResult r = InDir(d2, "/C dir /2 /v /k /m /h");
    const auto lines = Lines(r.out);
    // Five names in two columns need three rows. /V fills downwards, so f1 to f3 form the first
    // column and f4 and f5 the second; without /V, as checked below, the names run across.
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(Words(lines[0]), (std::vector<std::string>{"f1", "f4"}));
    EXPECT_EQ(Words(lines[1]), (std::vector<std::string>{"f2", "f5"}));
    EXPECT_EQ(Words(lines[2]), (std::vector<std::string>{"f3"}));
    r = InDir(d2, "/C dir /2 /k /m /h");
    EXPECT_EQ(Words(Lines(r.out)[0]), (std::vector<std::string>{"f1", "f2"}));
}

TEST(DirCommand, HiddenNeedsAttributeSwitch) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\seen", "");
    WriteFileBytes(dir + "\\secret", "");
    SetFileAttributesA((dir + "\\secret").c_str(), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(InDir(dir, "/C dir /b").out, "seen\r\n");
    // /A without letters lifts the hidden filter and lists both files, while /A:H narrows the list
    // to the hidden one.
    EXPECT_EQ(InDir(dir, "/C dir /b /a").out, "secret\r\nseen\r\n");
    EXPECT_EQ(InDir(dir, "/C dir /b /a:h").out, "secret\r\n");
    RunResult r = InDir(dir, "/C dir /k /m /t /a:h");
    EXPECT_TRUE(Has(r.out, "  _H_A_  secret")) << r.out;
}

TEST(DirCommand, Descriptions) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\a.txt", "");
    WriteFileBytes(dir + "\\b.txt", "");
    std::string longText;
    // The text is 77 characters long: ten words of 6 with their blank, two of 7, and "end".
    // Starting at column 39 it would reach 116, so it has to wrap.
    for (int i = 0; i < 12; ++i) longText += "word" + std::to_string(i) + " ";
    longText += "end";
    WriteFileBytes(dir + "\\DESCRIPT.ION", "a.txt the first file\r\nb.txt " + longText + "\r\n");
    // The pattern is matched against the description, not the file name, so a file whose text does
    // not match is left out. It works with quotes and, in the next run, without.
    RunResult r = InDir(dir, "/C dir /b /i\"*first*\"");
    EXPECT_EQ(r.out, "a.txt\r\n");
    r = InDir(dir, "/C dir /b /i*word3*");
    EXPECT_EQ(r.out, "b.txt\r\n");
    // The short-name layout shows them, wrapping at the last blank before the width.
    r = InDir(dir, "/C dir /z /k /m /h b.txt");
    const auto lines = Lines(r.out);
    ASSERT_GE(lines.size(), 2u) << r.out;
    EXPECT_LT(lines[0].size(), 80u);
    // The lower bound catches a break that comes too early: a line ending after the first word
    // would be only about 44 characters long.
    EXPECT_GT(lines[0].size(), 51u);
    EXPECT_EQ(lines[1].substr(0, 39), std::string(39, ' '));
    // The first line ends after word5 at 74, since word6 would bring it to 80. The second ends
    // after word11 at 76, and " end" would again make 80, so the last word gets a line of its own
    // under the same indent.
    EXPECT_EQ(lines.back().substr(0, 42), std::string(39, ' ') + "end") << r.out;
    EXPECT_TRUE(Has(lines[0], " word0 ")) << r.out;
    r = InDir(dir, "/C dir /z /k /m /h a.txt");
    EXPECT_TRUE(Has(r.out, " the first file\r\n")) << r.out;
}

TEST(DirCommand, BadSwitchesAndLayouts) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\data.bin", std::string(3000, 'd'));
    RunResult r = InDir(dir, "/C dir /q");
    // The offending letter is quoted ahead of the usage line, and nothing is listed although a
    // file is there.
    EXPECT_TRUE(Has(r.err, "\"q\"\r\nUsage : DIR [/A:-rhsda /O:-deginrsu /T:acw /124BDEFHIJKLMNPRSTUVXWZ]")) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitCode, 2);
    // A wrong letter inside a known switch is refused in the same way as an unknown switch.
    r = InDir(dir, "/C dir /t:q");
    EXPECT_TRUE(Has(r.err, "Usage : DIR")) << r.err;
    EXPECT_EQ(r.exitCode, 2);
    r = InDir(dir, "/C dir /k /m /h /4 /z");
    // The four-column short-name layout gives the size in K, whereas the layout below prints the
    // exact 3,000 and /E turns the name to upper case.
    EXPECT_EQ(r.out, "data.bin       3K   \r\n");
    r = InDir(dir, "/C dir /k /m /h /e");
    EXPECT_TRUE(Has(r.out, "          3,000  DATA.BIN\r\n")) << r.out;
    r = InDir(dir, "/C dir /u /k");
    // /U prints totals without the files, and its footer survives /K. No subdirectory was created:
    // without /H the two directories are "." and "..".
    EXPECT_TRUE(Has(r.out, "         3,000 bytes in 1 file and 2 dirs")) << r.out;
    EXPECT_FALSE(Has(r.out, "data.bin")) << r.out;
    r = InDir(dir, "/C dir /?");
    EXPECT_TRUE(Has(r.out, "DIR [/A:-rhsda")) << r.out;
}

} // namespace
