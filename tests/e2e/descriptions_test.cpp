// Descriptions end to end: DESCRIBE with texts and with lines read from redirected input,
// quoted names, the hidden new file, @DESCRIPT and _dname, SETDOS /D, and the descriptions
// COPY and MOVE take along (or leave alone when the setting is off).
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

TEST(Describe, TextsQuotedNamesAndTheFunction) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\a.txt", "");
    WriteFileBytes(dir + "\\b.txt", "");
    WriteFileBytes(dir + "\\my file.txt", "");
    // The text after several names applies to each of them.
    RunResult r = In(dir, "/C describe a.txt \"my file.txt\" \"Shared text\"");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReadFileBytes(dir + "\\DESCRIPT.ION"), "a.txt Shared text\r\n\"my file.txt\" Shared text\r\n");
    const DWORD attrs = GetFileAttributesA((dir + "\\DESCRIPT.ION").c_str());
    EXPECT_EQ(attrs & FILE_ATTRIBUTE_HIDDEN, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    r = In(dir, "/C echo [%@descript[\"my file.txt\"]] [%@descript[b.txt]] %_dname");
    EXPECT_EQ(r.out, "[Shared text] [] DESCRIPT.ION\r\n");

    r = In(dir, "/C describe");
    EXPECT_TRUE(Has(r.err, "Usage : DESCRIBE")) << r.err;
    r = In(dir, "/C describe /x a.txt");
    EXPECT_TRUE(Has(r.err, "Usage : DESCRIBE")) << r.err;
    r = In(dir, "/C describe missing.txt \"x\"");
    EXPECT_TRUE(Has(r.err, "missing.txt")) << r.err;
    EXPECT_FALSE(Has(ReadFileBytes(dir + "\\DESCRIPT.ION"), "missing"));
    r = In(dir, "/C describe /?");
    EXPECT_TRUE(Has(r.out, "DESCRIBE [/A:-rhsda]")) << r.out;
}

TEST(Describe, LinesFromInputKeepTheExtensionAndEmptyOnesRemove) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\a.txt", "");
    WriteFileBytes(dir + "\\b.txt", "");
    WriteFileBytes(dir + "\\DESCRIPT.ION", "a.txt old\x04" "kept\r\nb.txt bee\r\n");
    RunResult r = In(dir, "/C describe a.txt b.txt", "changed\r\n\r\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(dir + "\\DESCRIPT.ION"), "a.txt changed\x04" "kept\r\n");
    // The end of the input ends the command; the rest is left alone.
    r = In(dir, "/C describe a.txt b.txt", "");
    EXPECT_EQ(ReadFileBytes(dir + "\\DESCRIPT.ION"), "a.txt changed\x04" "kept\r\n");
    WriteFileBytes(dir + "\\DESCRIPT.ION", "a.txt only\r\n");
    r = In(dir, "/C describe a.txt", "\r\n");
    EXPECT_FALSE(PathExists(dir + "\\DESCRIPT.ION"));
}

TEST(Describe, CopyAndMoveTakeDescriptionsAlong) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\a.txt", "a");
    WriteFileBytes(dir + "\\b.txt", "b");
    CreateDirectoryA((dir + "\\d").c_str(), nullptr);
    WriteFileBytes(dir + "\\DESCRIPT.ION", "a.txt first\r\nb.txt second\r\n");
    RunResult r = In(dir, "/C copy /q a.txt d\\c.txt");
    EXPECT_EQ(ReadFileBytes(dir + "\\d\\DESCRIPT.ION"), "c.txt first\r\n");
    r = In(dir, "/C move /q b.txt d");
    EXPECT_EQ(ReadFileBytes(dir + "\\d\\DESCRIPT.ION"), "c.txt first\r\nb.txt second\r\n");
    EXPECT_EQ(ReadFileBytes(dir + "\\DESCRIPT.ION"), "a.txt first\r\n");
    // With the setting off COPY leaves them alone, DESCRIBE still works.
    r = In(dir, "//Descriptions=No /C copy /q a.txt e.txt & describe e.txt \"own\"");
    EXPECT_EQ(ReadFileBytes(dir + "\\DESCRIPT.ION"), "a.txt first\r\ne.txt own\r\n");
    // SETDOS /D names another file for every command after it.
    r = In(dir, "/C setdos /d\"files.bbs\" & describe a.txt \"other\" & echo %_dname %@descript[a.txt]");
    EXPECT_EQ(r.out, "files.bbs other\r\n");
    EXPECT_EQ(ReadFileBytes(dir + "\\files.bbs"), "a.txt other\r\n");
}

} // namespace
