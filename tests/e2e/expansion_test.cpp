// Alias and variable expansion and the prompt, through the running shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/shell_lines.h"
#include "support/run_kiv.h"

namespace {

// Each test types a series of lines into one shell session and looks for the expected pieces of
// output and error text in order. Variables, aliases and the prompt set by one line stay in force
// for the next, so the order of the lines matters.
TEST(ExpansionTest, PercentForms) {
    RunResult r = RunLines({"set KX=hello", "echo %%PATH%%", "echo [%KX] [%KX%] [%KX%%]", "echo ^%KX^%",
                            "set N=KX", "echo %[%N%]", "echo %1", "set 1=one", "echo %1", "echo end%"});
    EXPECT_TRUE(InOrder(r.out, {"%PATH%\r\n", "[hello] [hello] [hello]\r\n", "%KX%\r\n", "hello\r\n", "\r\n",
                                "one\r\n", "end\r\n"}));
    EXPECT_EQ(r.err, "");
}

TEST(ExpansionTest, VariableLoopAndNoRescan) {
    // The doubled percents store %A% as the value of A, so expanding A meets A again. After setdos
    // /x-4 the value is inserted without another scan and prints as it stands.
    RunResult r = RunLines({"set A=%%A%%", "echo %A", "setdos /x-4", "echo %A", "echo [%%]"});
    EXPECT_TRUE(InOrder(r.err, {"Variable loop"}));
    EXPECT_TRUE(InOrder(r.out, {"%A%\r\n", "[%]\r\n"}));
}

TEST(ExpansionTest, BracketNesting) {
    std::string ten = "%KN%";
    // Wraps %KN% in ten bracket levels. The innermost gives KV, the next deep, and the outer ones
    // name unset variables, leaving just "x". The eleventh level added in the last command is
    // reported as a loop.
    for (int i = 0; i < 10; ++i) ten = "%[" + ten + "]";
    RunResult r = RunLines({"set KN=KV", "set KV=deep", "echo [%[%KN%]]", "echo " + ten + "x", "echo %[" + ten + "]y"});
    EXPECT_TRUE(InOrder(r.out, {"[deep]\r\n", "x\r\n"}));
    EXPECT_TRUE(InOrder(r.err, {"Variable loop"}));
}

TEST(ExpansionTest, AliasArgumentsAndCompoundValues) {
    // Arguments beyond the highest one an alias uses are appended, so "e a b c" keeps its c. A
    // leading star bypasses the alias, which makes *d an unknown command.
    RunResult r = RunLines({"alias e=`echo %1 and %2`", "e a b c", "alias d=`echo dir /w`", "d *.txt", "*d",
                            "set Q=`echo a & echo b`", "%Q", "set X=e", "%X p q", "alias loop=loop x", "loop"});
    EXPECT_TRUE(InOrder(r.out, {"a and b c\r\n", "dir /w *.txt\r\n", "a\r\n", "b\r\n", "p and q\r\n"}));
    EXPECT_TRUE(InOrder(r.err, {"Unknown command \"D\"", "Alias loop"}));
}

TEST(ExpansionTest, PromptCodes) {
    RunResult r = RunLines({"set PROMPT=[a$Ib$Kc$Q$G$L$$]$", "echo x"});
    EXPECT_TRUE(InOrder(r.out, {"[a$bc=><$]$x\r\n"}));
    RunResult path = RunLines({"unset /q PROMPT", "echo y", "set PROMPT=$p$g", "echo z", "set PROMPT=$P$G", "echo w"});
    // Cutting at the first output drops the prompts shown before PROMPT was unset.
    const std::string cwd = path.out.substr(path.out.find("y\r\n"));
    // The default prompt shows the directory in brackets; $p lower case, $P as stored.
    EXPECT_NE(cwd.find("[c:\\"), std::string::npos) << path.out;
    EXPECT_NE(path.out.find(">z\r\n"), std::string::npos) << path.out;
    EXPECT_NE(path.out.find("C:\\"), std::string::npos) << path.out;
}

TEST(ExpansionTest, PromptExitCodeAndDrive) {
    // The failed SET leaves 2 as the exit code, which the next prompt shows before the drive
    // letter.
    RunResult r = RunLines({"set PROMPT=($R$N)", "set nosuchvar", "echo x"});
    EXPECT_TRUE(InOrder(r.out, {"(0C)", "(2C)x\r\n"}));
}

} // namespace
