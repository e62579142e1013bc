// The shell's clock and calendar: reading and setting the local date and time, the country
// settings (separators, date order, 12- or 24-hour times), the date and time texts that
// DATE, TIME, TIMER, the log and the internal variables show, the commands DATE, TIME and
// TIMER, and TIMER's three stopwatches.
//
// The texts, the date and time checks and the answer parsing are plain functions over
// their inputs; the platform is reached only through GetDateTime / SetDateTime (which a test
// may point elsewhere through Clock) and LoadLocale.
#pragma once
#include <cstdint>
#include <span>

/// The local date and time, in this field order.
struct DateTime {
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t hundredths;
    uint16_t day;
    uint16_t month;
    uint16_t year;    // four digits
    uint16_t weekday; // 0 = Sunday
};

/// The order of the fields in dates the user reads and writes (LOCALE_IDATE).
enum DateOrder : uint8_t {
    OrderMonthDayYear = 0,
    OrderDayMonthYear = 1,
    OrderYearMonthDay = 2,
};

/// The country settings, read once (LoadLocale); the defaults stand when the locale gives
/// nothing.
struct LocaleSettings {
    uint32_t lcid = 0;
    uint32_t countryCode = 1;      // LOCALE_ICOUNTRY
    char thousandsSeparator = ','; // bit 7 cleared
    char decimalSeparator = '.';
    char dateSeparator = '/';
    char timeSeparator = ':';
    uint8_t dateOrder = OrderMonthDayYear;
    bool hour24 = false;           // LOCALE_ITIME: the locale writes 24-hour times
    bool loaded = false;
};

/// One of TIMER's stopwatches: whether it runs and when it started.
struct Stopwatch {
    bool running = false;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t hundredths = 0;
};

constexpr int StopwatchCount = 3;

/// The module's process-wide record. `read` and `write`, when set, take the place of the
/// system clock (tests use them so that no test ever sets the machine's clock).
struct ClockState {
    LocaleSettings locale;
    Stopwatch timers[StopwatchCount];
    DateTime (*read)() = nullptr;
    uint32_t (*write)(const DateTime&) = nullptr;
};
extern ClockState Clock;

// ---- Calendar and clock logic ----

bool IsLeapYear(unsigned year);
/// Days of the month (0 for a month outside 1..12).
unsigned DaysInMonth(unsigned year, unsigned month);
/// A calendar date the system clock can hold (years 1601..30827).
bool IsValidDate(unsigned year, unsigned month, unsigned day);
bool IsValidTime(unsigned hour, unsigned minute, unsigned second);
/// Day of the week of a Gregorian date, 0 = Sunday.
unsigned DayOfWeek(unsigned year, unsigned month, unsigned day);
/// A year as the user writes it: below 80 is 20xx, below 100 is 19xx, others stay.
unsigned ExpandYear(unsigned year);
/// The prompt's name of a date order: "mm-dd-yy", "dd-mm-yy" or "yy-mm-dd".
const char* DateOrderName(uint8_t order);

/// Reads three numbers "%u%*1s%u%*1s%u" in the given order (any one-character separators);
/// returns how many were found.
int ScanDate(const char* text, uint8_t order, uint32_t& month, uint32_t& day, uint32_t& year);
/// A DATE answer: sets the date fields (and the weekday) of `dt` when all three numbers are
/// there and make a valid date; false otherwise (dt unchanged).
bool ParseDateAnswer(const char* text, uint8_t order, DateTime& dt);
/// A TIME answer: hour and minute (seconds optional), "a"/"p" anywhere for 12-hour input;
/// sets hour, minute, second and hundredths 0 of `dt` when valid; false otherwise.
bool ParseTimeAnswer(const char* text, DateTime& dt);

/// The short date "%2u%c%02u%c%02u": two-digit year, fields in the country's order.
int FormatShortDate(std::span<char> out, unsigned month, unsigned day, unsigned year, uint8_t order,
                    char separator);
/// The long date: "Mon  2 Jan 1995" in day-month-year order, otherwise "Mon  Jan 2, 1995".
int FormatLongDate(std::span<char> out, const DateTime& dt, uint8_t order);
/// "%2u%c%02u%c%02u" and, in 12-hour form, the hour 1..12 and a suffix "a" or "p".
int FormatTimeOfDay(std::span<char> out, const DateTime& dt, bool hour24, char separator);
/// "%u%c%02u%c%02u%c%02u": the time since the stopwatch started (zero when it is not
/// running); a start later than `now` is taken as the day before.
int FormatElapsed(std::span<char> out, const Stopwatch& timer, const DateTime& now, char timeSeparator,
                  char decimalSeparator);

// ---- The shell's clock ----

/// Reads the country settings from the system (start-up calls it; later readers load them
/// on first use).
void LoadLocale();
const LocaleSettings& CurrentLocale();
/// True for 24-hour times: AmPm No, or AmPm Auto with a 24-hour locale.
bool Use24HourTimes();

/// The local date and time now.
DateTime GetDateTime();
/// Sets the local date and time (milliseconds 0), enabling the system-time privilege for
/// the call. Returns 0 or the system's error code.
uint32_t SetDateTime(const DateTime& dt);

/// The time now (see FormatTimeOfDay) in the country's separator.
int TimeText(std::span<char> out, bool hour24);
/// Today's date: form 0 the long date, form 1 the short date.
int DateText(std::span<char> out, int form);
/// The elapsed time of stopwatch `timer` (1..3; others give an empty text).
int ElapsedText(int timer, std::span<char> out);

// ---- Commands ----

int CmdDate(int argc, char** argv);
int CmdTime(int argc, char** argv);
int CmdTimer(int argc, char** argv);
