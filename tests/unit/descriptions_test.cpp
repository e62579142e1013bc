// Description files: the line logic (names plain and quoted, the Ctrl-D extension, line
// removal and appending) and UpdateDescriptions over a scratch directory (the file made
// hidden, removed when its last line goes, purging vanished names, the Descriptions
// setting).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/config/config.h"
#include "shell/config/setdos.h"
#include "shell/files/descriptions.h"

namespace {

// Looks names up in one text that holds the odd cases together. Case is ignored, quotes are taken
// off before comparing, a tab separates as well as a blank, and of two lines for the same name the
// first counts.
TEST(DescriptionLines, FindEntry) {
    // The literals are split after the control character where letters follow, because a hex
    // escape takes in as many hex digits as it finds: "\x04ext" would swallow the e.
    const std::string file = "a.txt First\r\n"
                             "\"two words.txt\" Quoted one\x04" "ext\r\n"
                             "bare\r\n"
                             "B.TXT\tTabbed\n"
                             "a.txt second line ignored\r\n"
                             "\"q.txt\"\r\n"
                             "after.txt past\x1a" "hidden.txt never seen\r\n";
    struct Case {
        const char* name;
        bool found;
        const char* remainder;
    } cases[] = {
        {"a.txt", true, "First"},
        {"A.TXT", true, "First"},
        {"two words.txt", true, "Quoted one\x04" "ext"},
        {"bare", false, ""},       // a plain name without a blank carries nothing
        {"b.txt", true, "Tabbed"}, // a lone LF ends a line too
        {"q.txt", true, ""},
        {"after.txt", true, "past"},
        {"hidden.txt", false, ""}, // after the Ctrl-Z
        {"two", false, ""},
    };
    for (const Case& c : cases) {
        // A view into the file text, not a copy, so it is good for as long as that text is
        // unchanged.
        std::string_view rest;
        EXPECT_EQ(FindDescriptionEntry(file, c.name, rest), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(rest, c.remainder) << c.name;
        }
    }
}

// The extension runs from the Ctrl-D, which is included, to the end of the line. A Ctrl-D on the
// next line belongs to another entry and is not found.
TEST(DescriptionLines, ExtensionAndEntryLine) {
    EXPECT_EQ(DescriptionExtension("text\x04" "more"), "\x04" "more");
    EXPECT_EQ(DescriptionExtension("text only"), "");
    EXPECT_EQ(DescriptionExtension("text\r\n\x04" "next"), "");
    // "keep" is what the old line held after its name. A new description replaces the text before
    // the Ctrl-D and leaves the extension: "New" with "\x04ext" gives "New\x04ext". With an empty
    // description the old text is kept whole, as in the last row. What follows the line end in
    // "keep" is dropped, so the next entry isn't written twice.
    struct Case {
        const char* name;
        const char* description;
        const char* keep;
        const char* line;
    } cases[] = {
        {"a.txt", "Hello", "", "a.txt Hello\r\n"},
        {"my file.txt", "Hello", "", "\"my file.txt\" Hello\r\n"},
        {"a.txt", "New", "\x04" "ext\r\nnext line", "a.txt New\x04" "ext\r\n"},
        {"a.txt", "", "Old\x04" "x", "a.txt Old\x04" "x\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(DescriptionEntryLine(c.name, c.description, c.keep), c.line) << c.name;
}

// One pass takes out the target's line and those of vanished names, then adds the new line at the
// end. The result tells whether the text changed, so a caller can skip writing the file. When a
// line is added, a last line without an ending gets one first, or the two would run together, and
// anything from a Ctrl-Z on is cut, or the new line would lie hidden behind it.
TEST(DescriptionLines, Rewrite) {
    // Compares with "also gone" without quotes, so the row passes only if quoted names are handed
    // over bare.
    auto gone = [](std::string_view n) { return n == "gone.txt" || n == "also gone"; };
    struct Case {
        const char* before;
        const char* target;
        bool purge;
        const char* append;
        bool changed;
        const char* after;
    } cases[] = {
        {"a.txt A\r\nb.txt B\r\n", "A.TXT", false, "", true, "b.txt B\r\n"},
        {"a.txt A\r\nb.txt B\r\n", "c.txt", false, "", false, "a.txt A\r\nb.txt B\r\n"},
        {"a.txt A\r\n", "a.txt", false, "a.txt New\r\n", true, "a.txt New\r\n"},
        {"a.txt A\r\n", "a.txt", false, "", true, ""},
        {"\"x y\" Q\r\nz.txt Z\r\n", "x y", false, "", true, "z.txt Z\r\n"},
        {"gone.txt G\r\n\"also gone\" H\r\nkeep.txt K\r\n", "", true, "", true, "keep.txt K\r\n"},
        {"keep.txt K\r\n", "", true, "", false, "keep.txt K\r\n"},
        {"a.txt A\r\nlast.txt no end", "new.txt", false, "new.txt N\r\n", true,
         "a.txt A\r\nlast.txt no end\r\nnew.txt N\r\n"},
        {"a.txt A\r\n\x1ajunk", "b.txt", false, "b.txt B\r\n", true, "a.txt A\r\nb.txt B\r\n"},
        {"", "a.txt", false, "a.txt A\r\n", true, "a.txt A\r\n"},
    };
    for (const Case& c : cases) {
        std::string text = c.before;
        std::function<bool(std::string_view)> vanished;
        // An empty function means that no names are checked, which is how a rewrite without
        // purging is asked for.
        if (c.purge) vanished = gone;
        EXPECT_EQ(RewriteDescriptions(text, c.target, vanished, c.append), c.changed) << c.before;
        EXPECT_EQ(text, c.after) << c.before;
    }
}

// Gives each test a directory with three real files in it, because purging goes by whether a named
// file exists.
class DescriptionFiles : public ::testing::Test {
protected:
    std::string dir; // ends with a backslash

    void SetUp() override {
        LoadDefaults(Config);
        // The name is a global setting that a test may change, so it is set again before each
        // test.
        SetDescriptionFileName("DESCRIPT.ION");
        char temp[MAX_PATH], unique[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        GetTempFileNameA(temp, "kds", 0, unique);
        DeleteFileA(unique);
        ASSERT_TRUE(CreateDirectoryA(unique, nullptr));
        dir = std::string(unique) + "\\";
        for (const char* n : {"a.txt", "b.txt", "my file.txt"}) Make(n);
    }
    void TearDown() override {
        // Deletes whatever files are found, hidden ones included, but does not go into
        // subdirectories. A test that makes one must empty and remove it itself, or the scratch
        // directory stays.
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::string p = dir + fd.cFileName;
                SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(p.c_str());
            } while (FindNextFileA(h, &fd));
            // The search holds the directory open, so it is closed before the directory is
            // removed.
            FindClose(h);
        }
        RemoveDirectoryA(dir.c_str());
    }
    void Make(const std::string& name, const std::string& data = "x") {
        HANDLE h = CreateFileA((dir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &done, nullptr);
        CloseHandle(h);
    }
    std::string Read(const std::string& name) {
        std::string s;
        HANDLE h = CreateFileA((dir + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return "<missing>";
        char buf[4096];
        DWORD got = 0;
        while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) s.append(buf, got);
        CloseHandle(h);
        return s;
    }
    std::string P(const std::string& name) const { return dir + name; }
    std::string Describe(const std::string& name) {
        // The buffer starts with other text, so a file without a description passes only if the
        // call really empties it.
        char text[DescriptionTextMax + 1] = "stale";
        EXPECT_EQ(GetDescription(P(name).c_str(), text), 0);
        return text;
    }
};

// The first description creates the file, the second adds to it, and the lines stand in the order
// of the calls. Quotes are used just for the name with a blank.
TEST_F(DescriptionFiles, NewFileIsHiddenAndQuotesNamesWithBlanks) {
    EXPECT_EQ(SetDescription(P("my file.txt").c_str(), "Spaced"), 0);
    EXPECT_EQ(SetDescription(P("a.txt").c_str(), "Plain"), 0);
    EXPECT_EQ(Read("DESCRIPT.ION"), "\"my file.txt\" Spaced\r\na.txt Plain\r\n");
    const DWORD attrs = GetFileAttributesA(P("DESCRIPT.ION").c_str());
    EXPECT_EQ(attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(Describe("MY FILE.TXT"), "Spaced");
    EXPECT_EQ(Describe("b.txt"), "");
}

TEST_F(DescriptionFiles, ChangeKeepsExtensionAndEmptyTextRemovesLastLine) {
    Make("DESCRIPT.ION", "a.txt  Old text\x04" "secret\r\nb.txt Bee\r\n");
    // Neither the second blank after the name nor the part from the Ctrl-D on belongs to the
    // description shown.
    EXPECT_EQ(Describe("a.txt"), "Old text");
    EXPECT_EQ(SetDescription(P("a.txt").c_str(), "New"), 0);
    // A changed entry moves to the end, since the old line is taken out and a new one appended.
    // The extension goes along.
    EXPECT_EQ(Read("DESCRIPT.ION"), "b.txt Bee\r\na.txt New\x04" "secret\r\n");
    // An empty text keeps a line that still has an extension.
    EXPECT_EQ(SetDescription(P("a.txt").c_str(), ""), 0);
    EXPECT_EQ(Read("DESCRIPT.ION"), "b.txt Bee\r\na.txt \x04" "secret\r\n");
    EXPECT_EQ(SetDescription(P("b.txt").c_str(), ""), 0);
    EXPECT_EQ(Read("DESCRIPT.ION"), "a.txt \x04" "secret\r\n");
    Make("DESCRIPT.ION", "b.txt Bee\r\n");
    EXPECT_EQ(SetDescription(P("b.txt").c_str(), ""), 0);
    // Removing the last line deletes the file, so no empty description file is left in the
    // directory.
    EXPECT_EQ(Read("DESCRIPT.ION"), "<missing>");
    // Nothing to remove and no file: no error.
    EXPECT_EQ(SetDescription(P("b.txt").c_str(), ""), 0);
}

TEST_F(DescriptionFiles, CopyAndPurge) {
    Make("DESCRIPT.ION", "a.txt Aye\x04" "x\r\nb.txt Bee\r\ngone.txt Gone\r\n");
    char other[MAX_PATH];
    const std::string sub = dir + "sub";
    ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    lstrcpyA(other, (sub + "\\copy.txt").c_str());
    // The entry goes to the description file of the target's directory, under the target's name
    // and with its extension. No file "copy.txt" is ever made, so the copy works from the names
    // alone.
    EXPECT_EQ(CopyDescription(P("a.txt").c_str(), other), 0);
    EXPECT_EQ(Read("sub\\DESCRIPT.ION"), "copy.txt Aye\x04" "x\r\n");
    // A source without a description leaves the target's alone.
    EXPECT_EQ(CopyDescription(P("my file.txt").c_str(), other), 0);
    EXPECT_EQ(Read("sub\\DESCRIPT.ION"), "copy.txt Aye\x04" "x\r\n");
    // Copying onto a described target in the same directory replaces its entry.
    EXPECT_EQ(CopyDescription(P("a.txt").c_str(), P("b.txt").c_str()), 0);
    // "gone.txt" is still listed: a copy touches the target's line and does not clean up others.
    // That is left to the purge below.
    EXPECT_EQ(Read("DESCRIPT.ION"), "a.txt Aye\x04" "x\r\ngone.txt Gone\r\nb.txt Aye\x04" "x\r\n");
    EXPECT_EQ(PurgeDescriptions(dir.c_str()), 0);
    EXPECT_EQ(Read("DESCRIPT.ION"), "a.txt Aye\x04" "x\r\nb.txt Aye\x04" "x\r\n");
    DeleteFileA(P("a.txt").c_str());
    DeleteFileA(P("b.txt").c_str());
    // The directory may be given with or without its last backslash. Both described files are gone
    // by now, so no line remains and the description file goes too.
    EXPECT_EQ(PurgeDescriptions(dir.substr(0, dir.size() - 1).c_str()), 0);
    EXPECT_EQ(Read("DESCRIPT.ION"), "<missing>");
    SetFileAttributesA((sub + "\\DESCRIPT.ION").c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA((sub + "\\DESCRIPT.ION").c_str());
    RemoveDirectoryA(sub.c_str());
}

// Copies several descriptions in one call. The target's old "b.txt" line is replaced, "keep.txt"
// is not among the pairs and stays in front, and the new lines follow in the order of the pairs.
// "none.txt" has no description, so it adds no line and is no error.
TEST_F(DescriptionFiles, ManyCopiesAtOnce) {
    Make("DESCRIPT.ION", "a.txt Aye\x04" "x\r\nb.txt Bee\r\n\"my file.txt\" Spaced\r\n");
    const std::string sub = dir + "sub";
    ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    Make("sub\\DESCRIPT.ION", "b.txt stale\r\nkeep.txt Kept\r\n");
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {P("a.txt"), sub + "\\a.txt"},
        {P("none.txt"), sub + "\\none.txt"},
        {P("b.txt"), sub + "\\b.txt"},
        {P("my file.txt"), sub + "\\two words.txt"},
    };
    EXPECT_EQ(CopyDescriptions(pairs), 0);
    EXPECT_EQ(Read("sub\\DESCRIPT.ION"),
              "keep.txt Kept\r\na.txt Aye\x04" "x\r\nb.txt Bee\r\n\"two words.txt\" Spaced\r\n");
    SetFileAttributesA((sub + "\\DESCRIPT.ION").c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA((sub + "\\DESCRIPT.ION").c_str());
    RemoveDirectoryA(sub.c_str());
}

// With the setting off a copy returns success without touching the file, so copying goes on
// normally. Reading and setting a description on request still work.
TEST_F(DescriptionFiles, SettingOffLeavesCopiesAloneButNotDescribe) {
    Config.Descriptions = 0;
    Make("DESCRIPT.ION", "a.txt Aye\r\n");
    EXPECT_EQ(CopyDescription(P("a.txt").c_str(), P("b.txt").c_str()), 0);
    EXPECT_EQ(Read("DESCRIPT.ION"), "a.txt Aye\r\n");
    EXPECT_EQ(Describe("a.txt"), "Aye");
    EXPECT_EQ(SetDescription(P("b.txt").c_str(), "Bee"), 0);
    EXPECT_EQ(Read("DESCRIPT.ION"), "a.txt Aye\r\nb.txt Bee\r\n");
}

// Both the update and the name that listings use follow the name set here. "DESCRIPT.ION" must not
// appear beside it.
TEST_F(DescriptionFiles, CurrentNameIsUsed) {
    SetDescriptionFileName("FILES.BBS");
    EXPECT_EQ(SetDescription(P("a.txt").c_str(), "Aye"), 0);
    EXPECT_EQ(Read("FILES.BBS"), "a.txt Aye\r\n");
    EXPECT_EQ(Read("DESCRIPT.ION"), "<missing>");
    EXPECT_STREQ(ListingDescriptionName(), "FILES.BBS");
    SetDescriptionFileName("DESCRIPT.ION");
}

} // namespace
