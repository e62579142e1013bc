// Alias and variable expansion in-process: every % form, argument substitution, the loop
// guards, the limits and the flags that switch parts off.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/config/config.h"
#include "shell/core/shell_state.h"
#include "shell/text/messages.h"
#include "shell/vars/expand.h"
#include "shell/vars/lists.h"

namespace {

// Batch arguments of a pretend running batch file.
std::vector<char*> BatchArgs;
// Number of arguments shifted away; with 1, %1 reads the element at index 2 of BatchArgs.
int BatchShift = 0;
char** TestBatchArguments(int* shift) {
    // A null result stands for no running batch file. Digits then fall through to the environment,
    // which is why %1 gives "envone" in the tests that leave BatchArgs empty.
    if (BatchArgs.empty()) return nullptr;
    *shift = BatchShift;
    return BatchArgs.data();
}

// The buffer arrives holding the variable's name. The value comes back either as a separate string
// or written over the name in the same buffer, and null means the name is not an internal
// variable.
const char* TestInternalVariable(char* buffer) {
    if (std::strcmp(buffer, "?") == 0) return "7";
    if (std::strcmp(buffer, "_?") == 0) return "1";
    if (std::strcmp(buffer, "_cwd") == 0) {
        std::strcpy(buffer, "C:\\WORK");
        return buffer;
    }
    return nullptr;
}

// Works on the argument text in place. The tests expect 0 to accept the changed buffer, a negative
// result to become that error number (-5 gives "error 5"), and 1, for an unknown name, to become
// "error 2".
int TestFunction(const char* name, char* buffer) {
    if (std::strcmp(name, "upper") == 0) {
        CharUpperA(buffer);
        return 0;
    }
    if (std::strcmp(name, "fail") == 0) return -5;
    return 1;
}

class ExpandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LoadDefaults(Config);
        std::memset(aliasBlock_, 0, sizeof aliasBlock_);
        // The shell's own alias list is put aside and replaced by an empty one in this fixture's
        // block, so aliases defined by a test disappear with it.
        saved_ = Lists.AliasList;
        Lists.AliasList = VarList{aliasBlock_, sizeof aliasBlock_, sizeof aliasBlock_, ListAlias, nullptr};
        ExpandHooks.batchArguments = TestBatchArguments;
        ExpandHooks.internalVariable = TestInternalVariable;
        ExpandHooks.callFunction = TestFunction;
        BatchArgs.clear();
        BatchShift = 0;
        // KXA refers to itself, KXB leads on to KXC, KXN holds the name of another variable, and
        // KXQ holds a command separator.
        for (const char* v : {"KXA=%KXA%", "KXN=PATH", "KXQ=echo a & echo b", "KXB=%KXC", "KXC=final", "KXL=ll",
                              "1=envone", "KXLONG=x"}) {
            Env(v);
        }
        // The name of a loop variable is the byte 1 followed by its letter. Q is set as well, to
        // show that the loop variable wins for both %q and %Q.
        SetEnvironmentVariableA("\x01q", "loopvalue");
        SetEnvironmentVariableA("Q", "envq");
        // This must follow the changes above, because they go straight to the process environment
        // and not through the shell.
        RefreshEnvironment();
    }
    void TearDown() override {
        Lists.AliasList = saved_;
        SetEnvironmentVariableA("\x01q", nullptr);
        RefreshEnvironment();
    }
    static void Env(const std::string& def) {
        std::string name = def.substr(0, def.find('='));
        SetEnvironmentVariableA(name.c_str(), def.substr(def.find('=') + 1).c_str());
    }
    static void Alias(const std::string& def) {
        // SetVar gets a writable, terminated copy, since the definition is passed as a mutable
        // pointer.
        std::vector<char> text(def.begin(), def.end());
        text.push_back('\0');
        ASSERT_EQ(SetVar(text.data(), Lists.AliasList), 0) << def;
    }
    // Expand a command in LineBuffer; returns the text, or "error N".
    static std::string Vars(const std::string& in, int nested = 0) {
        // The text is put in the shell's own line buffer because the length limit depends on the
        // buffer: LineLimits shows a lower one for others.
        std::snprintf(Shell.LineBuffer, sizeof Shell.LineBuffer, "%s", in.c_str());
        int r = ExpandVariables(Shell.LineBuffer, nested);
        return r ? "error " + std::to_string(r) : std::string(Shell.LineBuffer);
    }
    static std::string Aliases(const std::string& in) {
        std::snprintf(Shell.LineBuffer, sizeof Shell.LineBuffer, "%s", in.c_str());
        int r = ExpandAlias(Shell.LineBuffer);
        return r ? "error " + std::to_string(r) : std::string(Shell.LineBuffer);
    }
    static std::string PathValue() {
        char buf[4096];
        DWORD n = GetEnvironmentVariableA("PATH", buf, sizeof buf);
        return std::string(buf, n);
    }

    char aliasBlock_[8192];
    VarList saved_;
};

TEST_F(ExpandTest, PercentForms) {
    const std::string path = PathValue();
    struct Case {
        const char* in;
        std::string out;
    };
    // Unknown names and stray percent signs vanish, while a caret, back quotes or parentheses keep
    // the text as it is. In the last case the & brought in by KXQ ends the first command, so %KXC
    // after it stays.
    const Case cases[] = {
        {"echo %%PATH%%", "echo %PATH%"},
        {"echo ^%PATH^%", "echo ^%PATH^%"},
        {"echo %PATH", "echo " + path},
        {"echo %PATH%", "echo " + path},
        {"echo %PATH%%", "echo " + path},
        {"echo %PATH%x", "echo " + path + "x"},
        {"echo abc%", "echo abc"},
        {"echo %NOSUCHVAR% done", "echo  done"},
        {"echo %1", "echo envone"},
        {"echo %q", "echo loopvalue"},
        {"echo %Q", "echo loopvalue"},
        {"echo %?", "echo 7"},
        {"echo %_?", "echo 1"},
        {"echo %_cwd\\x", "echo C:\\WORK\\x"},
        {"echo %[%KXN%]", "echo " + path},
        {"echo %[KXN]", "echo PATH"},
        {"echo %@upper[abc %KXC]", "echo ABC FINAL"},
        {"echo %KXB", "echo final"},
        {"echo `%PATH%`", "echo `%PATH%`"},
        {"(echo %PATH%)", "(echo %PATH%)"},
        {"echo %-x", "echo -x"},
        {"echo %KXQ %KXC", "echo echo a & echo b %KXC"},
    };
    for (const Case& c : cases) EXPECT_EQ(Vars(c.in), c.out) << c.in;
}

TEST_F(ExpandTest, OnlyTheFirstCommandIsExpanded) {
    EXPECT_EQ(Vars("echo %KXC & echo %KXC"), "echo final & echo %KXC");
    EXPECT_EQ(Vars("echo %KXC | echo %KXC"), "echo final | echo %KXC");
}

TEST_F(ExpandTest, LoopsAndFlags) {
    // The value of KXA is scanned again and yields itself each time, until the loop guard gives
    // up.
    EXPECT_EQ(Vars("echo %KXA"), "error 2");
    // The flags are assigned, not added, so each setting replaces the one before; SetUp loads the
    // defaults again for the next test.
    Config.ExpansionFlags = NoRescan;
    EXPECT_EQ(Vars("echo %KXA"), "echo %KXA%");
    EXPECT_EQ(Vars("echo %KXB"), "echo %KXC");
    Config.ExpansionFlags = NoVariableExpansion;
    EXPECT_EQ(Vars("echo %PATH%"), "echo %PATH%");
}

TEST_F(ExpandTest, BracketNestingLimit) {
    auto nested = [](int levels) {
        std::string s = "KXN";
        for (int i = 0; i < levels; ++i) s = "%[" + s + "]";
        return "echo " + s;
    };
    // Ten levels whose text holds '%' are accepted: the innermost resolves to "PATH".
    EXPECT_EQ(Vars(nested(1)), "echo PATH");
    // Here 11 levels are accepted because the innermost holds plain KXN, which leaves ten with a
    // percent sign. With %KXN% innermost, ten levels still pass and the eleventh is error 2.
    EXPECT_NE(Vars(nested(11)), "error 2");
    std::string inner = "%KXN%";
    for (int i = 0; i < 10; ++i) inner = "%[" + inner + "]";
    // The innermost bracket turns %KXN% into PATH and yields that variable's value; the next level
    // takes the value as a name, finds nothing, and the result stays empty.
    EXPECT_EQ(Vars("echo " + inner), "echo ");
    inner = "%[" + inner + "]";
    EXPECT_EQ(Vars("echo " + inner), "error 2");
}

TEST_F(ExpandTest, BadBracketsAndFunctions) {
    EXPECT_EQ(Vars("echo %[KXN"), "error 2");
    EXPECT_EQ(Vars("echo %@[x]"), "error 2");
    EXPECT_EQ(Vars("echo %@upper x"), "error 2");
    EXPECT_EQ(Vars("echo %@nosuch[x]"), "error 2");
    EXPECT_EQ(Vars("echo %@fail[x]"), "error 5");
}

TEST_F(ExpandTest, BatchArguments) {
    // Static, because BatchArgs keeps these pointers after the test body ends, until the next
    // SetUp clears it.
    static char name[] = "B.BTM", one[] = "one", two[] = "two", three[] = "three";
    BatchArgs = {name, one, two, three, nullptr};
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"echo %1", "echo one"},     {"echo %2$", "echo two three"}, {"echo %$", "echo one two three"},
        {"echo %#", "echo 3"},       {"echo %4", "echo "},           {"echo %0", "echo B.BTM"},
        {"echo %01", "echo B.BTM1"}, {"echo %[2]", "echo two"},      {"echo %5$", "echo "},
    };
    for (const Case& c : cases) EXPECT_EQ(Vars(c.in), c.out) << c.in;
    // One shift makes %1 read "two" and lowers the count from 3 to 2.
    BatchShift = 1;
    EXPECT_EQ(Vars("echo %1 %#"), "echo two 2");
    Config.ParameterChar = '&';
    EXPECT_EQ(Vars("echo %1&"), "echo two three");
}

TEST_F(ExpandTest, LineLimits) {
    const std::string big(1000, 'b');
    Env("KXBIG=" + big);
    RefreshEnvironment();
    // Two copies make 5 + 1000 + 1 + 1000 = 2006 characters, which the line buffer takes; three
    // make 3007, which it does not.
    EXPECT_EQ(Vars("echo %KXBIG %KXBIG"), "echo " + big + " " + big);
    EXPECT_EQ(Vars("echo %KXBIG %KXBIG %KXBIG"), "error 2");
    // Another buffer stays below 1023 characters.
    char small[1024] = "echo %KXBIG";
    EXPECT_EQ(ExpandVariables(small, 0), 0);
    std::strcpy(small, "echo %KXBIG %KXBIG");
    EXPECT_EQ(ExpandVariables(small, 0), 2);
}

TEST_F(ExpandTest, AliasSubstitution) {
    Alias("e=echo %1 and %2");
    Alias("d=dir /w");
    Alias("r=echo %$");
    Alias("n=echo %#");
    Alias("z=echo [%0]");
    Alias("two=echo %2");
    Alias("ll=dir /w");
    struct Case {
        const char* in;
        const char* out;
    };
    // The highest numbered parameter takes the rest of the line, so "two a b c d" gives "b c d".
    // An alias without parameters gets its arguments appended, and a quoted or bracketed group
    // counts as one argument for %#.
    const Case cases[] = {
        {"e a b c", "echo a and b c"},
        {"e a", "echo a and "},
        {"d *.txt", "dir /w *.txt"},
        {"d", "dir /w"},
        {"*d *.txt", "d *.txt"},
        {"@d x", "@dir /w x"},
        {"? d", "? dir /w"},
        {"? \"Run it\" d x", "? \"Run it\" dir /w x"},
        {"r 1 2 3", "echo 1 2 3"},
        {"r 1 2 & echo y", "echo 1 2  & echo y"},
        {"n a \"b c\" [d e]", "echo 3 a \"b c\" [d e]"},
        {"z", "echo [z]"},
        {"two a b c d", "echo b c d"},
        {"d>out", "dir /w>out"},
        {"nosuch x", "nosuch x"},
        {"e x y & e 1 2", "echo x and y & e 1 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(Aliases(c.in), c.out) << c.in;
}

TEST_F(ExpandTest, AliasLoopsAndFlags) {
    Alias("la=lb x");
    Alias("lb=la y");
    EXPECT_EQ(Aliases("la"), "error 2");
    Alias("a1=a2");
    Alias("a2=a3 done");
    EXPECT_EQ(Aliases("a1"), "a3 done");
    // With this flag a1 becomes a2 and stops there, though a2 is an alias too.
    Config.ExpansionFlags = AliasOnce;
    EXPECT_EQ(Aliases("a1"), "a2");
    Config.ExpansionFlags = NoAliasExpansion;
    EXPECT_EQ(Aliases("a1"), "a1");
}

TEST_F(ExpandTest, VariableInCommandWordIsAliasExpanded) {
    Alias("ll=dir /w");
    // KXL gives "ll", which stands in the command word and so becomes the alias's text; as an
    // argument in the next line it stays "ll".
    EXPECT_EQ(Vars("%KXL *.c"), "dir /w *.c");
    EXPECT_EQ(Vars("echo %KXL"), "echo ll");
}

} // namespace
