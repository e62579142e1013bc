// The window and desktop commands end to end where they need no person: ACTIVATE of a
// window that does not exist, the usage lines of ACTIVATE, WINDOW, TITLE, MSGBOX, KEYBD
// and REBOOT, KEYBD's listing, and REBOOT /V answered No. (The console title is checked
// in tests/screen/title_command.sh: a test's pipes give the shell no console title.)
//
// No test lets REBOOT act, and none shows a message box: both would wait for, or act on,
// the person at the machine.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/helper_copies.h"
#include "support/run_kiv.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(WindowsEndToEnd, ActivateOfAMissingWindowSaysSo) {
    RunResult r = RunKiv("/C activate \"No such window title kivtest*\" max");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Kivo/NT: Window title not found \"No such window title kivtest*\"\r\n");
}

TEST(WindowsEndToEnd, UsageLines) {
    const struct {
        const char* command;
        const char* usage;
    } cases[] = {
        {"activate", "ACTIVATE \"title\" [CLOSE | MIN | MAX | RESTORE]"},
        {"window", "WINDOW MIN | MAX | POS=lx,ly,lcx,lcy | RESTORE | SIZE=x,y | \"title\""},
        {"window middle", "WINDOW MIN | MAX | POS=lx,ly,lcx,lcy | RESTORE | SIZE=x,y | \"title\""},
        {"window pos=1,2,3", "WINDOW MIN | MAX | POS=lx,ly,lcx,lcy | RESTORE | SIZE=x,y | \"title\""},
        {"window size=80", "WINDOW MIN | MAX | POS=lx,ly,lcx,lcy | RESTORE | SIZE=x,y | \"title\""},
        {"window \"\"", "WINDOW MIN | MAX | POS=lx,ly,lcx,lcy | RESTORE | SIZE=x,y | \"title\""},
        {"window mi", "WINDOW MIN | MAX | POS=lx,ly,lcx,lcy | RESTORE | SIZE=x,y | \"title\""},
        {"title", "TITLE text"},
        {"title   ", "TITLE text"},
        {"msgbox", "MSGBOX [OK | OKCANCEL | YESNO | YESNOCANCEL] [\"title\"] prompt"},
        {"msgbox yesno", "MSGBOX [OK | OKCANCEL | YESNO | YESNOCANCEL] [\"title\"] prompt"},
        {"msgbox yesno \"caption only\"", "MSGBOX [OK | OKCANCEL | YESNO | YESNOCANCEL] [\"title\"] prompt"},
        {"msgbox maybe Continue?", "MSGBOX [OK | OKCANCEL | YESNO | YESNOCANCEL] [\"title\"] prompt"},
        {"keybd /c", "KEYBD [/Cn /Nn /Sn]"},
        {"keybd /x1", "KEYBD [/Cn /Nn /Sn]"},
        {"keybd /c2", "KEYBD [/Cn /Nn /Sn]"},
        {"keybd c1", "KEYBD [/Cn /Nn /Sn]"},
        {"keybd /c0 /q1", "KEYBD [/Cn /Nn /Sn]"},
        {"reboot /x", "REBOOT [/LSV]"},
        {"reboot /vx", "REBOOT [/LSV]"},
        {"reboot now", "REBOOT [/LSV]"},
    };
    for (const auto& c : cases) {
        RunResult r = RunKiv(std::string("/C ") + c.command);
        EXPECT_EQ(r.err, std::string("Usage : ") + c.usage + "\r\n") << c.command;
        EXPECT_EQ(r.out, "") << c.command;
    }
    // WINDOW sets the exit code; the others leave it alone.
    EXPECT_EQ(RunKiv("/C window").exitCode, 1);
}

TEST(WindowsEndToEnd, KeybdListsTheThreeToggles) {
    RunResult r = RunKiv("/C keybd");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::regex_match(r.out, std::regex("Caps=(ON|OFF)\r\nNum=(ON|OFF)\r\nScroll=(ON|OFF)\r\n"))) << r.out;
    // Switches that ask for the state a key already has press nothing and say nothing.
    const std::string before = r.out;
    std::string keep = "/C keybd";
    for (const char* key : {"Caps", "Num", "Scroll"}) {
        const char letter = key[0];
        const bool on = Contains(before, std::string(key) + "=ON");
        keep += std::string(" /") + letter + (on ? "1" : "0");
    }
    RunResult same = RunKiv(keep + " & keybd");
    EXPECT_EQ(same.err, "");
    EXPECT_EQ(same.out, before);
}

TEST(WindowsEndToEnd, RebootAnsweredNoDoesNothing) {
    const std::string dir = ScratchDir();
    // KIVEXIT shows when it runs: before "after" if REBOOT had gone on, once at the end
    // when the shell itself ends.
    WriteFileBytes(dir + "\\kivexit.btm", "@echo off\r\necho exit batch ran\r\n");
    WriteFileBytes(dir + "\\k.ini", "KivStartPath=" + dir + "\r\n");
    for (const char* input : {"N", "n", ""}) {
        RunResult r = RunKiv("@" + dir + "\\k.ini /LA /C reboot /v & echo after", InDir(dir, input));
        EXPECT_EQ(r.exitCode, 0) << input;
        EXPECT_TRUE(Contains(r.out, "Confirm system reboot (Y/N)? ")) << r.out;
        const size_t after = r.out.find("after\r\n");
        const size_t exitBatch = r.out.find("exit batch ran");
        ASSERT_NE(after, std::string::npos) << r.out << r.err;
        EXPECT_GT(exitBatch, after) << r.out;
        EXPECT_EQ(r.out.find("exit batch ran", exitBatch + 1), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "") << input;
    }
    // A bad switch is refused before anything runs.
    RunResult r = RunKiv("@" + dir + "\\k.ini /LA /C reboot /q & echo after", InDir(dir));
    EXPECT_TRUE(Contains(r.out, "after\r\nexit batch ran\r\n")) << r.out;
    EXPECT_EQ(r.err, "Usage : REBOOT [/LSV]\r\n");
}

TEST(WindowsEndToEnd, HelpTopics) {
    for (const char* name : {"ACTIVATE", "WINDOW", "TITLE", "MSGBOX", "KEYBD", "REBOOT"}) {
        RunResult r = RunKiv(std::string("/C ") + name + " /?");
        EXPECT_EQ(r.out.rfind(std::string(name) + " ", 0), 0u) << name << ": " << r.out;
        EXPECT_EQ(r.err, "") << name;
    }
}

} // namespace
