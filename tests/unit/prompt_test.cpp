// The prompt's $ codes: fixed characters, the directory forms, drive letters, the exit code
// and shell number, the time forms, and what unknown or trailing codes give.
#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <string>

#include "shell/config/config.h"
#include "shell/core/prompt.h"
#include "shell/core/shell_state.h"

namespace {

class PromptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LoadDefaults(Config);
        Shell.OsVersionNumber = 601;
        std::snprintf(Shell.OsVersionText, sizeof Shell.OsVersionText, "6.1");
        char dir[MAX_PATH];
        GetCurrentDirectoryA(sizeof dir, dir);
        cwd_ = dir;
    }
    std::string cwd_;
};

std::string Lower(std::string s) {
    CharLowerBuffA(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

std::string Upper(std::string s) {
    CharUpperBuffA(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

TEST_F(PromptTest, FixedCodes) {
    Shell.LastExitCode = -3;
    Config.ShellNumber = 4;
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"$$$I$i", "$$$"},       {"$A$B$C$F", "&|()"},     {"$g$L$Q$s.", "><= ."},  {"$E", "\x1b"},
        {"$H", "\b \b"},         {"a$_b", "a\nb"},         {"$K$k$?x", "x"},        {"end$", "end$"},
        {"$R/$Z", "-3/4"},       {"$V", "6.1"},            {"plain", "plain"},      {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandPromptCodes(c.in, 3), c.out) << c.in;
}

TEST_F(PromptTest, DriveAndDirectories) {
    EXPECT_EQ(ExpandPromptCodes("[$n]", 1), "[A]");
    EXPECT_EQ(ExpandPromptCodes("[$N]", 0), "[]");
    EXPECT_EQ(ExpandPromptCodes("$P", 3), cwd_);
    EXPECT_EQ(ExpandPromptCodes("$p", 3), Lower(cwd_));
    EXPECT_EQ(ExpandPromptCodes("$x", 3), cwd_);
    EXPECT_EQ(ExpandPromptCodes("$X$G", 3), Upper(cwd_) + ">");
    // $Xd: names a drive; the colon is taken with it and the text goes on after it.
    const char drive = cwd_[0];
    EXPECT_EQ(ExpandPromptCodes((std::string("$X") + drive + ":!").c_str(), 3), Upper(cwd_) + "!");
    EXPECT_EQ(ExpandPromptCodes((std::string("$x") + drive + "?").c_str(), 3), cwd_ + "?");
    // Before 3.50 the stored case shows only on HPFS.
    Shell.OsVersionNumber = 310;
    if (FileSystemKind(cwd_.c_str()) != 1) {
        EXPECT_EQ(ExpandPromptCodes("$P", 3), Upper(cwd_));
    }
}

TEST_F(PromptTest, TimeForms) {
    const std::regex twelve(R"([ 1]\d:\d\d:\d\d[ap])"), twentyFour(R"([ 12]\d:\d\d:\d\d)");
    const std::regex twelveShort(R"([ 1]\d:\d\d[ap])"), twentyFourShort(R"([ 12]\d:\d\d)");
    EXPECT_TRUE(std::regex_match(ExpandPromptCodes("$T", 3), twelve)) << ExpandPromptCodes("$T", 3);
    EXPECT_TRUE(std::regex_match(ExpandPromptCodes("$t", 3), twentyFour)) << ExpandPromptCodes("$t", 3);
    EXPECT_TRUE(std::regex_match(ExpandPromptCodes("$M", 3), twelveShort)) << ExpandPromptCodes("$M", 3);
    EXPECT_TRUE(std::regex_match(ExpandPromptCodes("$m", 3), twentyFourShort)) << ExpandPromptCodes("$m", 3);
    // $d: the day name and a blank, then the short date.
    const std::string d = ExpandPromptCodes("$d", 3);
    EXPECT_TRUE(std::regex_match(d, std::regex(R"([A-Z][a-z][a-z] .\d.\d\d.\d\d)"))) << d;
    const std::string longDate = ExpandPromptCodes("$D", 3);
    EXPECT_EQ(longDate.substr(0, 4), d.substr(0, 4));
}

TEST_F(PromptTest, FileSystemKindOfAFailingDriveIsPlainFat) {
    // A drive letter with no volume behind it counts as FAT with short names.
    char missing[] = "Q:\\";
    for (char c = 'Q'; c <= 'Y'; ++c) {
        missing[0] = c;
        if (GetDriveTypeA(missing) == DRIVE_NO_ROOT_DIR) {
            EXPECT_EQ(FileSystemKind(missing), 0);
            return;
        }
    }
    GTEST_SKIP() << "every drive letter from Q: to Y: has a volume";
}

} // namespace
