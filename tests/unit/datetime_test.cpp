// Date and time: the calendar checks, the answer parsing of DATE and TIME, the date, time
// and elapsed texts, and the three commands run against a stand-in clock (Clock.read and
// Clock.write), so that no test ever sets the machine's clock.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/config/config.h"
#include "shell/core/shell_state.h"
#include "shell/system/datetime.h"
#include "shell/text/messages.h"
#include "std_capture.h"

namespace {

// Builds a DateTime with a weekday that matches its date, so tests need not work it out. The time
// defaults to midnight.
DateTime Make(unsigned year, unsigned month, unsigned day, unsigned hour = 0, unsigned minute = 0,
              unsigned second = 0, unsigned hundredths = 0) {
    DateTime dt{};
    dt.year = static_cast<uint16_t>(year);
    dt.month = static_cast<uint16_t>(month);
    dt.day = static_cast<uint16_t>(day);
    dt.hour = static_cast<uint16_t>(hour);
    dt.minute = static_cast<uint16_t>(minute);
    dt.second = static_cast<uint16_t>(second);
    dt.hundredths = static_cast<uint16_t>(hundredths);
    dt.weekday = static_cast<uint16_t>(DayOfWeek(year, month, day));
    return dt;
}

// Runs one of the formatters that share this signature and returns a std::string, so that
// EXPECT_EQ compares the characters and not two pointers. The formatter must end its text with a
// zero within 32 bytes.
std::string Text(int (*f)(std::span<char>, const DateTime&, bool, char), const DateTime& dt, bool h24, char sep) {
    char buf[32];
    f(std::span<char>(buf), dt, h24, sep);
    return buf;
}

// Covers the three leap rules: 1996 divides by 4, 1900 divides by 100 but not by 400, and 2000
// divides by 400.
TEST(Calendar, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(IsLeapYear(1996));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInMonth(1996, 2), 29u);
    EXPECT_EQ(DaysInMonth(1900, 2), 28u);
    EXPECT_EQ(DaysInMonth(2023, 4), 30u);
    EXPECT_EQ(DaysInMonth(2023, 12), 31u);
    // A month outside 1 to 12 has length 0, so callers can test for it and no month table is read
    // out of bounds.
    EXPECT_EQ(DaysInMonth(2023, 13), 0u);
    EXPECT_EQ(DaysInMonth(2023, 0), 0u);
    // The last rows stand on both sides of the limits. Years 1601 to 30827 are what a Windows
    // SYSTEMTIME can hold, so 31 December 1600 and 1 January 30828 are the nearest dates refused.
    struct Case {
        unsigned y, m, d;
        bool valid;
    } cases[] = {
        {1995, 1, 2, true},   {1996, 2, 29, true},  {1900, 2, 29, false}, {2023, 4, 31, false},
        {2023, 13, 1, false}, {2023, 0, 1, false},  {2023, 1, 0, false},  {1600, 12, 31, false},
        {1601, 1, 1, true},   {30827, 12, 31, true}, {30828, 1, 1, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidDate(c.y, c.m, c.d), c.valid) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_TRUE(IsValidTime(23, 59, 59));
    EXPECT_FALSE(IsValidTime(24, 0, 0));
    EXPECT_FALSE(IsValidTime(12, 60, 0));
    // There is no leap second: 59 is the highest second accepted.
    EXPECT_FALSE(IsValidTime(12, 0, 60));
}

// Checks the weekday formula against a plain count of days, with 0 for Sunday to 6 for Saturday.
// The three fixed dates come first and tie the numbering to known days.
TEST(Calendar, DayOfWeekAgreesWithCountingDays) {
    EXPECT_EQ(DayOfWeek(1995, 1, 1), 0u); // a Sunday
    EXPECT_EQ(DayOfWeek(2000, 2, 29), 2u);
    EXPECT_EQ(DayOfWeek(1999, 12, 31), 5u);
    // Walk day by day from Monday 1 January 1601, with the leap rule written out here.
    unsigned weekday = 1;
    // 1601 to 2400 is 800 years, two whole cycles of the Gregorian calendar, so each kind of
    // century year is passed.
    for (unsigned y = 1601; y <= 2400; ++y) {
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        const unsigned lengths[12] = {31, leap ? 29u : 28u, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (unsigned m = 1; m <= 12; ++m) {
            for (unsigned d = 1; d <= lengths[m - 1]; ++d) {
                // ASSERT and not EXPECT, because one wrong day would otherwise be followed by a
                // very long list of failures.
                ASSERT_EQ(DayOfWeek(y, m, d), weekday) << y << "-" << m << "-" << d;
                weekday = (weekday + 1) % 7;
            }
        }
    }
}

// The pivot is 80: 79 becomes 2079 and 80 becomes 1980. From 100 on the number is taken as a full
// year and returned unchanged.
TEST(Calendar, TwoDigitYears) {
    struct Case {
        unsigned in, out;
    } cases[] = {{0, 2000}, {79, 2079}, {80, 1980}, {95, 1995}, {99, 1999}, {100, 100}, {2001, 2001}};
    for (const auto& c : cases) EXPECT_EQ(ExpandYear(c.in), c.out) << c.in;
}

// The order decides which number is which: "1-2-95" is 2 January in month-day-year order but 1
// February in day-month-year order. Dash, slash and dot separate alike, whatever the country.
// "1-2-300" fails because 300 is not expanded and lies below the first valid year, 1601. In rows
// marked false the three numbers are not looked at.
TEST(DateAnswer, ReadInTheCountryOrder) {
    struct Case {
        const char* text;
        uint8_t order;
        bool valid;
        unsigned y, m, d;
    } cases[] = {
        {"1-2-95", OrderMonthDayYear, true, 1995, 1, 2},
        {"1-2-2001", OrderMonthDayYear, true, 2001, 1, 2},
        {"1-2-79", OrderMonthDayYear, true, 2079, 1, 2},
        {"1/2/95", OrderMonthDayYear, true, 1995, 1, 2},
        {"12.31.99", OrderMonthDayYear, true, 1999, 12, 31},
        {"1-2-95", OrderDayMonthYear, true, 1995, 2, 1},
        {"31.12.1999", OrderDayMonthYear, true, 1999, 12, 31},
        {"95-1-2", OrderYearMonthDay, true, 1995, 1, 2},
        {"2-29-96", OrderMonthDayYear, true, 1996, 2, 29},
        {"2-29-1900", OrderMonthDayYear, false, 0, 0, 0},
        {"2-30-96", OrderMonthDayYear, false, 0, 0, 0},
        {"13-1-95", OrderMonthDayYear, false, 0, 0, 0},
        {"0-1-95", OrderMonthDayYear, false, 0, 0, 0},
        {"1-0-95", OrderMonthDayYear, false, 0, 0, 0},
        {"1-2", OrderMonthDayYear, false, 0, 0, 0},
        {"1-2-300", OrderMonthDayYear, false, 0, 0, 0},
        {"-1-2-95", OrderMonthDayYear, false, 0, 0, 0},
        {"", OrderMonthDayYear, false, 0, 0, 0},
        {"abc", OrderMonthDayYear, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts from a full date and time unlike those in the table, so a field left unset or
        // wrongly changed shows up.
        DateTime dt = Make(2020, 6, 15, 10, 11, 12, 13);
        const DateTime before = dt;
        ASSERT_EQ(ParseDateAnswer(c.text, c.order, dt), c.valid) << c.text;
        if (!c.valid) {
            // A refused answer must leave the structure as it was, byte for byte, even when some
            // of the numbers had been read before the error was found.
            EXPECT_EQ(std::memcmp(&dt, &before, sizeof dt), 0) << c.text;
            continue;
        }
        EXPECT_EQ(dt.year, c.y) << c.text;
        EXPECT_EQ(dt.month, c.m) << c.text;
        EXPECT_EQ(dt.day, c.d) << c.text;
        // The weekday has to follow the new date. The old one belonged to 15 June 2020.
        EXPECT_EQ(dt.weekday, DayOfWeek(c.y, c.m, c.d)) << c.text;
        EXPECT_EQ(dt.hour, 10) << "the time stays";
        EXPECT_EQ(dt.hundredths, 13);
    }
}

// An a or p suffix changes the hour just where it must: 12 with a becomes 0, 1 with p becomes 13,
// while 12 with p and 13 with p stay as they are. Seconds may be left out, minutes may not, so "7"
// is refused.
TEST(TimeAnswer, HoursMinutesSecondsAndAmPm) {
    struct Case {
        const char* text;
        bool valid;
        unsigned h, m, s;
    } cases[] = {
        {"12:30a", true, 0, 30, 0},    {"1:05p", true, 13, 5, 0},     {"12:30p", true, 12, 30, 0},
        {"12:00", true, 12, 0, 0},     {"23:59:59", true, 23, 59, 59}, {"11:15:30p", true, 23, 15, 30},
        {"0:00am", true, 0, 0, 0},     {"13:00p", true, 13, 0, 0},    {"9.30.15", true, 9, 30, 15},
        {"7", false, 0, 0, 0},         {"24:00", false, 0, 0, 0},     {"12:60", false, 0, 0, 0},
        {"1:2:60", false, 0, 0, 0},    {"", false, 0, 0, 0},          {"noon", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        DateTime dt = Make(2020, 6, 15, 10, 11, 12, 13);
        ASSERT_EQ(ParseTimeAnswer(c.text, dt), c.valid) << c.text;
        if (!c.valid) continue;
        EXPECT_EQ(dt.hour, c.h) << c.text;
        EXPECT_EQ(dt.minute, c.m) << c.text;
        EXPECT_EQ(dt.second, c.s) << c.text;
        // The structure came in with 13 hundredths. A typed time has none, so they are cleared and
        // not kept.
        EXPECT_EQ(dt.hundredths, 0) << c.text;
        EXPECT_EQ(dt.day, 15) << "the date stays";
    }
}

// In a short date the first field is padded with a blank and the other two with zeros, which keeps
// the width at eight. The year is cut to two digits, so 2005 in year-first order comes out as "
// 5-01-02".
TEST(Texts, ShortAndLongDates) {
    char buf[32];
    struct Short {
        unsigned m, d, y;
        uint8_t order;
        char sep;
        const char* expected;
    } shorts[] = {
        {1, 2, 1995, OrderMonthDayYear, '/', " 1/02/95"}, {1, 2, 1995, OrderDayMonthYear, '.', " 2.01.95"},
        {1, 2, 1995, OrderYearMonthDay, '-', "95-01-02"}, {1, 2, 2005, OrderYearMonthDay, '-', " 5-01-02"},
        {12, 31, 1999, OrderMonthDayYear, '/', "12/31/99"}, {3, 4, 2000, OrderMonthDayYear, '/', " 3/04/00"},
    };
    for (const auto& c : shorts) {
        FormatShortDate(buf, c.m, c.d, c.y, c.order, c.sep);
        EXPECT_STREQ(buf, c.expected);
    }
    const DateTime dt = Make(1995, 1, 2);
    // The day is not padded in long dates: two blanks follow the weekday whether the day is 2 or
    // 19.
    FormatLongDate(buf, dt, OrderDayMonthYear);
    EXPECT_STREQ(buf, "Mon  2 Jan 1995");
    FormatLongDate(buf, dt, OrderMonthDayYear);
    EXPECT_STREQ(buf, "Mon  Jan 2, 1995");
    // Year-first order has no long form of its own and shares the month-first one.
    FormatLongDate(buf, dt, OrderYearMonthDay);
    EXPECT_STREQ(buf, "Mon  Jan 2, 1995");
    FormatLongDate(buf, Make(2026, 12, 19), OrderDayMonthYear);
    EXPECT_STREQ(buf, "Sat  19 Dec 2026");
}

// In 12-hour form hour 0 shows as 12 with a, hour 12 as 12 with p, and 13 as 1 with p. The hour is
// padded with a blank in both forms, so columns line up.
TEST(Texts, TimeOfDay) {
    struct Case {
        unsigned h, m, s;
        bool h24;
        char sep;
        const char* expected;
    } cases[] = {
        {0, 5, 9, false, ':', "12:05:09a"},  {9, 5, 0, false, ':', " 9:05:00a"}, {11, 59, 59, false, ':', "11:59:59a"},
        {12, 0, 0, false, ':', "12:00:00p"}, {13, 5, 0, false, ':', " 1:05:00p"}, {23, 59, 59, false, ':', "11:59:59p"},
        {9, 5, 0, true, ':', " 9:05:00"},    {0, 5, 9, true, ':', " 0:05:09"},   {23, 0, 1, true, '.', "23.00.01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(FormatTimeOfDay, Make(2020, 1, 1, c.h, c.m, c.s), c.h24, c.sep), c.expected);
    }
}

// A Stopwatch holds a time of day and no date, so an end earlier than its start is taken as past
// midnight and a day is added. From 23:59:59.50 to 0:00:01.25 is 0.50 + 1.25 = 1.75 seconds. An
// end one hundredth before the start therefore reads 23:59:59.99. A stopwatch that is not running
// gives zero whatever its start.
TEST(Texts, Elapsed) {
    struct Case {
        DateTime start, now;
        bool running;
        char dec;
        const char* expected;
    } cases[] = {
        {Make(2020, 1, 1, 23, 59, 59, 50), Make(2020, 1, 2, 0, 0, 1, 25), true, '.', "0:00:01.75"},
        {Make(2020, 1, 1, 10, 0, 0, 0), Make(2020, 1, 1, 12, 34, 56, 78), true, '.', "2:34:56.78"},
        {Make(2020, 1, 1, 10, 0, 0, 0), Make(2020, 1, 1, 10, 0, 0, 0), true, '.', "0:00:00.00"},
        {Make(2020, 1, 1, 10, 0, 0, 1), Make(2020, 1, 1, 10, 0, 0, 0), true, '.', "23:59:59.99"},
        {Make(2020, 1, 1, 23, 59, 59, 50), Make(2020, 1, 2, 0, 0, 1, 25), true, ',', "0:00:01,75"},
        {Make(2020, 1, 1, 10, 0, 0, 0), Make(2020, 1, 1, 12, 0, 0, 0), false, '.', "0:00:00.00"},
    };
    for (const auto& c : cases) {
        Stopwatch t{c.running, c.start.hour, c.start.minute, c.start.second, c.start.hundredths};
        char buf[32];
        FormatElapsed(buf, t, c.now, ':', c.dec);
        EXPECT_STREQ(buf, c.expected);
    }
}

// Compares LoadLocale with what Windows reports for the current user, so the test holds on a
// machine set to any country. The settings in Clock are shared with other tests and are put back
// at the end.
TEST(Locale, ReadFromTheSystem) {
    const LocaleSettings saved = Clock.locale;
    LoadLocale();
    char buf[16];
    // The returned length counts the terminating zero, so more than 1 means there is at least one
    // character to compare.
    ASSERT_GT(GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_SDECIMAL, buf, sizeof buf), 1);
    EXPECT_EQ(Clock.locale.decimalSeparator, buf[0]);
    ASSERT_GT(GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_SDATE, buf, sizeof buf), 1);
    EXPECT_EQ(Clock.locale.dateSeparator, buf[0]);
    EXPECT_LE(Clock.locale.dateOrder, 2);
    // Some countries group digits with a character outside 7-bit ASCII, such as a no-break space.
    // The loaded separator must not have its high bit set.
    EXPECT_EQ(Clock.locale.thousandsSeparator & 0x80, 0);
    EXPECT_TRUE(Clock.locale.loaded);
    EXPECT_NE(Clock.locale.countryCode, 0u);
    Clock.locale = saved;
}

// ---- The commands against a stand-in clock ----

DateTime FakeNow;
// Receives what the commands try to set, in order. Tests that run several commands clear it
// between them when they count from zero.
std::vector<DateTime> Written;
// The system error FakeWrite reports; 0 means the clock was set.
uint32_t WriteResult = 0;

// Time stands still until a test assigns FakeNow, which makes shown times and elapsed times exact.
DateTime FakeRead() { return FakeNow; }
// Records the attempt even when it then reports an error, so the size of Written tells how often a
// command tried.
uint32_t FakeWrite(const DateTime& dt) {
    Written.push_back(dt);
    return WriteResult;
}

struct Output {
    std::string out, err;
    // Starts at a value that differs from the results tested here (0, 1 and 2), so a command that
    // did not run can't pass for one that did.
    int result = -1;
};

// Puts the fake reader and writer into Clock and runs commands with their standard handles
// redirected. The state lives in globals, so SetUp resets what the tests read or change.
class ClockCommands : public ::testing::Test {
protected:
    void SetUp() override {
        LoadDefaults(Config);
        Config.AmPm = 2; // No: 24-hour times
        // Must come before the changes below: this copy holds the real reader and writer, the
        // locale and the timers, and TearDown puts them back together.
        saved = Clock;
        Clock.locale = LocaleSettings{};
        // The default locale is marked as loaded, so that the expected texts can rest on it and
        // not on the machine's country.
        Clock.locale.loaded = true;
        for (auto& t : Clock.timers) t = Stopwatch{};
        Clock.read = FakeRead;
        Clock.write = FakeWrite;
        // A Monday. Tests that don't set FakeNow themselves expect this date and time.
        FakeNow = Make(1995, 1, 2, 10, 11, 12, 34);
        Written.clear();
        WriteResult = 0;
    }
    void TearDown() override { Clock = saved; }

    // Runs a command with `input` on standard input; collects both output handles.
    Output Run(int (*cmd)(int, char**), const char* name, std::vector<std::string> args, const std::string& input = "") {
        // Leaves the last byte alone, so a name that fills the buffer still ends in the zero
        // already there.
        std::strncpy(Shell.CurrentCommand, name, sizeof Shell.CurrentCommand - 1);
        std::vector<char*> argv;
        // The command takes writable char pointers, so the name is copied. The arguments were
        // passed by value for the same reason, and the strings outlive the call.
        std::string command = name;
        argv.push_back(command.data());
        for (auto& a : args) argv.push_back(a.data());
        // The list ends with a null pointer as for main, and the count passed below leaves it out.
        argv.push_back(nullptr);
        // Answers come from a file, so a command that asks more often than the test expects meets
        // end of file and does not wait for a key.
        TempFile in;
        in.Write(input);
        HANDLE h = CreateFileA(in.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        HANDLE savedIn = GetStdHandle(STD_INPUT_HANDLE);
        SetStdHandle(STD_INPUT_HANDLE, h);
        Output o;
        // Standard error is captured around standard output, which keeps the two texts apart while
        // one call fills both.
        o.err = CaptureStd(STD_ERROR_HANDLE, [&] {
            o.out = CaptureStd(STD_OUTPUT_HANDLE, [&] { o.result = cmd(static_cast<int>(args.size()) + 1, argv.data()); });
        });
        // The old handle goes back before the file is closed, so standard input does not refer to
        // a closed handle.
        SetStdHandle(STD_INPUT_HANDLE, savedIn);
        CloseHandle(h);
        return o;
    }
    ClockState saved;
};

TEST_F(ClockCommands, DateSetsTheDateGivenAndKeepsTheTime) {
    Output o = Run(CmdDate, "DATE", {"1-2-95"});
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    ASSERT_EQ(Written.size(), 1u);
    EXPECT_EQ(Written[0].year, 1995);
    EXPECT_EQ(Written[0].month, 1);
    EXPECT_EQ(Written[0].day, 2);
    // Monday, worked out from the date typed.
    EXPECT_EQ(Written[0].weekday, 1);
    // The time comes from the clock as read, since a write sets date and time together.
    EXPECT_EQ(Written[0].hour, 10);
    EXPECT_EQ(Written[0].minute, 11);

    Clock.locale.dateOrder = OrderDayMonthYear;
    Written.clear();
    Run(CmdDate, "DATE", {"1-2-2001"});
    ASSERT_EQ(Written.size(), 1u);
    EXPECT_EQ(Written[0].month, 2);
    EXPECT_EQ(Written[0].day, 1);
    EXPECT_EQ(Written[0].year, 2001);

    // Only the first ten characters of the argument count.
    Clock.locale.dateOrder = OrderMonthDayYear;
    Written.clear();
    // The first ten characters are "01-02-1995", a complete date, so the "xyz" after them does no
    // harm.
    EXPECT_EQ(Run(CmdDate, "DATE", {"01-02-1995xyz"}).result, 0);
    ASSERT_EQ(Written.size(), 1u);
    EXPECT_EQ(Written[0].year, 1995);
}

// End of input or an empty answer at the first prompt leaves the clock alone and counts as
// success. The prompt names the fields in the country's order, but an answer may use other
// separators, as "25.12.99" does.
TEST_F(ClockCommands, DateWithoutArgumentShowsAndAsks) {
    Output o = Run(CmdDate, "DATE", {}, "");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, "Mon  Jan 2, 1995  10:11:12\r\nNew date (mm-dd-yy): ");
    EXPECT_TRUE(Written.empty());

    Clock.locale.dateOrder = OrderDayMonthYear;
    Config.AmPm = 1; // Yes: 12-hour times
    o = Run(CmdDate, "DATE", {}, "25.12.99\r\n");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, "Mon  2 Jan 1995  10:11:12a\r\nNew date (dd-mm-yy): ");
    ASSERT_EQ(Written.size(), 1u);
    EXPECT_EQ(Written[0].day, 25);
    EXPECT_EQ(Written[0].month, 12);
    EXPECT_EQ(Written[0].year, 1999);
}

// A bad argument is reported and then treated like a bad answer: the prompt follows, this time
// after a line break. If no answer comes the result is 2. A good answer brings it back to 0,
// however many bad ones came before.
TEST_F(ClockCommands, InvalidDateIsReportedAndAskedAgain) {
    Output o = Run(CmdDate, "DATE", {"13-45-99"}, "");
    EXPECT_EQ(o.result, 2);
    EXPECT_EQ(o.err, "Kivo/NT: Invalid date \"13-45-99\"\r\n");
    EXPECT_EQ(o.out, "\r\nNew date (mm-dd-yy): ");
    EXPECT_TRUE(Written.empty());

    o = Run(CmdDate, "DATE", {"2-30-96"}, "x\r\n12-25-99\r\n");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.err, "Kivo/NT: Invalid date \"2-30-96\"\r\nKivo/NT: Invalid date \"x\"\r\n");
    ASSERT_EQ(Written.size(), 1u);
    EXPECT_EQ(Written[0].month, 12);
    EXPECT_EQ(Written[0].day, 25);
}

// A refusal such as a missing privilege can't be cured by typing another date, so the command
// gives up at once. The waiting answer "1-3-95" must stay unused, which the single write and the
// empty output show.
TEST_F(ClockCommands, ASystemRefusalIsReportedWithTheSystemsText) {
    WriteResult = ERROR_PRIVILEGE_NOT_HELD;
    Output o = Run(CmdDate, "DATE", {"1-2-95"}, "1-3-95\r\n");
    EXPECT_EQ(o.result, 2);
    ASSERT_EQ(Written.size(), 1u) << "asked once, not again";
    EXPECT_EQ(o.out, "");
    // The system's wording depends on its language, so the checks are limited to the prefix, the
    // quoted argument and the absence of the command's own "Invalid date".
    EXPECT_EQ(o.err.find("Kivo/NT: "), 0u) << o.err;
    EXPECT_EQ(o.err.find("Invalid date"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("\"1-2-95\""), std::string::npos) << o.err;
    EXPECT_EQ(LastSystemError(), static_cast<uint32_t>(ERROR_PRIVILEGE_NOT_HELD));

    Written.clear();
    o = Run(CmdTime, "TIME", {"10:00"}, "");
    EXPECT_EQ(o.result, 2);
    EXPECT_EQ(o.err.find("Invalid time"), std::string::npos) << o.err;

    // A value the system calls invalid is an invalid date, and is asked for again.
    WriteResult = ERROR_INVALID_PARAMETER;
    Written.clear();
    o = Run(CmdDate, "DATE", {"1-2-95"}, "");
    EXPECT_EQ(o.err, "Kivo/NT: Invalid date \"1-2-95\"\r\n");
    EXPECT_EQ(o.out, "\r\nNew date (mm-dd-yy): ");
}

// The same rules as for typed answers, seen from the command: "12:30a" sets 0:30. The hundredths
// are written as 0 although the clock stood at 34.
TEST_F(ClockCommands, TimeSetsTheTimeGiven) {
    struct Case {
        const char* arg;
        unsigned h, m, s;
    } cases[] = {{"12:30a", 0, 30, 0}, {"1:05p", 13, 5, 0}, {"23:59:58", 23, 59, 58}};
    for (const auto& c : cases) {
        Written.clear();
        Output o = Run(CmdTime, "TIME", {c.arg});
        EXPECT_EQ(o.result, 0) << c.arg;
        ASSERT_EQ(Written.size(), 1u) << c.arg;
        EXPECT_EQ(Written[0].hour, c.h) << c.arg;
        EXPECT_EQ(Written[0].minute, c.m) << c.arg;
        EXPECT_EQ(Written[0].second, c.s) << c.arg;
        EXPECT_EQ(Written[0].hundredths, 0) << c.arg;
        EXPECT_EQ(Written[0].day, 2) << "the date stays";
    }
}

TEST_F(ClockCommands, TimePromptsAndInvalidTimes) {
    Output o = Run(CmdTime, "TIME", {}, "\r\n");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, "Mon  Jan 2, 1995  10:11:12\r\nNew time (hh:mm:ss): ");

    // Two failures of different kinds: "7" has no minutes and "25:00" has an hour out of range.
    // Both lead back to the prompt until "8:15" is accepted.
    o = Run(CmdTime, "TIME", {"7"}, "25:00\r\n8:15\r\n");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.err, "Kivo/NT: Invalid time \"7\"\r\nKivo/NT: Invalid time \"25:00\"\r\n");
    EXPECT_EQ(o.out, "\r\nNew time (hh:mm:ss): \r\nNew time (hh:mm:ss): ");
    // Written was not cleared after the first run, so a count of 1 also proves that the empty
    // answer there set nothing.
    ASSERT_EQ(Written.size(), 1u);
    EXPECT_EQ(Written[0].hour, 8);
    EXPECT_EQ(Written[0].minute, 15);
}

// Follows one sequence of commands, so the order of the steps matters: each depends on the timers
// the earlier ones left running. Without an argument the command starts a stopped timer and stops
// a running one.
TEST_F(ClockCommands, TimerOnOffSplitAndRestart) {
    FakeNow = Make(1995, 1, 2, 23, 59, 59, 50);
    Output o = Run(CmdTimer, "TIMER", {});
    EXPECT_EQ(o.out, "Timer 1 on: 23:59:59\r\n");
    EXPECT_TRUE(Clock.timers[0].running);

    FakeNow = Make(1995, 1, 3, 0, 0, 1, 25);
    o = Run(CmdTimer, "TIMER", {"/S"});
    // From 23:59:59.50 to 0:00:01.25, across midnight, is 1.75 seconds.
    EXPECT_EQ(o.out, "Timer 1  Elapsed: 0:00:01.75\r\n");
    EXPECT_TRUE(Clock.timers[0].running) << "a split time keeps it running";
    char buf[32];
    ElapsedText(1, buf);
    EXPECT_STREQ(buf, "0:00:01.75");

    // Timer 2 is a stopwatch of its own.
    o = Run(CmdTimer, "TIMER", {"/2"});
    EXPECT_EQ(o.out, "Timer 2 on:  0:00:01\r\n");
    // Timers are numbered from 1 on the command line and in ElapsedText, but from 0 in the array.
    EXPECT_TRUE(Clock.timers[1].running);

    FakeNow = Make(1995, 1, 3, 0, 0, 3, 0);
    o = Run(CmdTimer, "TIMER", {"on"});
    EXPECT_EQ(o.out, "Timer 1 on:  0:00:03\r\n") << "ON restarts a running timer";

    FakeNow = Make(1995, 1, 3, 0, 1, 4, 5);
    o = Run(CmdTimer, "TIMER", {});
    // 0:01:04.05 less the restart at 0:00:03.00 is 1:01.05. Had ON left the old start in place,
    // the figure would be 0:01:04.55.
    EXPECT_EQ(o.out, "Timer 1 off:  0:01:04  Elapsed: 0:01:01.05\r\n");
    EXPECT_FALSE(Clock.timers[0].running);
    ElapsedText(1, buf);
    // A stopped timer reads as zero: the time it measured is shown once, when it stops.
    EXPECT_STREQ(buf, "0:00:00.00");

    o = Run(CmdTimer, "TIMER", {"/3s"});
    EXPECT_EQ(o.out, "Timer 3 on:  0:01:04\r\n") << "a split of a stopped timer starts it";
    EXPECT_EQ(o.result, 0);

    // Switches written together, each with its own switch character.
    o = Run(CmdTimer, "TIMER", {"/3/S"});
    // The clock has not moved since timer 3 started, hence zero.
    EXPECT_EQ(o.out, "Timer 3  Elapsed: 0:00:00.00\r\n") << "/3/S is timer 3 and a split";
    EXPECT_TRUE(Clock.timers[2].running);
    EXPECT_EQ(Run(CmdTimer, "TIMER", {"/3/X"}).result, 1);
}

TEST_F(ClockCommands, TimerRejectsOtherSwitches) {
    Output o = Run(CmdTimer, "TIMER", {"/X"});
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("\"/X\""), std::string::npos) << o.err;
    const std::string usage = "Usage : TIMER [/123S]\r\n";
    // Guards the subtraction below, which would wrap round if the text were shorter than the usage
    // line.
    ASSERT_GE(o.err.size(), usage.size());
    EXPECT_EQ(o.err.substr(o.err.size() - usage.size()), usage);
    // A refused switch must have no effect on the timer the command would otherwise have started.
    EXPECT_FALSE(Clock.timers[0].running);
    EXPECT_EQ(Run(CmdTimer, "TIMER", {"/4"}).result, 1);
}

// Here the texts are asked for directly. In DateText 1 gives the short date and 0 the long one.
// TimeText takes its 12 or 24-hour form from the argument, so it shows "a" although the
// configuration asks for 24-hour times.
TEST_F(ClockCommands, TextsFollowTheClockAndTheCountry) {
    char buf[32];
    DateText(buf, 1);
    EXPECT_STREQ(buf, " 1/02/95");
    Clock.locale.dateSeparator = '.';
    Clock.locale.dateOrder = OrderDayMonthYear;
    DateText(buf, 1);
    EXPECT_STREQ(buf, " 2.01.95");
    DateText(buf, 0);
    EXPECT_STREQ(buf, "Mon  2 Jan 1995");
    Clock.locale.timeSeparator = '.';
    TimeText(buf, false);
    EXPECT_STREQ(buf, "10.11.12a");

    Config.AmPm = 0; // Auto: the locale decides
    Clock.locale.hour24 = true;
    EXPECT_TRUE(Use24HourTimes());
    Clock.locale.hour24 = false;
    EXPECT_FALSE(Use24HourTimes());
    Config.AmPm = 1;
    EXPECT_FALSE(Use24HourTimes());
    // The locale still says 12-hour, so this shows that the setting overrides it.
    Config.AmPm = 2;
    EXPECT_TRUE(Use24HourTimes());
}

} // namespace
