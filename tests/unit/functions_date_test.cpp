// The date and time functions against a fixed clock and fixed country settings.
#include <string>

#include "function_test_support.h"
#include "shell/text/messages.h"

namespace {

// Runs the date and time functions with the clock reader replaced by one constant moment, so that
// rows depending on "today" or "now" have exact answers. The base fixture supplies month-day-year
// settings before each test and puts the locale and clock reader back afterwards, so a test may
// change either freely.
class DateFunctions : public FunctionTest {
protected:
    void SetUp() override {
        // Must come first: the base saves the current clock reader here, and saving it after the
        // replacement would leave the fixed clock installed after TearDown.
        FunctionTest::SetUp();
        Clock.read = FixedNow;
    }
};

constexpr int InvalidDate = static_cast<int>(ErrInvalidDate);
constexpr int InvalidTime = static_cast<int>(ErrInvalidTime);

// Day 0 is 1 January 1980. Two-digit years 80 to 99 fall in the 1900s and 00 to 79 in the 2000s,
// so "1-1-79" means 2079: 99 * 365 + 25 leap days = 36160. The month 4294967297 is 2^32 + 1, which
// would pass as January if it wrapped to 32 bits.
TEST_F(DateFunctions, DayNumbers) {
    const FnCase cases[] = {
        {"date", "1-1-80", 0, "0"},
        {"date", "1/2/1980", 0, "1"},
        {"date", "12-31-99", 0, "7304"},
        {"date", "3-1-2000", 0, "7365"},
        {"date", "2-29-2000", 0, "7364"},
        {"date", "1-1-79", 0, "36160"},
        {"date", "12-31-2080", 0, "36890"},
        {"date", "", 0, "6209"}, // today, 31 December 1996
        {"date", "12345", 0, "12345"},
        {"date", "-5", 0, "-5"},
        {"date", "+7", 0, "7"},
        {"date", "2-30-2000", InvalidDate, nullptr},
        {"date", "13-1-80", InvalidDate, nullptr},
        {"date", "0-1-80", InvalidDate, nullptr},
        {"date", "1-0-80", InvalidDate, nullptr},
        {"date", "1-1-2081", InvalidDate, nullptr},
        {"date", "1-1-1979", InvalidDate, nullptr},
        {"date", "1-1", InvalidDate, nullptr},
        {"date", "abc", InvalidDate, nullptr},
        {"date", "4294967297-1-80", InvalidDate, nullptr},
        {"date", "99999999999", InvalidDate, nullptr},
    };
    RunCases(cases);
}

TEST_F(DateFunctions, DayNumbersFollowTheCountryOrder) {
    Clock.locale.dateOrder = OrderDayMonthYear;
    Clock.locale.dateSeparator = '.';
    EXPECT_EQ(CallFn("date", "31.12.99").result, "7304");
    EXPECT_EQ(CallFn("makedate", "7304").result, "31.12.99");
    Clock.locale.dateOrder = OrderYearMonthDay;
    // The dashes are accepted although the separator is still "."; the setting shows only in what
    // makedate writes.
    EXPECT_EQ(CallFn("date", "99-12-31").result, "7304");
    EXPECT_EQ(CallFn("makedate", "7304").result, "99.12.31");
}

// makedate reaches further than date: 43829 is the last day of 2099, while date stops at the end
// of 2080.
TEST_F(DateFunctions, MakeDateIsTheInverseOfDate) {
    const FnCase cases[] = {
        {"makedate", "0", 0, "01/01/80"},
        {"makedate", "7305", 0, "01/01/00"},
        {"makedate", "43829", 0, "12/31/99"},
        {"makedate", "43830", 87, nullptr},
        {"makedate", "-1", 87, nullptr},
        {"makedate", "x", 87, nullptr},
    };
    RunCases(cases);
    constexpr int FirstDayOf2080 = 36525;
    constexpr int LastDayOf2080 = 36890;
    // The step of 97 keeps the run short yet still lands in 2080, first at 377 * 97 = 36569.
    for (int day = 0; day <= LastDayOf2080; day += 97) {
        const FunctionOutcome date = CallFn("makedate", std::to_string(day));
        ASSERT_EQ(date.code, 0);
        // Two-digit years read back as 1980..2079; 2080 is written with four digits.
        const std::string text =
            day < FirstDayOf2080 ? date.result : date.result.substr(0, 6) + "20" + date.result.substr(6);
        EXPECT_EQ(CallFn("date", text).result, std::to_string(day)) << text;
    }
}

// time takes its upper limits inclusively, so "24:60:60" gives 86400 + 3600 + 60 = 90060, which
// maketime would reject.
TEST_F(DateFunctions, SecondsOfTheDay) {
    const FnCase cases[] = {
        {"maketime", "3723", 0, "01:02:03"},
        {"maketime", "0", 0, "00:00:00"},
        {"maketime", "86399", 0, "23:59:59"},
        {"maketime", "86400", 87, nullptr},
        {"maketime", "-1", 87, nullptr},
        {"maketime", "", 87, nullptr},
        {"time", "1:02:03", 0, "3723"},
        {"time", "23:59", 0, "86340"},
        {"time", "9", 0, "32400"},
        {"time", "24:60:60", 0, "90060"},
        {"time", "25:00", InvalidTime, nullptr},
        {"time", "1:61", InvalidTime, nullptr},
        {"time", "", InvalidTime, nullptr},
        {"time", "x", InvalidTime, nullptr},
        {"time", "-1:00", InvalidTime, nullptr},
        {"time", "4294967297:00", InvalidTime, nullptr},
    };
    RunCases(cases);
    Clock.locale.timeSeparator = '.';
    EXPECT_EQ(CallFn("maketime", "3723").result, "01.02.03");
}

// The date fills the upper 16 bits: 1 January 1980 is 1 << 5 | 1 = 33, and 33 << 16 = 2162688. A
// missing time counts as midnight.
TEST_F(DateFunctions, PackedStamps) {
    const FnCase cases[] = {
        {"makeage", "1-1-80,0:0:0", 0, "2162688"},
        // 2000-12-31 23:59:58: date (20 << 9 | 12 << 5 | 31), time (23 << 11 | 59 << 5 | 29).
        {"makeage", "12-31-2000,23:59:58", 0, "698335101"},
        {"makeage", "1-1-80", 0, "2162688"},
        {"makeage", "1-1-80,25:00", InvalidTime, nullptr},
        {"makeage", "2-30-80,1:00", InvalidDate, nullptr},
        {"makeage", "1-1-1979,1:00", InvalidDate, nullptr},
        {"makeage", "", InvalidDate, nullptr},
    };
    RunCases(cases);
}

TEST_F(DateFunctions, Stopwatches) {
    // Timer "2" is index 1. From 9:04:01.20 to the fixed 9:05:03.40 is 0:01:02.20.
    Clock.timers[1] = Stopwatch{true, 9, 4, 1, 20};
    EXPECT_EQ(CallFn("timer", "2").result, "0:01:02.20");
    EXPECT_EQ(CallFn("timer", "0").code, 87);
    EXPECT_EQ(CallFn("timer", "4").code, 87);
    EXPECT_EQ(CallFn("timer", "").code, 87);
    // TearDown does not restore the timers, so the test clears its own entry.
    Clock.timers[1] = Stopwatch{};
}

} // namespace
