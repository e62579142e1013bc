// Time and date texts in the 12- and 24-hour forms and the three date orders.
#include <gtest/gtest.h>

#include <string>

#include "shell/system/datetime.h"

namespace {

DateTime At(int hour, int minute, int second, int day = 5, int month = 3, int year = 1996, int weekday = 2) {
    DateTime t{};
    t.hour = static_cast<uint16_t>(hour);
    t.minute = static_cast<uint16_t>(minute);
    t.second = static_cast<uint16_t>(second);
    t.day = static_cast<uint16_t>(day);
    t.month = static_cast<uint16_t>(month);
    t.year = static_cast<uint16_t>(year);
    t.weekday = static_cast<uint16_t>(weekday);
    return t;
}

class DateTimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LoadLocale();
        Locale.timeSeparator = ':';
        Locale.dateSeparator = '-';
        Locale.dateOrder = MonthDayYear;
    }
    static std::string Time(const DateTime& t, bool hour24) {
        char buf[32];
        TimeText(t, hour24, buf);
        return buf;
    }
    static std::string Date(const DateTime& t, int form) {
        char buf[64];
        DateText(t, form, buf);
        return buf;
    }
};

TEST_F(DateTimeTest, TwelveAndTwentyFourHourForms) {
    struct Case {
        int hour, minute, second;
        const char* twelve;
        const char* twentyFour;
    };
    const Case cases[] = {
        {0, 5, 9, "12:05:09a", " 0:05:09"},  {9, 5, 0, " 9:05:00a", " 9:05:00"},
        {11, 59, 59, "11:59:59a", "11:59:59"}, {12, 0, 0, "12:00:00p", "12:00:00"},
        {13, 5, 0, " 1:05:00p", "13:05:00"},  {23, 30, 1, "11:30:01p", "23:30:01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Time(At(c.hour, c.minute, c.second), false), c.twelve);
        EXPECT_EQ(Time(At(c.hour, c.minute, c.second), true), c.twentyFour);
    }
    Locale.timeSeparator = '.';
    EXPECT_EQ(Time(At(14, 7, 3), true), "14.07.03");
}

TEST_F(DateTimeTest, LongAndShortDatesFollowTheCountry) {
    const DateTime t = At(0, 0, 0, 5, 3, 1996, 2);
    EXPECT_EQ(Date(t, 0), "Tue  Mar 5, 1996");
    EXPECT_EQ(Date(t, 1), " 3-05-96");
    Locale.dateOrder = DayMonthYear;
    Locale.dateSeparator = '.';
    EXPECT_EQ(Date(t, 0), "Tue  5 Mar 1996");
    EXPECT_EQ(Date(t, 1), " 5.03.96");
    Locale.dateOrder = YearMonthDay;
    EXPECT_EQ(Date(At(0, 0, 0, 9, 12, 2005, 5), 1), " 5.12.09");
    EXPECT_EQ(Date(At(0, 0, 0, 9, 12, 2005, 5), 0), "Fri  Dec 9, 2005");
}

} // namespace
