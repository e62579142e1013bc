// TYPE, TEE and Y end to end: raw and numbered output, Ctrl+Z, devices, wildcards and
// missing files; standard input copied to files, appended, and passed on in pieces.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/run_kiv.h"

namespace {

// Each test fills a scratch directory, runs one command per shell inside it, and compares the
// output, the error text and the resulting files, mostly byte for byte. InDir makes that directory
// the current one, so the bare file names in the command lines reach the files just written, and
// it supplies the standard input. Runs within a test share the directory, so in the TEE test a
// later run builds on the files an earlier one left, and their order matters.
RunResult InDir(const std::string& dir, const std::string& args, const std::string& input = "") {
    RunOptions o;
    o.cwd = dir;
    o.input = input;
    return RunKiv(args, o);
}

TEST(TypeCommand, RawAndNumbered) {
    const std::string dir = ScratchDir();
    // The bare LF comes out as CR LF, but the unfinished last line gains an ending only in the
    // numbered form.
    WriteFileBytes(dir + "\\a.txt", "one\r\ntwo\nthree");
    // The literal is split because "\x1a" followed directly by "after" would take the "a" as
    // another hex digit. Output stops at this character.
    WriteFileBytes(dir + "\\z.txt", "before\r\nmid\x1a" "after\r\n");
    // Nothing is put between files: after a.txt, this one continues the open line as "threea".
    WriteFileBytes(dir + "\\t.txt", "a\tb\r\n");
    struct Case {
        const char* args;
        const char* out;
    } cases[] = {
        {"/C type a.txt", "one\r\ntwo\r\nthree"},
        {"/C type /l a.txt", "   1 : one\r\n   2 : two\r\n   3 : three\r\n"},
        {"/C type z.txt", "before\r\nmid"},
        {"/C type /L z.txt", "   1 : before\r\n   2 : mid\r\n"},
        {"/C type a.txt t.txt", "one\r\ntwo\r\nthreea\tb\r\n"},
        {"/C type nul", ""},
    };
    for (const auto& c : cases) {
        RunResult r = InDir(dir, c.args);
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.err, "") << c.args;
        EXPECT_EQ(r.exitCode, 0) << c.args;
    }
}

TEST(TypeCommand, WildcardsSelectionAndErrors) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\a1.log", "A\r\n");
    // At 3000 bytes this file lies outside the 0 to 100 size range, so neither selection types it.
    WriteFileBytes(dir + "\\big.log", std::string(3000, 'b'));
    WriteFileBytes(dir + "\\h.log", "H\r\n");
    SetFileAttributesA((dir + "\\h.log").c_str(), FILE_ATTRIBUTE_HIDDEN);
    RunResult r = InDir(dir, "/C type /[s0,100] *.log");
    EXPECT_EQ(r.out, "A\r\nH\r\n"); // hidden files are typed too
    // The lower bound may be left out; /a:-h now drops the hidden file too.
    r = InDir(dir, "/C type /a:-h /[s,100] *.log");
    EXPECT_EQ(r.out, "A\r\n");
    // A missing file does not stop the ones after it, but the exit code still reports the failure.
    r = InDir(dir, "/C type missing.txt a1.log");
    EXPECT_EQ(r.out, "A\r\n");
    EXPECT_NE(r.err.find("\"" + dir + "\\missing.txt\"\r\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.exitCode, 2);
    r = InDir(dir, "/C type con a1.log");
    EXPECT_EQ(r.out, "A\r\n");
    EXPECT_NE(r.err.find("\"con\"\r\n"), std::string::npos) << r.err;
    // A bad option stops the command before any file is typed, and is reported without its slash.
    r = InDir(dir, "/C type /x a1.log");
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("\"x\"\r\nUsage : TYPE [/A:-rhsda /LP] [d:][path]name...\r\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.exitCode, 2);
    r = InDir(dir, "/C type");
    EXPECT_EQ(r.err, "Usage : TYPE [/A:-rhsda /LP] [d:][path]name...\r\n");
}

TEST(TeeCommand, CopiesInputToOutputAndFiles) {
    const std::string dir = ScratchDir();
    RunResult r = InDir(dir, "/C tee one.txt two.txt", "alpha\r\nbeta\n");
    EXPECT_EQ(r.out, "alpha\r\nbeta\r\n");
    EXPECT_EQ(ReadFileBytes(dir + "\\one.txt"), "alpha\r\nbeta\r\n");
    EXPECT_EQ(ReadFileBytes(dir + "\\two.txt"), "alpha\r\nbeta\r\n");
    // Appends to the one.txt left by the run above; without /a, as with two.txt next, the old
    // content is replaced.
    r = InDir(dir, "/C tee /a one.txt", "gamma\r\n");
    EXPECT_EQ(ReadFileBytes(dir + "\\one.txt"), "alpha\r\nbeta\r\ngamma\r\n");
    r = InDir(dir, "/C tee two.txt", "new\r\n");
    EXPECT_EQ(ReadFileBytes(dir + "\\two.txt"), "new\r\n");
    r = InDir(dir, "/C tee", "x\r\n");
    EXPECT_EQ(r.err, "Usage : TEE [/A] [d:][path]name...\r\n");
    // A file that cannot be opened stops TEE before it copies anything, so output stays empty.
    r = InDir(dir, "/C tee nodir\\x.txt", "x\r\n");
    EXPECT_NE(r.err.find("\"nodir\\x.txt\"\r\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(TeeCommand, LongLinesGoOnInPieces) {
    const std::string dir = ScratchDir();
    const std::string line(600, 'q');
    RunResult r = InDir(dir, "/C tee piece.txt", line + "\r\nend\r\n");
    // A piece holds 512 characters, so 600 become 512 and 88, each with its own line ending.
    const std::string expected = line.substr(0, 512) + "\r\n" + line.substr(512) + "\r\nend\r\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(ReadFileBytes(dir + "\\piece.txt"), expected);
    r = InDir(dir, "/C y", line + "\r\n");
    EXPECT_EQ(r.out, line.substr(0, 512) + "\r\n" + line.substr(512) + "\r\n");
}

TEST(YCommand, InputThenFiles) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\f.txt", "file\r\n");
    EXPECT_EQ(InDir(dir, "/C y", "in1\r\nin2\r\n").out, "in1\r\nin2\r\n");
    EXPECT_EQ(InDir(dir, "/C y f.txt", "in\r\n").out, "in\r\nfile\r\n");
    // Only the file's lines are numbered, starting at 1; the line from standard input is neither
    // numbered nor counted.
    EXPECT_EQ(InDir(dir, "/C y /l f.txt", "in\r\n").out, "in\r\n   1 : file\r\n");
}

} // namespace
