// The short date text of file listings and prompts (FormatDate) and the country's date
// order and separator it follows, read once from the user's locale.
#pragma once
#include <span>

/// The order the country writes dates in (the locale's LOCALE_IDATE).
enum DateOrder : int { MonthDayYear = 0, DayMonthYear = 1, YearMonthDay = 2 };

struct DateStyle {
    DateOrder order = MonthDayYear;
    char separator = '/';
};

/// The country's date order and separator (read from the locale on first use).
DateStyle CountryDateStyle();

/// "%2u%c%02u%c%02u" with the fields in the style's order, the year modulo 100.
/// Returns out.data().
char* FormatDateInStyle(std::span<char> out, const DateStyle& style, unsigned month, unsigned day, unsigned year);
/// FormatDateInStyle with the country's style.
char* FormatDate(std::span<char> out, unsigned month, unsigned day, unsigned year);
