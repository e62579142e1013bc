// The condition language: comparisons, tests, NOT and the connectives, the word rules
// (blanks only, quotes and brackets group, each word expanded on its own), the two modes,
// and the file and name tests against a scratch directory.
#include "shell/batch/conditions.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "shell/config/config.h"
#include "shell/core/exec_hooks.h"
#include "shell/core/parser.h"
#include "shell/core/shell_state.h"
#include "shell/vars/lists.h"
#include "std_capture.h"

namespace {

// Variable forms the tests give values: %v holds two quoted words, %e nothing, %bad fails.
int ExpandTestVariables(char* text, int) {
    struct Form {
        const char* name;
        const char* value;
    };
    const Form forms[] = {{"%v", "\"two words\""}, {"%e", ""}, {"%n", "12"}};
    if (std::strstr(text, "%bad") != nullptr) return 2;
    std::string s(text);
    for (const Form& f : forms) {
        for (size_t at = s.find(f.name); at != std::string::npos; at = s.find(f.name, at + std::strlen(f.value))) {
            s.replace(at, std::strlen(f.name), f.value);
        }
    }
    std::strcpy(text, s.c_str());
    return 0;
}

class ConditionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LoadDefaults(Config);
        Parser.commaIsDelimiter = true;
        savedExpand = ExecHooks.expandVariables;
        ExecHooks.expandVariables = ExpandTestVariables;
        Shell.LastExitCode = 0;
    }
    void TearDown() override {
        ExecHooks.expandVariables = savedExpand;
        LoadDefaults(Config);
        Shell.LastExitCode = 0;
    }

    // EvalCondition on a copy; the text left behind goes to `rest`. Messages are captured.
    int Eval(const std::string& text, int mode, std::string* rest = nullptr) {
        char buffer[LineBufferSize];
        std::strcpy(buffer, text.c_str());
        int r = -2;
        CaptureStd(STD_ERROR_HANDLE, [&] { r = EvalCondition(buffer, mode); });
        if (rest != nullptr) *rest = buffer;
        return r;
    }

    int (*savedExpand)(char*, int) = nullptr;
};

struct Case {
    const char* text;
    int exitCode;      // LastExitCode while it is evaluated
    int result;        // 1, 0 or -1
    const char* rest;  // what mode 1 leaves for the command (checked when the result is not -1)
};

const Case CommandCases[] = {
    // Numbers compare by value, anything else as strings without regard to case.
    {"10 GT 9 echo yes", 0, 1, "echo yes"},
    {"10 GT 9a echo yes", 0, 0, "echo yes"},
    {"abc EQ ABC echo yes", 0, 1, "echo yes"},
    {"1.5 LT 1.25 x", 0, 0, "x"},
    {"1.5 GT 1.25 x", 0, 1, "x"},
    {"1.5 EQ 1 x", 0, 0, "x"},
    {"2 == 2.0 x", 0, 1, "x"},
    {"-3 LT 2 x", 0, 1, "x"},
    {"+7 GE 7 x", 0, 1, "x"},
    {"1,000 GT 999 x", 0, 1, "x"},
    {"b LT a x", 0, 0, "x"},
    {"a LE a x", 0, 1, "x"},
    {"a NE b x", 0, 1, "x"},
    {"a != a x", 0, 0, "x"},
    // The equals operator touching either operand, both or neither.
    {"a==a x", 0, 1, "x"},
    {"a== a x", 0, 1, "x"},
    {"a ==a x", 0, 1, "x"},
    {"a == a x", 0, 1, "x"},
    {"a = a x", 0, 1, "x"},
    {"a===b x", 0, 0, "x"},
    {"\"a b\"==\"a b\" x", 0, 1, "x"},
    {"\"a==a\" x", 0, 1, "x"},
    {"\"a==b\" x", 0, 0, "x"},
    {"\"\"==\"\" echo empty", 0, 1, "echo empty"},
    // ERRORLEVEL: the old form is "at least", the operators compare exactly.
    {"ERRORLEVEL 2 x", 2, 1, "x"},
    {"ERRORLEVEL 2 x", 3, 1, "x"},
    {"ERRORLEVEL 2 x", 1, 0, "x"},
    {"errorlevel == 2 x", 3, 0, "x"},
    {"errorlevel == 2 x", 2, 1, "x"},
    {"ERRORLEVEL LT 1 x", 0, 1, "x"},
    {"ERRORLEVEL -1 x", 0, 1, "x"},
    // NOT applies to one test; connectives combine left to right without precedence.
    {"NOT a == b x", 0, 1, "x"},
    {"not a == a x", 0, 0, "x"},
    {"a == a .AND. b == c x", 0, 0, "x"},
    {"a == b .OR. c == c x", 0, 1, "x"},
    {"a == a .XOR. b == b x", 0, 0, "x"},
    {"a == a .xor. b == c x", 0, 1, "x"},
    {"NOT a == b .AND. c == c x", 0, 1, "x"},
    {"a == b .OR. c == c .AND. d == e x", 0, 0, "x"},
    {"a == a .AND. b == c .OR. d == d x", 0, 1, "x"},
    // Words: "/" is no switch, commas do not split, brackets group.
    {"/x == /x echo s", 0, 1, "echo s"},
    {"a,b == a,b echo c", 0, 1, "echo c"},
    {"[a b] == [a b] echo br", 0, 1, "echo br"},
    // Each word is expanded on its own: a value with blanks stays one operand.
    {"%v == \"two words\" echo same", 0, 1, "echo same"},
    {"%e == x y", 0, 0, "y"},
    {"%n GT 9 x", 0, 1, "x"},
    {"%bad == a x", 0, -1, ""},
    // The command keeps its separators and the rest of the line.
    {"a == a echo x & echo y", 0, 1, "echo x & echo y"},
    // Syntax errors.
    {"a == b", 0, -1, ""},
    {"a xx b x", 0, -1, ""},
    {"a b", 0, -1, ""},
    {"a ==", 0, -1, ""},
    {"not", 0, -1, ""},
    {"", 0, -1, ""},
    {"a == a .AND.", 0, -1, ""},
    {"\"a == \"a x", 0, -1, ""},
    {"a\"==a x", 0, -1, ""},
};

class ConditionCases : public ConditionTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ConditionCases, ThenCommandMode) {
    const Case& c = GetParam();
    Shell.LastExitCode = c.exitCode;
    std::string rest;
    EXPECT_EQ(Eval(c.text, ConditionThenCommand, &rest), c.result) << c.text;
    if (c.result >= 0) {
        EXPECT_EQ(rest, c.rest) << c.text;
    }
    // The scan settings are back to normal however it ended.
    EXPECT_EQ(Config.SwitchChar, '/');
    EXPECT_TRUE(Parser.commaIsDelimiter);
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.text; }

INSTANTIATE_TEST_SUITE_P(Table, ConditionCases, ::testing::ValuesIn(CommandCases));

TEST_F(ConditionTest, ConditionOnlyModeNeedsNoCommand) {
    EXPECT_EQ(Eval("a == a", ConditionOnly), 1);
    EXPECT_EQ(Eval("a == b", ConditionOnly), 0);
    EXPECT_EQ(Eval("a == a extra words", ConditionOnly), 1);
    EXPECT_EQ(Eval("a == b .OR. b == b", ConditionOnly), 1);
    EXPECT_EQ(Eval("a ==", ConditionOnly), -1);
    EXPECT_EQ(Eval("a xx b", ConditionOnly), -1);
    // A name test without its name is simply false here.
    EXPECT_EQ(Eval("isalias", ConditionOnly), 0);
    // The text is left as it was.
    std::string rest;
    Eval("1 == 1 more", ConditionOnly, &rest);
    EXPECT_EQ(rest, "1 == 1 more");
}

TEST_F(ConditionTest, OperandsAreComparedAsTheirKindSays) {
    EXPECT_LT(CompareOperands("9", "10"), 0);   // numbers
    EXPECT_GT(CompareOperands("9", "10a"), 0);  // strings: "9" > "1"
    EXPECT_EQ(CompareOperands("abc", "ABC"), 0);
    EXPECT_EQ(CompareOperands("0.50", ".5"), 0);
    EXPECT_GT(CompareOperands("0.000001", "0"), 0);
    Shell.LastExitCode = 5;
    EXPECT_EQ(CompareOperands("ERRORLEVEL", "5"), 0);
    EXPECT_GT(CompareOperands("errorlevel", "4"), 0);
    // Too many digits for the evaluator: the strings decide.
    EXPECT_LT(CompareOperands("12345678901234567890", "22345678901234567890"), 0);
}

TEST_F(ConditionTest, WhatCountsAsANumber) {
    for (const char* yes : {"0", "12", "-3", "+4", "1.5", "1,000", ".5"}) EXPECT_TRUE(IsConditionNumber(yes)) << yes;
    for (const char* no : {"", "-", "+", "1a", "a1", "1 2", "1-2", "."}) EXPECT_FALSE(IsConditionNumber(no)) << no;
}

// The file and name tests against real files.
class ConditionFileTest : public ConditionTest {
  protected:
    std::string dir;

    void SetUp() override {
        ConditionTest::SetUp();
        ExecHooks.expandVariables = savedExpand;
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        char unique[MAX_PATH];
        GetTempFileNameA(temp, "kcd", 0, unique);
        DeleteFileA(unique);
        dir = unique;
        ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
        MakeFile("plain.txt", FILE_ATTRIBUTE_NORMAL);
        MakeFile("secret.dat", FILE_ATTRIBUTE_HIDDEN);
        CreateDirectoryA(Path("sub").c_str(), nullptr);
    }
    void TearDown() override {
        for (const char* n : {"plain.txt", "secret.dat"}) {
            SetFileAttributesA(Path(n).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(Path(n).c_str());
        }
        RemoveDirectoryA(Path("sub").c_str());
        RemoveDirectoryA(dir.c_str());
        ConditionTest::TearDown();
    }
    std::string Path(const std::string& name) const { return dir + "\\" + name; }
    void MakeFile(const std::string& name, DWORD attributes) {
        HANDLE h = CreateFileA(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
    }
    int Test(const std::string& test, const std::string& name) {
        return Eval(test + " \"" + name + "\" x", ConditionThenCommand);
    }
};

TEST_F(ConditionFileTest, ExistFindsFilesDirectoriesAndRoots) {
    EXPECT_EQ(Test("EXIST", Path("plain.txt")), 1);
    EXPECT_EQ(Test("exist", Path("secret.dat")), 1); // hidden files count
    EXPECT_EQ(Test("exist", Path("*.dat")), 1);      // wildcards, matching the hidden file
    EXPECT_EQ(Test("exist", Path("sub")), 1);
    EXPECT_EQ(Test("exist", Path("sub\\")), 1);
    EXPECT_EQ(Test("exist", Path("none.txt")), 0);
    EXPECT_EQ(Test("exist", Path("*.none")), 0);
    EXPECT_EQ(Test("NOT EXIST", Path("none.txt")), 1);
    EXPECT_EQ(Test("exist", dir.substr(0, 3)), 1); // the drive's root
    EXPECT_EQ(Test("exist", dir.substr(0, 2)), 1); // the bare drive
}

TEST_F(ConditionFileTest, IsdirAndDirexistWantDirectories) {
    EXPECT_EQ(Test("ISDIR", Path("sub")), 1);
    EXPECT_EQ(Test("direxist", Path("sub")), 1);
    EXPECT_EQ(Test("isdir", Path("plain.txt")), 0);
    EXPECT_EQ(Test("isdir", Path("nothing")), 0);
    EXPECT_EQ(Test("isdir", dir.substr(0, 3)), 1);
}

TEST_F(ConditionFileTest, NameTestsOfCommandsAliasesLabelsAndWindows) {
    EXPECT_EQ(Eval("isinternal echo x", ConditionThenCommand), 1);
    EXPECT_EQ(Eval("ISINTERNAL nosuchcmd x", ConditionThenCommand), 0);

    // A private alias list holding one alias, with an abbreviation mark.
    std::vector<char> block(256, '\0');
    const char entries[] = "lo*ng=echo x";
    std::memcpy(block.data(), entries, sizeof entries);
    const VarList saved = Lists.AliasList;
    Lists.AliasList = VarList{block.data(), 256, 256, ListAlias, nullptr};
    EXPECT_EQ(Eval("isalias long x", ConditionThenCommand), 1);
    EXPECT_EQ(Eval("isalias lo x", ConditionThenCommand), 1);
    EXPECT_EQ(Eval("isalias other x", ConditionThenCommand), 0);
    Lists.AliasList = saved;

    // No batch file runs: no label; no window is ever found.
    EXPECT_EQ(Eval("islabel start x", ConditionThenCommand), 0);
    EXPECT_EQ(Eval("iswindow \"Some Title\" x", ConditionThenCommand), 0);
    EXPECT_EQ(Eval("not iswindow \"Some Title\" x", ConditionThenCommand), 1);
}

} // namespace
