// LIST end to end where no console is needed: the switch and usage errors, files that are
// not there, and the help topic. The viewer itself is tested at the console
// (tests/screen/list_*.sh).
#include <gtest/gtest.h>

#include <string>

#include "support/run_kiv.h"

namespace {

TEST(ListCommand, ErrorsBeforeTheViewerStarts) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\a.txt", "one\r\n");
    struct Case {
        const char* args;
        const char* out;
        const char* errPart; // a part of the error output
    } cases[] = {
        {"/C list nosuch.txt & echo r=%_?", "r=2\r\n", "File not found."},
        {"/C list /q a.txt & echo r=%_?", "r=2\r\n", "Usage : LIST [/A:-rhsda /HSWX] [d:][path]name..."},
        {"/C list c:\\kiv-no-such-dir\\*.txt & echo r=%_?", "r=2\r\n", "Path not found."},
        {"/C list /a:d a.txt & echo r=%_?", "r=2\r\n", "File not found."},
        {"/C list /[s100] a.txt & echo r=%_?", "r=2\r\n", "File not found."},
    };
    for (const auto& c : cases) {
        RunOptions o;
        o.cwd = dir;
        const RunResult r = RunKiv(c.args, o);
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST(ListCommand, HelpTopic) {
    const RunResult r = RunKiv("/C list /?");
    EXPECT_EQ(r.out.rfind("LIST [/A:-rhsda /HSWX] [d:][path]name...\r\n", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
}

} // namespace
