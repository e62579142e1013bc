// COPY's target-name rule, and the one-file copier's modes over a scratch directory:
// text-mode joins stop at a Ctrl-Z and end with one, binary copies keep every byte, a
// failed new target is taken away.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <string>

#include "shell/config/config.h"
#include "shell/files/copy.h"
#include "std_capture.h"

namespace {

// A table test: each row gives a target pattern, a source path and the name expected from them.
// The directory comes from the pattern and the last part is matched by position. For "x?y.*" over
// "abc.log", x replaces a, ? takes b, y replaces c, and the star after the dot takes "log", giving
// "xby.log". In "a*.*" over "bcd.e" the star picks up from the second character, giving "acd.e".
TEST(BuildTargetName, Patterns) {
    struct Case {
        const char* pattern;
        const char* source;
        const char* target;
    } cases[] = {
        {"C:\\d\\*.*", "C:\\s\\file.txt", "C:\\d\\file.txt"},
        {"C:\\d\\*.bak", "C:\\s\\file.txt", "C:\\d\\file.bak"},
        {"C:\\d\\*.*", "C:\\s\\noext", "C:\\d\\noext"},          // the trailing dot goes
        {"C:\\d\\*", "C:\\s\\a.b.c", "C:\\d\\a.b.c"},
        {"C:\\d\\???.txt", "C:\\s\\abcdef.doc", "C:\\d\\abc.txt"},
        {"C:\\d\\x?y.*", "C:\\s\\abc.log", "C:\\d\\xby.log"},
        {"C:\\d\\new.txt", "C:\\s\\old.doc", "C:\\d\\new.txt"},
        {"C:\\d\\*x.q", "C:\\s\\name.txt", "C:\\d\\name.q"},      // text between star and dot ignored
        {"C:\\d\\a*.*", "C:\\s\\bcd.e", "C:\\d\\acd.e"},
        {"C:\\d\\*.", "C:\\s\\file.txt", "C:\\d\\file"},
        {"C:\\d\\..", "C:\\s\\file.txt", "C:\\d\\.."},
        {"*.new", "C:\\s\\file.txt", "file.new"},
    };
    for (const Case& c : cases) {
        std::array<char, 260> out{};
        BuildTargetName(out, c.pattern, c.source);
        EXPECT_STREQ(out.data(), c.target) << c.pattern << " " << c.source;
    }
    // Never past the buffer.
    std::array<char, 8> small{};
    // "C:\dir\" is seven characters, so with its terminating zero it fills the eight bytes exactly
    // and nothing of "longname.txt" fits.
    BuildTargetName(small, "C:\\dir\\*.*", "C:\\s\\longname.txt");
    EXPECT_EQ(std::string(small.data()), "C:\\dir\\");
}

// Gives each test a scratch directory of its own and helpers that take names relative to it.
class CopyOneFileTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        LoadDefaults(Config);
        char temp[MAX_PATH], unique[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // With a unique number of 0 this call also creates the file, so it has to be deleted
        // before a directory can take the same name.
        GetTempFileNameA(temp, "kcp", 0, unique);
        DeleteFileA(unique);
        ASSERT_TRUE(CreateDirectoryA(unique, nullptr));
        dir = std::string(unique) + "\\";
    }
    void TearDown() override {
        // Cleanup goes by this list. A test that makes a file under another name must add it here,
        // or the directory is not empty and RemoveDirectoryA leaves it behind.
        for (const char* n : {"a", "b", "c", "t", "ro"}) {
            // DeleteFileA refuses a read-only file, so the attributes are cleared first.
            SetFileAttributesA(P(n).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(P(n).c_str());
        }
        RemoveDirectoryA(dir.c_str());
    }
    std::string P(const std::string& n) const { return dir + n; }
    void Write(const std::string& n, const std::string& data) {
        HANDLE h = CreateFileA(P(n).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &done, nullptr);
        CloseHandle(h);
    }
    std::string Read(const std::string& n) {
        std::string s;
        HANDLE h = CreateFileA(P(n).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // The marker tells a file that can't be opened from one that is there but empty, which
        // reads as "".
        if (h == INVALID_HANDLE_VALUE) return "<missing>";
        char buf[512];
        DWORD got = 0;
        while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) s.append(buf, got);
        CloseHandle(h);
        return s;
    }
};

TEST_F(CopyOneFileTest, TextJoinAndBinaryCopy) {
    Write("a", "one\x1a" "junk");
    Write("b", "two");
    // The length is given because the text holds a zero byte: 5 + 1 + 4 = 10. Without it the
    // string would end at "three".
    Write("c", std::string("three\0four", 10));
    int64_t offset = 0;
    const uint32_t join = CopyAppend | CopySourceText;
    // The first part overwrites and the later ones append. The same offset variable goes through
    // the three calls and carries the join position from one to the next.
    EXPECT_EQ(CopyOneFile(P("t").c_str(), P("a").c_str(), join | CopyOverwrite, offset), 0);
    EXPECT_EQ(CopyOneFile(P("t").c_str(), P("b").c_str(), join, offset), 0);
    EXPECT_EQ(CopyOneFile(P("t").c_str(), P("c").c_str(), join, offset), 0);
    EXPECT_EQ(Read("t"), std::string("onetwothree\0four\x1a", 17));
    // The parts add 3 + 3 + 10 = 16 bytes and the closing Ctrl-Z makes 17. The offset stops at the
    // Ctrl-Z, so a further part would replace it.
    EXPECT_EQ(offset, 16);

    // A binary append goes after everything, Ctrl-Z included.
    offset = 0;
    // Without the text flag the Ctrl-Z is plain data, so "junk" is copied too.
    EXPECT_EQ(CopyOneFile(P("t").c_str(), P("a").c_str(), CopyOverwrite, offset), 0);
    EXPECT_EQ(CopyOneFile(P("t").c_str(), P("b").c_str(), CopyAppend | CopySourceBinary, offset), 0);
    EXPECT_EQ(Read("t"), "one\x1a" "junktwo");
    // Appending text to an existing file starts at its first Ctrl-Z.
    offset = 0;
    EXPECT_EQ(CopyOneFile(P("t").c_str(), P("b").c_str(), CopyAppend | CopySourceText, offset), 0);
    // The Ctrl-Z sits at position 3, so "two" is written from there. What followed it, "junktwo",
    // must be cut off and not merely overwritten in part.
    EXPECT_EQ(Read("t"), "onetwo\x1a");
}

TEST_F(CopyOneFileTest, ErrorsAndAttributes) {
    Write("a", "data");
    int64_t offset = 0;
    const std::string err = CaptureStd(STD_ERROR_HANDLE, [&] {
        // The two names differ in case alone and so mean the same file, which has to be noticed
        // before the overwrite empties it.
        EXPECT_EQ(CopyOneFile(P("a").c_str(), P("A").c_str(), CopyOverwrite, offset), 2);
        EXPECT_EQ(CopyOneFile(P("t").c_str(), P("missing").c_str(), CopyOverwrite | CopySourceText, offset), 2);
    });
    EXPECT_EQ(Read("t"), "<missing>");
    EXPECT_NE(err.find("Can't COPY or MOVE file to itself"), std::string::npos) << err;
    // Copies get archive and lose read-only unless asked to keep it.
    Write("ro", "x");
    SetFileAttributesA(P("ro").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(CopyOneFile(P("b").c_str(), P("ro").c_str(), CopyOverwrite, offset), 0);
    // 0x27 covers read-only (1), hidden (2), system (4) and archive (0x20), so other attributes
    // the file system may set don't disturb the comparison.
    EXPECT_EQ(GetFileAttributesA(P("b").c_str()) & 0x27, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    // The first copy left "b" hidden. Clearing that shows that the next result comes from the
    // source and not from the old target.
    SetFileAttributesA(P("b").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(CopyOneFile(P("b").c_str(), P("ro").c_str(), CopyOverwrite | CopyKeepReadOnly, offset), 0);
    EXPECT_EQ(GetFileAttributesA(P("b").c_str()) & 0x27,
              FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    // A plain source over a target with other attributes: the system may refuse to replace
    // a hidden or system file; a copy that is made is plain.
    Write("c", "plain");
    SetFileAttributesA(P("c").c_str(), FILE_ATTRIBUTE_ARCHIVE);
    for (DWORD before : {DWORD{FILE_ATTRIBUTE_NORMAL}, DWORD{FILE_ATTRIBUTE_HIDDEN},
                         DWORD{FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE}}) {
        SetFileAttributesA(P("b").c_str(), before);
        // A refusal is allowed here, so its message is captured to keep it out of the test output
        // and is not examined.
        const std::string quiet = CaptureStd(STD_ERROR_HANDLE, [&] {
            if (CopyOneFile(P("b").c_str(), P("c").c_str(), CopyOverwrite, offset) == 0) {
                EXPECT_EQ(GetFileAttributesA(P("b").c_str()) & 0x27, DWORD{FILE_ATTRIBUTE_ARCHIVE}) << before;
                EXPECT_EQ(Read("b"), "plain") << before;
            }
        });
    }
}

} // namespace
