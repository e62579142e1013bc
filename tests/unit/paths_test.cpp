// Path splitting and joining, and full paths built over a given current directory.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstring>
#include <string>

#include "shell/files/paths.h"

namespace {

// Turns a view into a string so that the comparisons below print readable text. A view with null
// data and no length becomes an empty string, so a part that is absent can be compared with "".
std::string Str(std::string_view v) { return std::string(v); }

// In each row the directory and the name put together give the path back unchanged, so neither
// function may drop or add a character. The extension is cut from the name: the last dot counts,
// so "c.tar.gz" gives ".gz". A closing quote is left off the extension although the name keeps
// both quotes.
TEST(PathSplitting, Table) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\work\\notes.txt", "C:\\work\\", "notes.txt", ".txt"},
        {"C:notes.txt", "C:", "notes.txt", ".txt"},
        {"notes", "", "notes", ""},
        {"a/b/c.tar.gz", "a/b/", "c.tar.gz", ".gz"},
        {"C:\\dir.d\\file", "C:\\dir.d\\", "file", ""}, // a dot before the last separator
        {"C:\\work\\", "C:\\work\\", "", ""},
        {"page.html", "", "page.html", ".html"},
        {"x.txt;*.log", "", "x.txt;*.log", ".log"},
        {"\"x.txt\"", "", "\"x.txt\"", ".txt"},
        {"name.", "", "name.", "."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Str(PathPart(c.path)), c.dir) << c.path;
        EXPECT_EQ(Str(NamePart(c.path)), c.name) << c.path;
        EXPECT_EQ(Str(ExtensionPart(c.path)), c.ext) << c.path;
    }
    // The table compares text only and cannot tell an absent part from an empty one. Here the null
    // data pointer is the point: callers can test it to learn that there was no directory or no
    // extension at all, whereas "name." does have one, a lone dot.
    EXPECT_EQ(PathPart("plain").data(), nullptr);
    EXPECT_EQ(ExtensionPart("plain").data(), nullptr);
}

// The separator depends on how the path ends. After a slash, a backslash or a drive colon none is
// added, since "C:x" and "C:\x" name different places. An empty path does get one, and an empty
// component still leaves the path ending in a separator.
TEST(AppendPathComponent, SeparatorsAndLimits) {
    struct Case {
        const char* path;
        const char* comp;
        const char* expected;
    } cases[] = {
        {"C:\\work", "x", "C:\\work\\x"},
        {"C:\\work\\", "x", "C:\\work\\x"},
        {"C:/work/", "x", "C:/work/x"},
        {"C:", "x", "C:x"},
        {"", "x", "\\x"},
        {"C:\\work", "", "C:\\work\\"},
    };
    for (const auto& c : cases) {
        std::array<char, 260> buf{};
        // Copies the characters without their terminator; the zeros the buffer was filled with end
        // the string.
        std::copy_n(c.path, std::strlen(c.path), buf.begin());
        EXPECT_TRUE(AppendPathComponent(buf, c.comp));
        EXPECT_STREQ(buf.data(), c.expected) << c.path << " + " << c.comp;
    }
    // At 258 characters nothing is added; a long component is cut at 259.
    std::array<char, 260> full{};
    std::string long258(258, 'a');
    std::copy(long258.begin(), long258.end(), full.begin());
    // 258 characters and a separator make 259, which leaves only the terminator's place in 260
    // bytes. No character of the component would fit, so the separator is not written either.
    EXPECT_FALSE(AppendPathComponent(full, "b"));
    EXPECT_EQ(std::string(full.data()), long258);
    std::array<char, 260> cut{};
    std::string base(250, 'a');
    std::copy(base.begin(), base.end(), cut.begin());
    // 250 characters and the separator make 251, so eight of the sixteen characters fit. The
    // result is false although the buffer has changed, so false does not mean that the path is as
    // it was.
    EXPECT_FALSE(AppendPathComponent(cut, "0123456789ABCDEF"));
    EXPECT_EQ(std::strlen(cut.data()), 259u);
    // A small buffer is never overrun.
    std::array<char, 8> small{'a', 'b', 'c', 0};
    // Three characters, the separator and "def" make seven, and the terminator takes the eighth
    // byte.
    EXPECT_FALSE(AppendPathComponent(small, "defghijk"));
    EXPECT_STREQ(small.data(), "abc\\def");
}

TEST(JoinPathAndName, DirectoryOfTheSpecification) {
    std::array<char, 260> out{};
    // The directory ends at the last separator of the specification, so the whole list
    // "*.txt;*.log" gives way to the name. The next call uses the same buffer again and must
    // replace the longer result completely.
    JoinPathAndName(out, "found.txt", "C:\\data\\*.txt;*.log");
    EXPECT_STREQ(out.data(), "C:\\data\\found.txt");
    JoinPathAndName(out, "found.txt", "*.txt");
    EXPECT_STREQ(out.data(), "found.txt");
    // The output may be the very text it was given.
    std::array<char, 260> same{};
    std::strcpy(same.data(), "D:x\\*.*");
    JoinPathAndName(same, "y", same.data());
    EXPECT_STREQ(same.data(), "D:x\\y");
}

// A run of n dots climbs n-1 levels: "..." from C:\a\b\c gives C:\a. Climbing stops at the root,
// which for a network path is \\srv\share and not the server alone. A path that starts with a
// separator keeps only the root of the current directory.
TEST(BuildFullPath, Table) {
    struct Case {
        const char* current;
        const char* path;
        bool longNames;
        const char* expected;
    } cases[] = {
        {"C:\\work", "foo", true, "C:\\work\\foo"},
        {"C:\\work", "\\foo", true, "C:\\foo"},
        {"C:\\work", "/foo/bar", true, "C:\\foo\\bar"},
        {"C:\\work", "foo\\", true, "C:\\work\\foo\\"},
        {"C:\\work", ".", true, "C:\\work"},
        {"C:\\work", ".\\a\\.\\b", true, "C:\\work\\a\\b"},
        {"C:\\work", "a\\\\b", true, "C:\\work\\a\\b"},
        {"C:\\work\\a", "..\\b", true, "C:\\work\\b"},
        {"C:\\work", "..\\..\\..", true, "C:\\"},
        {"C:\\", "..", true, "C:\\"},
        {"C:\\a\\b\\c", "...", true, "C:\\a"},
        {"C:\\a\\b\\c", "....\\x", true, "C:\\x"},
        {"C:\\a\\b\\c", "x\\...\\y", true, "C:\\a\\b\\y"},
        {"C:\\a\\b", "foo...bar\\...", true, "C:\\a\\b\\foo...bar\\..."}, // a run inside a long name stops the expansion
        {"C:\\a\\b", "x\\...", false, "C:\\a"},
        {"D:\\data", "D:sub", true, "D:\\data\\sub"},
        {"D:\\data", "d:\\x", true, "D:\\x"},
        {"D:\\data", "D:", true, "D:\\data"},
        {"D:\\", "D:", true, "D:\\"},
        {"C:\\work\\", "x", true, "C:\\work\\x"},
        {"\\\\srv\\share\\dir", "..\\..\\x", true, "\\\\srv\\share\\x"},
        {"\\\\srv\\share\\dir", "\\y", true, "\\\\srv\\share\\y"},
    };
    for (const auto& c : cases) {
        std::array<char, 260> out{};
        ASSERT_EQ(BuildFullPath(c.path, c.current, c.longNames, out), 0) << c.current << " | " << c.path;
        EXPECT_STREQ(out.data(), c.expected) << c.current << " | " << c.path;
    }
}

TEST(BuildFullPath, TooLong) {
    std::array<char, 260> out{};
    // Dot runs that would grow past 259 characters fail with code 2.
    EXPECT_EQ(BuildFullPath(std::string(120, '.'), "C:\\a", true, out), 2);
    // A result past 259 characters fails instead of dropping a component.
    const std::string deep = std::string(140, 'x') + "\\" + std::string(114, 'y');
    // The path alone has 140 + 1 + 114 = 255 characters and would fit. "C:\work\" adds eight and
    // makes 263, so the limit has to be checked on the joined result. The next line does the same
    // with a single component: 8 + 253 = 261.
    EXPECT_EQ(BuildFullPath(deep, "C:\\work", true, out), 206);
    EXPECT_EQ(BuildFullPath(std::string(253, 'z'), "C:\\work", true, out), 206);
}

// A directory is named without wildcards on a drive that exists; a wildcard, a missing
// drive or a missing name is not a directory.
TEST(IsDirectorySpec, WildcardsDrivesAndNames) {
    char windows[MAX_PATH] = {};
    // Besides catching a failed call, this makes sure that the first three characters, used below
    // as the drive's root, exist.
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 2u);
    const DWORD drives = GetLogicalDrives();
    char missing = 0;
    // Bit 0 of the mask is drive A:. The search runs down from Z: and stops at the first free
    // letter; if D: to Z: are all taken, the check after it fails the test.
    for (char l = 'Z'; l >= 'D' && missing == 0; --l)
        if (!(drives & (1u << (l - 'A')))) missing = l;
    ASSERT_NE(missing, 0);
    const std::string win = windows;
    const std::string gone = std::string{missing} + ":\\windows";
    struct Case {
        std::string spec;
        int want;
    } cases[] = {
        {win, 1},
        {win + "\\", 1},
        {win.substr(0, 3), 1},
        {win + "\\*.*", 0},
        {win + "\\sys?em32", 0},
        {gone, 0},
        {gone + "\\*.*", 0},
        {win + "\\no such directory here", 0},
        {"", 0},
    };
    // The wanted value is exactly 1, so another nonzero result would fail. The wildcard rows sit
    // below a directory that exists, which shows that the wildcard alone decides them.
    for (const auto& c : cases) EXPECT_EQ(IsDirectorySpec(c.spec.c_str()), c.want) << c.spec;
}

} // namespace
