// Date, time and size ranges read against a fixed clock, the packed range tests, and the
// removal of range switches from a command line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/config/config.h"
#include "shell/files/ranges.h"
#include "shell/system/datetime.h"
#include "shell/text/messages.h"
#include "std_capture.h"

namespace {

// The date fills the high 16 bits and the time the low 16, so comparing two values as plain
// integers orders them by date first and then by time. As the low half, 0 marks the start of a day
// and 0xFFFF lies past its last time: 8 June 2024 from midnight is 0x58C80000.
uint32_t Packed(unsigned y, unsigned m, unsigned d, uint16_t time) {
    return (static_cast<uint32_t>(PackedDateOfDay(DayNumber(y, m, d))) << 16) | time;
}

// Saturday 15 June 2024, 14:30, month-day-year.
RangeClock TestClock(uint8_t order = OrderMonthDayYear) {
    RangeClock c;
    c.today = DayNumber(2024, 6, 15);
    // 870 minutes after midnight; the relative times in the tests below are counted from here.
    c.nowMinutes = 14 * 60 + 30;
    c.order = order;
    return c;
}

// Day 0 is 1 January 1980. The year 2000 is divisible by 400 and so has a 29 February, which puts
// two days between 28 February and 1 March.
TEST(DayNumbers, CountFrom1980WithLeapDays) {
    EXPECT_EQ(DayNumber(1980, 1, 1), 0u);
    EXPECT_EQ(DayNumber(1980, 3, 1), 31u + 29u);
    EXPECT_EQ(DayNumber(1981, 1, 1), 366u);
    EXPECT_EQ(DayNumber(2000, 3, 1) - DayNumber(2000, 2, 28), 2u);
    EXPECT_EQ(PackedDateOfDay(0), (0 << 9) | (1 << 5) | 1);
    // The days sit on edges where a leap-year slip would show: 59 is 29 February 1980, 365 the
    // last day of that year and 366 the first of 1981. Each is packed and then taken apart again:
    // year from 1980 in the top seven bits, month in four, day in five.
    for (unsigned day : {0u, 59u, 365u, 366u, 8000u, 16000u, 36000u}) {
        const uint16_t p = PackedDateOfDay(day);
        EXPECT_EQ(DayNumber(1980 + (p >> 9), (p >> 5) & 15, p & 31), day) << day;
    }
    EXPECT_EQ(PackedDateOfDay(1000000) >> 9, 127); // clamped to the last packed year
}

// A missing date means today, and an offset in the second place counts from the first date:
// "6-10-24,-3" runs from 7 to 10 June. Two dates in the wrong order are exchanged. Without "@" the
// start takes time 0 and the end 0xFFFF, so both days count in full. Two-digit years fall in this
// century, even 79.
TEST(ParseRangeText, DateRanges) {
    struct Case {
        const char* text;
        uint32_t start;
        uint32_t end;
        uint16_t stamp;
    } cases[] = {
        {"d-7", Packed(2024, 6, 8, 0), Packed(2024, 6, 15, 0xFFFF), StampWrite},
        {"d+3", Packed(2024, 6, 15, 0), Packed(2024, 6, 18, 0xFFFF), StampWrite},
        {"d3", Packed(2024, 6, 15, 0), Packed(2024, 6, 18, 0xFFFF), StampWrite},
        {"d6-1-2024", Packed(2024, 6, 1, 0), Packed(2024, 6, 15, 0xFFFF), StampWrite},
        {"d6-20-24,6-10-24", Packed(2024, 6, 10, 0), Packed(2024, 6, 20, 0xFFFF), StampWrite},
        {"dc6/1/24,+2", Packed(2024, 6, 1, 0), Packed(2024, 6, 3, 0xFFFF), StampCreation},
        {"dw6-10-24,-3", Packed(2024, 6, 7, 0), Packed(2024, 6, 10, 0xFFFF), StampWrite},
        {"da-2@10:00", Packed(2024, 6, 13, PackedTime(10, 0)), Packed(2024, 6, 15, 0xFFFF), StampAccess},
        {"d-1@8:00a,@1:30p", Packed(2024, 6, 14, PackedTime(8, 0)), Packed(2024, 6, 15, PackedTime(13, 30)),
         StampWrite},
        {"d,6-1-24", Packed(2024, 6, 1, 0), Packed(2024, 6, 15, 0xFFFF), StampWrite},
        {"D1-1-79", Packed(2079, 1, 1, 0), Packed(2024, 6, 15, 0xFFFF), StampWrite},
        {"d", Packed(2024, 6, 15, 0), Packed(2024, 6, 15, 0xFFFF), StampWrite},
    };
    for (const auto& c : cases) {
        FileRanges r;
        ASSERT_EQ(ParseRangeText(c.text, r, TestClock()), 0) << c.text;
        EXPECT_EQ(r.dateStart, c.start) << c.text;
        EXPECT_EQ(r.dateEnd, c.end) << c.text;
        EXPECT_EQ(r.dateStamp, c.stamp) << c.text;
        // A date range must leave the size and time limits at the open defaults of a new
        // FileRanges.
        EXPECT_EQ(r.sizeMin, 0u);
        EXPECT_EQ(r.timeEnd, 0xFFFF);
    }
}

// Both texts name 1 June 2024. Only the order in the clock says which number is the month, and "."
// serves as a separator as well as "-" and "/".
TEST(ParseRangeText, DateOrderOfTheCountry) {
    FileRanges dmy, ymd;
    ASSERT_EQ(ParseRangeText("d1.6.2024", dmy, TestClock(OrderDayMonthYear)), 0);
    EXPECT_EQ(dmy.dateStart, Packed(2024, 6, 1, 0));
    ASSERT_EQ(ParseRangeText("d24-06-01", ymd, TestClock(OrderYearMonthDay)), 0);
    EXPECT_EQ(ymd.dateStart, Packed(2024, 6, 1, 0));
}

// A start later than the end is kept here, because it means a range across midnight. Results wrap
// at 1440 minutes: "t-900" gives 870 - 900 = -30, which is 23:30, and 23:00 plus 120 minutes is
// 1:00. Twelve with "a" is hour 0, and seconds are read but dropped.
TEST(ParseRangeText, TimeRanges) {
    struct Case {
        const char* text;
        uint16_t start;
        uint16_t end;
        uint16_t stamp;
    } cases[] = {
        {"t22:00,2:00", PackedTime(22, 0), PackedTime(2, 0), StampWrite},
        {"t-30", PackedTime(14, 0), PackedTime(14, 30), StampWrite},
        {"t+30", PackedTime(14, 30), PackedTime(15, 0), StampWrite},
        {"t45", PackedTime(14, 30), PackedTime(15, 15), StampWrite},
        {"t10:00", PackedTime(10, 0), PackedTime(14, 30), StampWrite},
        {"t1:00p", PackedTime(13, 0), PackedTime(14, 30), StampWrite},
        {"t12:15a,+10", PackedTime(0, 15), PackedTime(0, 25), StampWrite},
        {"t12:15 pm,-15", PackedTime(12, 0), PackedTime(12, 15), StampWrite},
        {"t23:00,+120", PackedTime(23, 0), PackedTime(1, 0), StampWrite},
        {"t-900", PackedTime(23, 30), PackedTime(14, 30), StampWrite}, // start before midnight wraps
        {"tc9:15:40,9:45", PackedTime(9, 15), PackedTime(9, 45), StampCreation},
        {"ta-5", PackedTime(14, 25), PackedTime(14, 30), StampAccess},
    };
    for (const auto& c : cases) {
        FileRanges r;
        ASSERT_EQ(ParseRangeText(c.text, r, TestClock()), 0) << c.text;
        EXPECT_EQ(r.timeStart, c.start) << c.text;
        EXPECT_EQ(r.timeEnd, c.end) << c.text;
        EXPECT_EQ(r.timeStamp, c.stamp) << c.text;
        EXPECT_EQ(r.dateEnd, 0xFFFFFFFFu);
    }
}

// The case of the suffix matters: K and M count in 1024s, k and m in 1000s. An offset after the
// comma counts from the first size, and a negative one makes the result the lower limit, never
// below 0.
TEST(ParseRangeText, SizeRanges) {
    struct Case {
        const char* text;
        uint32_t min;
        uint32_t max;
    } cases[] = {
        {"s1K,2K", 1024, 2048},
        {"s100k", 100000, 0xFFFFFFFF},
        {"s1M", 1048576, 0xFFFFFFFF},
        {"s2m", 2000000, 0xFFFFFFFF},
        {"s10,+5", 10, 15},
        {"s10,-5", 5, 10},
        {"s10,-50", 0, 10},
        {"s,500", 0, 500},
        {"S5000000M", 0xFFFFFFFF, 0xFFFFFFFF}, // clamped, not wrapped
    };
    for (const auto& c : cases) {
        FileRanges r;
        ASSERT_EQ(ParseRangeText(c.text, r, TestClock()), 0) << c.text;
        EXPECT_EQ(r.sizeMin, c.min) << c.text;
        EXPECT_EQ(r.sizeMax, c.max) << c.text;
    }
}

// The code tells which part was wrong, so "d-1@25:00" reports the time although the range is one
// of dates. A bare "t" is an error, while a bare "d" means today. 1979 written in full lies before
// day 0 and is refused, unlike the short 79.
TEST(ParseRangeText, Errors) {
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"d13-1-24", ErrInvalidDate}, {"d1-32-24", ErrInvalidDate}, {"d1-2", ErrInvalidDate},
        {"d1-1-2081", ErrInvalidDate}, {"d1-1-1979", ErrInvalidDate}, {"d-", ErrInvalidDate},
        {"d6-1-24,junk", ErrInvalidDate}, {"d-1@25:00", ErrInvalidTime}, {"t", ErrInvalidTime},
        {"t25:00", ErrInvalidTime}, {"t10:60", ErrInvalidTime}, {"t10:00,x", ErrInvalidTime},
    };
    for (const auto& c : cases) {
        FileRanges r;
        EXPECT_EQ(ParseRangeText(c.text, r, TestClock()), c.code) << c.text;
    }
    FileRanges untouched;
    EXPECT_EQ(ParseRangeText("x123", untouched, TestClock()), 0); // another letter is ignored
    EXPECT_EQ(untouched.dateStart, 0u);
    EXPECT_EQ(untouched.sizeMax, 0xFFFFFFFFu);
}

// Both limits belong to the range. The arguments after the ranges are the packed date and time,
// the packed time of day and the size in bytes, and limits still at their defaults accept
// everything.
TEST(RangesAcceptPacked, Bounds) {
    FileRanges size;
    size.sizeMin = 1024;
    size.sizeMax = 2048;
    EXPECT_FALSE(RangesAcceptPacked(size, 0, 0, 1023));
    EXPECT_TRUE(RangesAcceptPacked(size, 0, 0, 1024));
    EXPECT_TRUE(RangesAcceptPacked(size, 0, 0, 2048));
    EXPECT_FALSE(RangesAcceptPacked(size, 0, 0, 2049));
    // The low 32 bits of this size are 1500, which lies between 1024 and 2048, so a comparison cut
    // to 32 bits would accept the file.
    EXPECT_FALSE(RangesAcceptPacked(size, 0, 0, (1ull << 32) + 1500)); // a big file is not its low word

    FileRanges open;
    // 5 GB is more than the default maximum of 0xFFFFFFFF can express, so that value has to be
    // taken as no limit.
    EXPECT_TRUE(RangesAcceptPacked(open, 0, 0, 5ull << 30)); // no upper bound by default

    FileRanges wrap;
    // With the start after the end, a time passes if it is at or after 22:00 or at or before 2:00.
    // 12:00 is neither.
    wrap.timeStart = PackedTime(22, 0);
    wrap.timeEnd = PackedTime(2, 0);
    EXPECT_TRUE(RangesAcceptPacked(wrap, 0, PackedTime(23, 0), 0));
    EXPECT_TRUE(RangesAcceptPacked(wrap, 0, PackedTime(1, 59), 0));
    EXPECT_TRUE(RangesAcceptPacked(wrap, 0, PackedTime(2, 0) | 29, 0)); // seconds do not count
    EXPECT_FALSE(RangesAcceptPacked(wrap, 0, PackedTime(2, 1), 0));
    EXPECT_FALSE(RangesAcceptPacked(wrap, 0, PackedTime(12, 0), 0));

    FileRanges day;
    day.dateStart = Packed(2024, 6, 8, 0);
    day.dateEnd = Packed(2024, 6, 15, 0xFFFF);
    EXPECT_FALSE(RangesAcceptPacked(day, Packed(2024, 6, 7, PackedTime(23, 59)), 0, 0));
    EXPECT_TRUE(RangesAcceptPacked(day, Packed(2024, 6, 8, 0), 0, 0));
    // The 0xFFFF in the low half of the end lets in every time on 15 June; midnight of the 16th is
    // the first value outside.
    EXPECT_TRUE(RangesAcceptPacked(day, Packed(2024, 6, 15, PackedTime(23, 59)), 0, 0));
    EXPECT_FALSE(RangesAcceptPacked(day, Packed(2024, 6, 16, 0), 0, 0));
}

class ParseRangesLine : public ::testing::Test {
protected:
    // Starts each test from the default settings, whatever an earlier test left in Config.
    void SetUp() override { LoadDefaults(Config); }
};

// With leadingOnly the search ends at the first text that is not a range switch, so the later
// "/[s5]" stays in the line, and the blanks after a removed switch go too. Without it, switches
// are taken from anywhere and the blanks around them stay. Of two size ranges the last counts: 5,
// not 1000.
TEST_F(ParseRangesLine, SwitchesAreRemoved) {
    struct Case {
        const char* line;
        bool leadingOnly;
        const char* rest;
        uint32_t sizeMin;
    } cases[] = {
        {"/[s1k,2k] *.txt /[s5] foo", false, " *.txt  foo", 5},
        {"/[s1k] /s x /[s5]", true, "/s x /[s5]", 1000},
        {"*.txt", false, "*.txt", 0},
        {"/[s7]", true, "", 7},
        {"a,/[s3]", false, "a,", 3},
    };
    for (const auto& c : cases) {
        // ParseRanges edits the line in place, so each literal is copied into an array that may be
        // written to.
        char line[256];
        std::strcpy(line, c.line);
        FileRanges r;
        r.sizeMin = 99; // ParseRanges starts from the defaults
        EXPECT_EQ(ParseRanges(line, r, c.leadingOnly), 0) << c.line;
        EXPECT_STREQ(line, c.rest) << c.line;
        EXPECT_EQ(r.sizeMin, c.sizeMin) << c.line;
    }
}

TEST_F(ParseRangesLine, InvalidDateIsReportedWithTheLine) {
    char line[64];
    // 13 is no month in any of the three date orders, so the error does not depend on the country
    // setting.
    std::strcpy(line, "/[d13-13-24] *.txt");
    int rc = -1;
    FileRanges r;
    // The message quotes the line with the switch still in it, so the text must be taken before
    // the removal. rc starts at -1 so that a call that never ran could not pass for the expected
    // 2.
    const std::string err = CaptureStd(STD_ERROR_HANDLE, [&] { rc = ParseRanges(line, r, true); });
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(err, "Kivo/NT: Invalid date \"/[d13-13-24] *.txt\"\r\n");
    EXPECT_STREQ(line, "*.txt"); // removed in every case
}

} // namespace
