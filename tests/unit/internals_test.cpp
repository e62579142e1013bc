// Internal variables: the fixed values, names without values, the values computed from the
// shell's records, the clock and the current directory, and the small calculations.
#include <string>

#include "function_test_support.h"
#include "shell/batch/batch_state.h"
#include "shell/core/shell_state.h"
#include "shell/text/messages.h"
#include "shell/vars/internals.h"

namespace {

// Fixture that makes values depend on the test alone. The clock is pinned to FixedNow, and
// Batch.current starts at -1, which the variables report as batch level 0. Both sit in globals
// that the code under test reads directly, so nothing is passed to it.
class InternalVariables : public FunctionTest {
protected:
    void SetUp() override {
        FunctionTest::SetUp();
        Clock.read = FixedNow;
        // Saved before it is overwritten, because TearDown must hand the global back as it was,
        // even after a failed ASSERT has ended the test early.
        savedBatch_ = Batch.current;
        Batch.current = -1;
    }
    void TearDown() override {
        Batch.current = savedBatch_;
        // The hooks are global too. Assigning a fresh value drops the lambdas that BatchLevels
        // installs, so no later test sees their line number or name.
        InternalHooks = InternalVariableHooks{};
        FunctionTest::TearDown();
    }

private:
    int32_t savedBatch_ = -1;
};

// The value of `name`, or "<none>" when it has none.
std::string Value(const std::string& name) {
    char buffer[FunctionBufferSize] = {};
    std::memcpy(buffer, name.data(), name.size());
    const char* v = InternalVariable(buffer);
    return v != nullptr ? std::string(v) : std::string("<none>");
}

struct VarCase {
    const char* name;
    const char* value;
};

// Lookup ignores case, so "_DOS" and "_dos" agree, but the leading underscore counts: "cwd" has no
// value.
TEST_F(InternalVariables, FixedValuesAndNamesWithout) {
    const VarCase cases[] = {
        {"_ansi", "0"},      {"_dos", "NT"},    {"_win", "0"},        {"_mouse", "1"},
        {"_DOS", "NT"},      {"_Mouse", "1"},   {"_nosuch", "<none>"}, {"_dpmi", "<none>"},
        {"_video", "<none>"}, {"_", "<none>"},   {"cwd", "<none>"},    {"", "<none>"},
        {"_dname", "DESCRIPT.ION"}, {"?x", "<none>"},
    };
    for (const VarCase& c : cases) EXPECT_EQ(Value(c.name), c.value) << c.name;
    // The name check takes names without the underscore and says nothing about a value: "DPMI" is
    // a known name although "_dpmi" above yields none.
    EXPECT_TRUE(IsInternalVariableName("cwd"));
    EXPECT_TRUE(IsInternalVariableName("DPMI"));
    EXPECT_FALSE(IsInternalVariableName("nosuch"));
}

TEST_F(InternalVariables, ResultsAndShellRecords) {
    Shell.LastExitCode = -1;
    Shell.LastResult = 2;
    // The exit code is printed as unsigned 32 bits, so -1 becomes 2^32 - 1 = 4294967295. "?" reads
    // LastExitCode while "_?" reads LastResult, hence the two different numbers set above.
    EXPECT_EQ(Value("?"), "4294967295");
    EXPECT_EQ(Value("_?"), "2");
    Shell.LastExitCode = 0;
    Shell.LastResult = 0;
    EXPECT_EQ(Value("?"), "0");

    Config.ShellNumber = 3;
    EXPECT_EQ(Value("_shell"), "3");
    Config.ShellNumber = 0;
    Config.CursorIns = 100;
    Config.CursorOver = -1;
    EXPECT_EQ(Value("_ci"), "100");
    EXPECT_EQ(Value("_co"), "-1");
    Config.BootDrive = 'D';
    EXPECT_EQ(Value("_boot"), "D");
    Shell.Transient = true;
    EXPECT_EQ(Value("_transient"), "1");
    Shell.Transient = false;
    EXPECT_EQ(Value("_transient"), "0");
    EXPECT_EQ(Value("_pid"), std::to_string(GetCurrentProcessId()));
    std::strcpy(Shell.VersionText, "2,51");
    EXPECT_EQ(Value("_kivver"), "2,51");
    std::strcpy(Shell.OsVersionText, "4.0");
    EXPECT_EQ(Value("_dosver"), "4.0");
    // Reporting an error is what leaves the code for _syserr to read. Standard error is captured
    // so that the message stays out of the test output.
    CaptureStd(STD_ERROR_HANDLE, [] { ReportError(5); });
    EXPECT_EQ(Value("_syserr"), "5");
    EXPECT_EQ(Value("_codepage"), std::to_string(GetOEMCP()));
    // GetVersion packs the major version in the lowest byte and the minor in the next one, so a
    // low word of 0x0004 reads "4.0".
    const DWORD v = GetVersion();
    EXPECT_EQ(Value("_winver"), std::to_string(v & 0xFF) + "." + std::to_string((v >> 8) & 0xFF));
}

TEST_F(InternalVariables, BatchLevels) {
    EXPECT_EQ(Value("_batch"), "0");
    EXPECT_EQ(Value("_batchline"), "-1");
    EXPECT_EQ(Value("_batchname"), "");
    // The index counts from zero and -1 means no batch file, so the level shown is one more: 1
    // gives "2".
    Batch.current = 1;
    EXPECT_EQ(Value("_batch"), "2");
    EXPECT_EQ(Value("_batchline"), "-1"); // no frames to ask
    // The line and the name come through hooks. Until they are set, _batchline falls back to -1
    // and _batchname to an empty string, whatever the level.
    InternalHooks.batchLine = [] { return int32_t{17}; };
    InternalHooks.batchName = [](char* out, size_t capacity) { std::snprintf(out, capacity, "C:\\JOBS\\RUN.BTM"); };
    EXPECT_EQ(Value("_batchline"), "17");
    // Compared without case, so the test leaves the letter case of the reported name open.
    EXPECT_TRUE(EqualNoCaseString(Value("_batchname"), "C:\\JOBS\\RUN.BTM"));
}

// 1996 is a leap year, so its last day is number 366. The combined forms pad to two digits
// ("09:05:03"), while the single fields do not ("9", "5", "3").
TEST_F(InternalVariables, DateAndTimeFromOneReading) {
    const VarCase cases[] = {
        {"_date", "12/31/96"}, {"_time", "09:05:03"}, {"_day", "31"},     {"_month", "12"},  {"_year", "1996"},
        {"_hour", "9"},        {"_minute", "5"},      {"_second", "3"},   {"_doy", "366"},   {"_dow", "Tue"},
        {"_DATE", "12/31/96"},
    };
    for (const VarCase& c : cases) EXPECT_EQ(Value(c.name), c.value) << c.name;
    // Separators and field order are taken from Clock.locale when the value is asked for, so the
    // same reading now shows the day first.
    Clock.locale.timeSeparator = '.';
    Clock.locale.dateSeparator = '-';
    Clock.locale.dateOrder = OrderDayMonthYear;
    EXPECT_EQ(Value("_time"), "09.05.03");
    EXPECT_EQ(Value("_date"), "31-12-96");
}

TEST_F(InternalVariables, DateNeverBeginsWithABlank) {
    // FixedNow has a two-digit month and day and cannot show the padding. 3 and 4 must come out as
    // "03/04", with zeros rather than blanks.
    Clock.read = [] {
        DateTime d = FixedNow();
        d.month = 3;
        d.day = 4;
        return d;
    };
    EXPECT_EQ(Value("_date"), "03/04/96");
}

TEST_F(InternalVariables, CurrentDirectoryForms) {
    ScratchDirectory dir;
    const std::string cwd = Value("_cwd");
    EXPECT_TRUE(EqualNoCaseString(cwd, dir.path())) << cwd;
    EXPECT_EQ(Value("_cwds"), cwd + "\\");
    // substr(2) cuts off the drive letter and colon, so "C:\TMP" leaves "\TMP". The forms ending
    // in "s" add a closing backslash.
    EXPECT_EQ(Value("_cwp"), cwd.substr(2));
    EXPECT_EQ(Value("_cwps"), cwd.substr(2) + "\\");
    EXPECT_EQ(Value("_disk"), std::string(1, static_cast<char>(toupper(cwd[0]))));

    char saved[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, saved);
    // A root directory already ends in a backslash, so the "s" forms must not add a second one. If
    // this ASSERT ends the test, the directory was not changed and nothing needs restoring.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    EXPECT_EQ(Value("_cwd"), "C:\\");
    EXPECT_EQ(Value("_cwds"), "C:\\");
    EXPECT_EQ(Value("_cwp"), "\\");
    EXPECT_EQ(Value("_cwps"), "\\");
    // The current directory belongs to the whole process, so it is put back for whatever runs
    // next.
    SetCurrentDirectoryA(saved);
}

TEST_F(InternalVariables, LogFileNames) {
    Config.LogOn = 0;
    EXPECT_EQ(Value("_logfile"), "");
    // Logging is on here with no name set by the test, so the name is built from the boot drive:
    // 'C' gives "C:\KIVHLOG".
    Config.HistLogOn = 1;
    Config.BootDrive = 'C';
    EXPECT_EQ(Value("_hlogfile"), "C:\\KIVHLOG");
    // Asking for the value also stores the default name in the configuration. The ASSERT guards
    // the string comparison below against null.
    ASSERT_NE(ConfigString(Config.HistLogName), nullptr);
    EXPECT_STREQ(ConfigString(Config.HistLogName), "C:\\KIVHLOG");
    Config.LogOn = 1;
    SetConfigString(Config, Config.LogName, "D:\\LOGS\\MINE.LOG");
    EXPECT_EQ(Value("_logfile"), "D:\\LOGS\\MINE.LOG");
}

TEST_F(InternalVariables, SystemDirectoriesAndDrives) {
    char dir[MAX_PATH];
    GetWindowsDirectoryA(dir, MAX_PATH);
    EXPECT_EQ(Value("_windir"), dir);
    GetSystemDirectoryA(dir, MAX_PATH);
    EXPECT_EQ(Value("_winsysdir"), dir);
    const std::string last = Value("_lastdisk");
    // Checked first because last[0] is used to build the root path.
    ASSERT_EQ(last.size(), 1u);
    const char root[4] = {last[0], ':', '\\', '\0'};
    // GetDriveTypeA returns 0 for unknown and 1 for a root that does not exist, so anything above
    // 1 is a drive that is present.
    EXPECT_GT(GetDriveTypeA(root), 1u);
    EXPECT_EQ(Value("_cpu"), "586");
    EXPECT_EQ(Value("_ndp"), "387");
}

TEST(InternalCalculations, DayOfYear) {
    EXPECT_EQ(DayOfYear(1996, 12, 31), 366u);
    EXPECT_EQ(DayOfYear(1997, 12, 31), 365u);
    EXPECT_EQ(DayOfYear(1900, 3, 1), 61u); // 1900 counts as divisible by 4
    EXPECT_EQ(DayOfYear(2001, 1, 1), 1u);
    // 31+28+31+30+31+30 = 181 days up to the end of June, plus 4.
    EXPECT_EQ(DayOfYear(2001, 7, 4), 185u);
}

TEST(InternalCalculations, LastDriveLetter) {
    // Answers 0 and 1 count as no drive, higher ones as a drive.
    EXPECT_EQ(LastDriveLetter([](const char* root) { return root[0] <= 'F' ? 3u : 1u; }), 'F');
    // A gap does not end the search: Z is found although C to Y are missing.
    EXPECT_EQ(LastDriveLetter([](const char* root) { return root[0] == 'Z' ? 4u : 0u; }), 'Z');
    // With no drive from C upwards the answer is B, the letter just below the range searched.
    EXPECT_EQ(LastDriveLetter([](const char*) { return 1u; }), 'B');
    // A and B are never asked.
    EXPECT_EQ(LastDriveLetter([](const char* root) { return root[0] < 'C' ? 3u : 0u; }), 'B');
}

TEST(InternalCalculations, ColourNames) {
    // The low four bits are the foreground and the high four the background, and the flag picks
    // the background. 0x1E splits into 14, which is 8 for "Bri" plus 6 for "Yel", and 1 for "Blu".
    EXPECT_STREQ(AttributeColourName(0x1E, false), "Bri Yel");
    EXPECT_STREQ(AttributeColourName(0x1E, true), "Blu");
    EXPECT_STREQ(AttributeColourName(0x07, false), "Whi");
    EXPECT_STREQ(AttributeColourName(0x07, true), "Bla");
    EXPECT_STREQ(AttributeColourName(0xF0, true), "Bri Whi");
}

TEST(InternalCalculations, ProcessorTypes) {
    // Each argument matters only when the one before it is true. Without the first the answer is
    // 386, without the second 486. Then the number decides: below 5 is 486, and 5 or more stays at
    // 586, even for 21.
    EXPECT_EQ(CpuTypeFrom(false, false, 0), 386);
    EXPECT_EQ(CpuTypeFrom(true, false, 0), 486);
    EXPECT_EQ(CpuTypeFrom(true, true, 4), 486);
    EXPECT_EQ(CpuTypeFrom(true, true, 5), 586);
    EXPECT_EQ(CpuTypeFrom(true, true, 21), 586);
    // Every processor this program runs on identifies itself.
    EXPECT_EQ(CpuType(), 586);
    EXPECT_EQ(FpuType(), 387);
    EXPECT_EQ(FpuType(), 387); // the control word was put back
}

} // namespace
