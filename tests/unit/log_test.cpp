// The command and history logs in-process: the line and its stamp, the default names,
// WriteLog against a fixed clock, and what a log that cannot be opened leaves behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <string>

#include "shell/config/config.h"
#include "shell/core/breaks.h"
#include "shell/system/datetime.h"
#include "shell/system/log.h"
#include "std_capture.h"

namespace {

// Checks the logging code in one process, with the clock, the log names and the target file all
// set by the test. The fixture replaces the clock's reader with a constant time and prepares a
// path in a temporary directory, so each expected log line can be spelled out in full. A test
// stores names in Config, calls WriteLog, then reads the bytes back through ReadLog or captures
// standard error. Config, Clock and Transients are shared by the whole process, so SetUp reloads
// Config and TearDown gives Clock back.
DateTime FixedNow() {
    DateTime dt{};
    dt.year = 1995;
    dt.month = 1;
    dt.day = 2;
    dt.hour = 9;
    dt.minute = 4;
    dt.second = 5;
    return dt;
}

// Turns a null from ConfigString into a visible word, since building a std::string from a null
// pointer is undefined.
std::string ConfigText(int32_t offset) {
    const char* s = ConfigString(offset);
    return s ? s : "(unset)";
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadDefaults(Config);
        saved = Clock;
        Clock.locale = LocaleSettings{};
        Clock.locale.loaded = true; // month-day-year, "/" and ":"
        Clock.read = FixedNow;
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps two test programs running at the same time out of each other's
        // directory.
        dir = std::string(temp) + "kivlogtest-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(dir.c_str(), nullptr);
        file = dir + "\\cmd.log";
        // WriteLog appends, so a log left by an interrupted run would end up in front of the
        // expected text.
        DeleteFileA(file.c_str());
    }
    void TearDown() override {
        Clock = saved;
        DeleteFileA(file.c_str());
        // RemoveDirectoryA only removes empty directories, so the file goes first and sub before
        // its parent. The call just fails in tests that never made sub.
        RemoveDirectoryA((dir + "\\sub").c_str());
        RemoveDirectoryA(dir.c_str());
    }
    std::string ReadLog() const {
        std::string data;
        // Sharing for writing lets the open succeed even while a writer still has the file. A file
        // that is not there reads as an empty string.
        HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return data;
        char buf[4096];
        DWORD got = 0;
        while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
        CloseHandle(h);
        return data;
    }
    ClockState saved;
    std::string dir, file;
};

TEST_F(LogTest, LineAndStamp) {
    struct Case {
        const char* text;
        bool history;
        const char* line;
    } cases[] = {
        {"dir /w", false, "[ 1/02/95  9:04:05] dir /w\n"},
        {"   echo  hi  ", false, "[ 1/02/95  9:04:05] echo  hi  \n"}, // leading blanks only go
        {"\t set x=1", true, "set x=1\n"},
        {"", true, "\n"},
    };
    for (const Case& c : cases) {
        std::array<char, 64> out{};
        const int n = FormatLogLine(out, c.text, c.history, " 1/02/95", " 9:04:05");
        EXPECT_EQ(std::string(out.data()), c.line) << c.text;
        // The length returned leaves out the terminating null: the empty history line is "\n" and
        // gives 1.
        EXPECT_EQ(n, static_cast<int>(std::string(c.line).size())) << c.text;
    }
}

TEST_F(LogTest, LongestCommandLineIsLoggedWhole) {
    SetConfigString(Config, Config.LogName, file);
    // The stamp with its brackets and blank takes 20 characters, so with CR LF the file must hold
    // 2068 bytes.
    const std::string text(2046, 'x');
    ASSERT_EQ(WriteLog(text.c_str(), false), 0);
    EXPECT_EQ(ReadLog(), "[ 1/02/95  9:04:05] " + text + "\r\n");
}

TEST_F(LogTest, DefaultNamesAreStoredOnFirstUse) {
    // The default names are built from the boot drive, so a D here has to show up in both.
    Config.BootDrive = 'D';
    EXPECT_EQ(ConfigText(Config.LogName), "(unset)");
    EXPECT_EQ(std::string(LogFileName(false)), "D:\\KIVLOG");
    EXPECT_EQ(ConfigText(Config.LogName), "D:\\KIVLOG");
    EXPECT_EQ(std::string(LogFileName(true)), "D:\\KIVHLOG");
    EXPECT_EQ(ConfigText(Config.HistLogName), "D:\\KIVHLOG");
    // A name already set is kept.
    SetConfigString(Config, Config.LogName, "E:\\mine.log");
    EXPECT_EQ(std::string(LogFileName(false)), "E:\\mine.log");
}

TEST_F(LogTest, WriteLogAppendsStampedCommandsAndBareHistoryLines) {
    SetConfigString(Config, Config.LogName, file);
    SetConfigString(Config, Config.HistLogName, file);
    Transients.openFile = -1;
    EXPECT_EQ(WriteLog("  first", false), 0);
    EXPECT_EQ(WriteLog("typed line", true), 0);
    EXPECT_EQ(WriteLog("second", false), 0);
    EXPECT_EQ(ReadLog(), "[ 1/02/95  9:04:05] first\r\ntyped line\r\n[ 1/02/95  9:04:05] second\r\n");
    // The file is closed again and the transient slot is free.
    EXPECT_EQ(Transients.openFile, -1);
    // Share mode 0 asks for the file alone, which fails while any other handle to it is open.
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << "the log is still held open";
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

TEST_F(LogTest, SlotHeldByAnotherCommandComesBack) {
    SetConfigString(Config, Config.LogName, file);
    // 42 is just a recognizable value: WriteLog has to put back what it found, not simply store
    // -1.
    Transients.openFile = 42;
    EXPECT_EQ(WriteLog("x", false), 0);
    EXPECT_EQ(Transients.openFile, 42);
    Transients.openFile = -1;
}

TEST_F(LogTest, LogThatCannotBeOpenedIsSwitchedOffAndReported) {
    // A directory under the log's name cannot be opened as a file, so the open fails without any
    // setting of permissions.
    const std::string sub = dir + "\\sub";
    CreateDirectoryA(sub.c_str(), nullptr);
    for (bool history : {false, true}) {
        SetConfigString(Config, history ? Config.HistLogName : Config.LogName, sub);
        // Both logs start switched on, so the pass can tell the one that failed from the one that
        // must stay on.
        Config.LogOn = Config.HistLogOn = 1;
        int result = -1;
        const std::string err = CaptureStd(STD_ERROR_HANDLE, [&] { result = WriteLog("dir", history); });
        EXPECT_EQ(result, 2);
        EXPECT_NE(err.find(sub), std::string::npos) << err;
        EXPECT_EQ(history ? Config.HistLogOn : Config.LogOn, 0);
        EXPECT_EQ(history ? Config.LogOn : Config.HistLogOn, 1) << "only the failing log goes off";
        EXPECT_EQ(Transients.openFile, -1);
    }
}

} // namespace
