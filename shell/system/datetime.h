// The clock and the locale's way of writing dates and times: the current local date and
// time, the separators and date order read from the locale, and the time text and the
// long and short date texts that the prompt, DATE, TIME and the logs show.
#pragma once
#include <cstdint>
#include <span>

/// One reading of the local clock.
struct DateTime {
    uint16_t hour, minute, second, hundredths;
    uint16_t day, month, year; // year with four digits
    uint16_t weekday;          // 0 = Sunday
};

/// Date orders of LOCALE_IDATE.
enum DateOrder : uint8_t { MonthDayYear = 0, DayMonthYear = 1, YearMonthDay = 2 };

struct LocaleInfo {
    bool loaded = false;
    char dateSeparator = '/';
    char timeSeparator = ':';
    DateOrder dateOrder = MonthDayYear;
    bool hour24 = false; // the locale's own choice (LOCALE_ITIME)
    int country = 1;
};
extern LocaleInfo Locale;

/// Read the locale's separators, date order, clock form and country (again).
void LoadLocale();

/// The local date and time now.
DateTime GetDateTime();

/// "%2u%c%02u%c%02u%c": hour, separator, minute, separator, second and, in the 12-hour
/// form, 'a' or 'p'. Returns the length written.
int TimeText(const DateTime& t, bool hour24, std::span<char> out);
/// Form 0: the long date ("Tue  Mar 5, 1996", or "Tue  5 Mar 1996" where the day comes
/// first); form 1: the short date (two-digit year in the country's order and separator).
int DateText(const DateTime& t, int form, std::span<char> out);
