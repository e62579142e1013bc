// The short date text of file listings and prompts (FormatDate), in the country's order and
// separator as the clock module reads them from the locale.
#pragma once
#include <cstdint>
#include <span>

/// "%2u%c%02u%c%02u": the fields in the country's order, the year modulo 100.
/// Returns out.data().
char* FormatDate(std::span<char> out, unsigned month, unsigned day, unsigned year);

/// The country's date order: 0 month-day-year, 1 day-month-year, 2 year-month-day.
uint8_t CountryDateOrder();
