// Redirection end to end: files, appending over Ctrl+Z, each stream on its own, devices,
// input and output together, quoted operators, and no leaked handle over many commands.
#include <gtest/gtest.h>

#include <string>

#include "support/helper_copies.h"
#include "support/run_kiv.h"

namespace {

// The old text is 28 bytes and the new one 10, so a file that was not truncated would show a
// leftover tail.
TEST(RedirectEndToEnd, CreateTruncateAndAppend) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\x.txt", "old contents that are longer");
    RunResult r = RunKiv("/C echo hi > x.txt & echo more >> x.txt & echo done", InDir(dir));
    EXPECT_EQ(r.out, "done\r\n") << r.err;
    EXPECT_EQ(ReadFileBytes(dir + "\\x.txt"), "hi\r\nmore\r\n");
    // The explicit length 4 covers "a", CR, LF and the Ctrl+Z byte. Appending overwrites that last
    // byte, so "b" follows the first line directly.
    WriteFileBytes(dir + "\\z.txt", std::string("a\r\n\x1a", 4));
    RunKiv("/C echo b>>z.txt", InDir(dir));
    EXPECT_EQ(ReadFileBytes(dir + "\\z.txt"), "a\r\nb\r\n");
}

// The helper writes its first word to standard output and its second to the error stream. In ">
// o.txt 2>&1" the order matters: the error stream joins the output after that has gone to the
// file. A NUL at the end of a path is the device even where the directory does not exist.
TEST(RedirectEndToEnd, EachStreamOnItsOwn) {
    const std::string dir = ScratchDir();
    CopyHelper(dir, "streams", "streams.exe");
    struct Case {
        const char* command;
        const char* out;
        const char* err;
        // Null where the case leaves no file to check; inFile is then null too.
        const char* file;
        const char* inFile;
    } cases[] = {
        {"streams out err 2> e.txt", "out\r\n", "", "e.txt", "err\r\n"},
        {"streams out err >& all.txt", "", "", "all.txt", "out\r\nerr\r\n"},
        {"streams out err >&> e2.txt", "out\r\n", "", "e2.txt", "err\r\n"},
        {"streams out err > o.txt 2>&1", "", "", "o.txt", "out\r\nerr\r\n"},
        {"streams out err >&2", "", "out\r\nerr\r\n", nullptr, nullptr},
        {"streams out err > nul", "", "err\r\n", nullptr, nullptr},
        {"streams out err >& C:\\no\\such\\dir\\NUL", "", "", nullptr, nullptr},
    };
    // The cases share one directory, so each that writes a file uses a name of its own.
    for (const Case& c : cases) {
        RunResult r = RunKiv(std::string("/C ") + c.command, InDir(dir));
        EXPECT_EQ(r.out, c.out) << c.command;
        EXPECT_EQ(r.err, c.err) << c.command;
        if (c.file != nullptr) {
            EXPECT_EQ(ReadFileBytes(dir + "\\" + c.file), c.inFile) << c.command;
        }
    }
}

// The upper-case result proves that the helper copied as sort.exe ran and not the system's SORT,
// which would leave the letters alone.
TEST(RedirectEndToEnd, InputAndOutputTogether) {
    const std::string dir = ScratchDir();
    CopyHelper(dir, "filter", "sort.exe");
    WriteFileBytes(dir + "\\in.txt", "abc\r\ndef\r\n");
    RunResult r = RunKiv("/C sort < in.txt > out.txt", InDir(dir));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFileBytes(dir + "\\out.txt"), "ABC\r\nDEF\r\n");
    // The output file is created before the missing input is noticed; the command, and the
    // rest of its line, do not run.
    r = RunKiv("/C sort < missing.txt > made.txt & echo next", InDir(dir));
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(PathExists(dir + "\\made.txt"));
    EXPECT_NE(r.err.find("missing.txt"), std::string::npos) << r.err;
    // Input duplicated from another descriptor: the '&' of "<&" splits no command.
    r = RunKiv("/C sort 3< in.txt <&3 > dup.txt & echo next", InDir(dir));
    EXPECT_EQ(r.out, "next\r\n") << r.err;
    EXPECT_EQ(ReadFileBytes(dir + "\\dup.txt"), "ABC\r\nDEF\r\n");
}

// The bare "and" between the two quoted parts checks that quoting ends and starts again correctly.
// The quotes themselves stay in the output.
TEST(RedirectEndToEnd, QuotedOperatorIsText) {
    RunResult r = RunKiv("/C echo \"a > b\" and \"c < d\"");
    EXPECT_EQ(r.out, "\"a > b\" and \"c < d\"\r\n");
    EXPECT_EQ(r.err, "");
}

// The whole command is refused: nothing is echoed and b.txt is not created. The error text names
// the second redirection, operator included. Whether a.txt exists afterwards is left open.
TEST(RedirectEndToEnd, SecondRedirectionOfOneStreamIsRefused) {
    const std::string dir = ScratchDir();
    RunResult r = RunKiv("/C echo x > a.txt > b.txt", InDir(dir));
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(PathExists(dir + "\\b.txt"));
    EXPECT_NE(r.err.find("> b.txt"), std::string::npos) << r.err;
}

// Counts from the handle probe: "handles N" lines in the shell's output.
std::vector<unsigned> HandleCounts(const std::string& out) {
    std::vector<unsigned> counts;
    // Starting again at at + 1 finds the next match without seeing the same one twice.
    for (size_t at = out.find("handles "); at != std::string::npos; at = out.find("handles ", at + 1)) {
        // "handles " is 8 characters long and stoul stops at the first non-digit, so "handles 57"
        // followed by a line end gives 57.
        counts.push_back(static_cast<unsigned>(std::stoul(out.substr(at + 8))));
    }
    return counts;
}

// All commands go through the input of one shell, so a handle left open by any of them would still
// be there at the second count.
TEST(RedirectEndToEnd, ThousandRedirectedCommandsLeakNoHandle) {
    const std::string dir = ScratchDir();
    CopyHelper(dir, "handlecount", "handlecount.exe");
    WriteFileBytes(dir + "\\in.txt", "x\r\n");
    std::string input = "handlecount\r\n";
    for (int i = 0; i < 1000; ++i) {
        // Each kind runs 250 times. The refused one is included because an error must also release
        // what was opened before it.
        switch (i % 4) {
        case 0: input += "echo x > nul\r\n"; break;
        case 1: input += "echo x >> log.txt 2>&1\r\n"; break;
        case 2: input += "echo x < in.txt >&> nul\r\n"; break;
        default: input += "echo x > a.txt > b.txt\r\n"; break; // refused: error 85
        }
    }
    input += "handlecount\r\nexit\r\n";
    RunOptions options = InDir(dir, input);
    options.timeoutMs = 240000;
    RunResult r = RunKiv("", options);
    const std::vector<unsigned> counts = HandleCounts(r.out);
    // ASSERT stops the test here, since the next lines index both counts.
    ASSERT_EQ(counts.size(), 2u) << r.out.substr(0, 2000);
    // Two zeros would be equal as well and would prove nothing.
    EXPECT_GT(counts[0], 0u);
    EXPECT_EQ(counts[1], counts[0]);
    // Each append adds "x", CR and LF, so 250 of them make 750 bytes; this shows that the commands
    // between the two counts really ran.
    EXPECT_EQ(ReadFileBytes(dir + "\\log.txt").size(), 250u * 3);
}

} // namespace
