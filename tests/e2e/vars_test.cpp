// SET, ALIAS, UNSET and UNALIAS through the running shell: stored forms, lookups, listings,
// definition files, the master environment and the limits of the alias list. Aliases are
// kept private (/LA) here so that tests running at the same time cannot see each other's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/shell_lines.h"
#include "support/run_kiv.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(VarsTest, SetShowsChangesAndDeletes) {
    RunResult r = RunLines({"set FOO=bar", "set foo", "set FOO=longer value", "set Foo", "set FOO=", "set foo",
                            "set A B=1", "set a b", "set NAME=x", "unset name", "set name"});
    EXPECT_TRUE(InOrder(r.out, {"bar\r\n", "longer value\r\n", "1\r\n"}));
    EXPECT_TRUE(InOrder(r.err, {"Kivo/NT: Not in environment \"foo\"\r\n", "Not in environment \"name\""}));
}

TEST(VarsTest, SetResultIsTheExitCode) {
    EXPECT_EQ(RunKiv("/C set NOSUCHVARIABLE").exitCode, 2);
    EXPECT_EQ(RunKiv("/C set KIVX=1").exitCode, 0);
    RunResult bad = RunKiv("/C set /x");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(InOrder(bad.err, {"\"/x\"", "Usage : SET [/PR [d:][path]name] name=value\r\n"}));
}

TEST(VarsTest, ListingSkipsDriveEntriesAndShowsComspec) {
    RunResult r = RunLines({"set"});
    EXPECT_FALSE(Contains(r.out, "\n=")) << r.out;
    EXPECT_TRUE(Contains(r.out, "COMSPEC=")) << r.out;
    // COMSPEC names the running shell.
    RunResult c = RunKiv("/C set comspec");
    EXPECT_NE(c.out.find("kiv.exe\r\n"), std::string::npos) << c.out;
}

// The shell keeps its own copy of the environment between changes: lookups, listings,
// child programs and a directory change must all agree with what the system holds.
TEST(VarsTest, EnvironmentCopyAgreesWithTheSystem) {
    const std::string dir = ScratchDir();
    const std::vector<std::string> lines = {
        "set kivq_b=1", "set kivq_a=2", "set KIVQ_B=3", "set kivq_a=", "set kivq_c=4", "cd \\", "cd " + dir,
        "set > list.txt", "echo [%kivq_b] [%kivq_a] [%kivq_c]", "\"" + BinDir() + "envvar.exe\" KIVQ_B kivq_a KIVQ_C",
        "unset kivq_c", "echo [%kivq_c]", "set kivq_c", "exit"};
    RunOptions options;
    for (const std::string& l : lines) options.input += l + "\r\n";
    options.cwd = dir;
    RunResult r = RunKiv("/LA", options);
    EXPECT_TRUE(InOrder(r.out, {"[3] [] [4]\r\n", "KIVQ_B=3\r\n", "kivq_a unset\r\n", "KIVQ_C=4\r\n", "[]\r\n"}))
        << r.out;
    EXPECT_TRUE(Contains(r.err, "Not in environment \"kivq_c\"")) << r.err;
    // The listing holds each name once, with its last value.
    const std::string list = ReadFileBytes(dir + "\\list.txt");
    std::vector<std::string> ours;
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find("\r\n", at);
        if (end == std::string::npos) end = list.size();
        const std::string line = list.substr(at, end - at);
        if (line.size() > 5 && (line.compare(0, 5, "kivq_") == 0 || line.compare(0, 5, "KIVQ_") == 0)) ours.push_back(line);
        at = end + 2;
    }
    ASSERT_EQ(ours.size(), 2u) << list;
    EXPECT_TRUE((ours[0] == "kivq_b=3" || ours[0] == "KIVQ_B=3") && ours[1] == "kivq_c=4") << list;
}

TEST(VarsTest, AliasForms) {
    struct Case {
        const char* define;
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"alias ll dir /w", "ll", "dir /w"},
        {"alias ll = dir /w", "ll", "dir /w"},
        {"alias ll=   dir /w", "ll", "dir /w"},
        {"alias q=`echo a & echo b`", "q", "echo a & echo b"},
        {"alias ab*cd=echo hi", "abc", "echo hi"},
        {"alias ab*cd=echo hi", "ab", "echo hi"},
        {"alias ab*cd=echo hi", "ABCD", "echo hi"},
    };
    for (const Case& c : cases) {
        RunResult r = RunLines({c.define, std::string("alias ") + c.name});
        EXPECT_TRUE(Contains(r.out, std::string(c.shown) + "\r\n")) << c.define << "\n" << r.out;
        EXPECT_EQ(r.err, "") << c.define;
    }
    RunResult miss = RunLines({"alias ab*cd=echo hi", "alias a", "alias abcdx"});
    EXPECT_TRUE(InOrder(miss.err, {"Not an alias \"a\"", "Not an alias \"abcdx\""}));
}

TEST(VarsTest, AliasListingKeepsPlaceAndCase) {
    RunResult r = RunLines({"alias Foo=1", "alias bar=2", "alias FOO=three", "alias"});
    EXPECT_TRUE(Contains(r.out, "Foo=three\r\nbar=2\r\n")) << r.out;
    RunResult empty = RunLines({"alias"});
    EXPECT_TRUE(Contains(empty.err, "No aliases defined")) << empty.err;
}

TEST(VarsTest, UnaliasAndUnsetForms) {
    RunResult r = RunLines({"alias a1=x", "alias a2=y", "alias a3=z", "unalias a1 a3", "alias", "unalias nosuch",
                            "unalias /q nosuch", "unalias *", "alias", "unalias"});
    EXPECT_TRUE(InOrder(r.out, {"a2=y\r\n"}));
    EXPECT_FALSE(Contains(r.out, "a1=")) << r.out;
    // One report for the name without /Q, then the empty list, then the usage line.
    EXPECT_TRUE(InOrder(r.err, {"Not an alias \"nosuch\"\r\n", "No aliases defined\r\n", "Usage : UNALIAS [/Q] name...\r\n"}));
    EXPECT_EQ(r.err.find("nosuch", r.err.find("nosuch") + 1), std::string::npos) << r.err;

    RunResult u = RunLines({"set KV1=1", "set KV2=2", "unset kv1=ignored", "set kv1", "set", "unset *", "set",
                            "set kv2"});
    EXPECT_TRUE(InOrder(u.err, {"Not in environment \"kv1\"", "Not in environment \"kv2\""}));
    // The listing before UNSET * shows the variables, the one after it nothing.
    const size_t first = u.out.find("COMSPEC=");
    ASSERT_NE(first, std::string::npos) << u.out;
    EXPECT_EQ(u.out.find("COMSPEC=", first + 1), std::string::npos) << u.out;
    EXPECT_TRUE(Contains(u.out, "KV2=2\r\n")) << u.out;
}

TEST(VarsTest, MasterEnvironmentIsSeparate) {
    // A second word without '=' names a variable "KIVM two words": nothing to delete.
    RunResult r = RunLines({"set KIVNEW=1", "set /m kivnew", "set /m KIVM=master value", "set /m kivm", "set kivm",
                            "set /m KIVM two words", "set /m kivm", "unset /m kivm", "set /m kivm"});
    EXPECT_TRUE(InOrder(r.out, {"master value\r\n", "master value\r\n"}));
    EXPECT_TRUE(InOrder(r.err, {"Not in environment \"kivnew\"", "Not in environment \"kivm\"",
                                "Not in environment \"kivm\""}));
}

TEST(VarsTest, ReadDefinitionFiles) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\env.txt",
                   ":comment line\r\n"
                   "   KIVR1=one\r\n"
                   "\r\n"
                   "KIVR2=abc^\r\n"
                   "\t  def^\n"
                   "ghi\r\n"
                   "KIVR3=last^\r\n");
    WriteFileBytes(dir + "\\alias.txt", "al1 value^\r\n  more\r\n: not this\r\nal2 `quoted`\r\nal3=`x`\r\n");
    RunOptions o;
    o.cwd = dir;
    o.input = "set /r env.txt\r\nset kivr1\r\nset kivr2\r\nset kivr3\r\nalias /r alias.txt\r\nalias\r\n"
              "set /r nosuch.txt\r\nset /r\r\nexit\r\n";
    RunResult r = RunKiv("/LA", o);
    EXPECT_TRUE(InOrder(r.out, {"one\r\n", "abcdefghi\r\n", "al1=valuemore\r\nal2=quoted\r\nal3=x\r\n"}));
    // The continued line left open at the end of the file is dropped.
    EXPECT_TRUE(InOrder(r.err, {"Not in environment \"kivr3\"", "nosuch.txt", "Usage : SET"}));
}

TEST(VarsTest, DefinitionFileStopsAtFirstError) {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\a.txt", "K1=1\r\n=bad\r\nK2=2\r\n");
    WriteFileBytes(dir + "\\b.txt", "K3=3\r\n");
    RunOptions o;
    o.cwd = dir;
    o.input = "set /r a.txt b.txt\r\nset k1\r\nset k2\r\nset k3\r\nexit\r\n";
    RunResult r = RunKiv("/LA", o);
    EXPECT_TRUE(InOrder(r.err, {"Syntax error \"=bad\"", "Not in environment \"k2\"", "Not in environment \"k3\""}));
    EXPECT_TRUE(Contains(r.out, "1\r\n"));
}

TEST(VarsTest, PrivateAliasListGrowsToItsLimitThenRefuses) {
    const std::string dir = ScratchDir();
    std::string defs;
    const std::string value(200, 'v');
    for (int i = 0; i < 200; ++i) defs.append("a").append(std::to_string(i)).append("=").append(value).append("\r\n");
    WriteFileBytes(dir + "\\many.txt", defs);
    RunOptions o;
    o.cwd = dir;
    o.input = "alias /r many.txt\r\nalias a150 changed\r\nalias a0\r\nalias a1=short\r\nalias a1\r\nalias\r\nexit\r\n";
    RunResult r = RunKiv("/LA", o);
    EXPECT_TRUE(Contains(r.err, "Out of alias space")) << r.err;
    // Every entry stored before the refusal is intact; the refused change left nothing.
    size_t count = 0;
    for (size_t at = r.out.find("=" + value + "\r\n"); at != std::string::npos; at = r.out.find("=" + value + "\r\n", at + 1)) ++count;
    // a0..a158 fit in 32768 bytes under the four-byte reserve (a159 would end at 32850);
    // a1 and a150 were shrunk afterwards.
    EXPECT_EQ(count, 157u) << r.out.size();
    EXPECT_TRUE(InOrder(r.out, {value + "\r\n", "short\r\n", "a0=" + value, "a1=short\r\na2="}));
    EXPECT_FALSE(Contains(r.out, "a159=")) << "refused entries must not appear";
}

} // namespace
