// The date and time functions: day numbers (@DATE, @MAKEDATE), seconds of the day (@TIME,
// @MAKETIME), packed DOS stamps (@MAKEAGE) and the stopwatches (@TIMER). Dates are read and
// written in the country's order and separators.
#include <cstring>

#include "shell/files/dates.h"
#include "shell/files/ranges.h"
#include "shell/system/datetime.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/vars/functions_internal.h"

namespace {

constexpr unsigned FirstYear = 1980;
constexpr int32_t LastDayNumber = 43829; // 31 December 2099

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A run of more digits than any date or time field may have would wrap in the scanner.
bool HasLongNumber(const char* text) {
    int run = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        run = IsDigit(*p) ? run + 1 : 0;
        if (run > 9) return true;
    }
    return false;
}

// A date in the country's order: three numbers, the year as the user writes it (two digits
// below 80 are 20xx), a real calendar day in the years `lastYear` allows.
bool ReadDate(const char* text, unsigned lastYear, unsigned& year, unsigned& month, unsigned& day) {
    if (HasLongNumber(text)) return false;
    uint32_t m = 0, d = 0, y = 0;
    if (ScanDate(text, CurrentLocale().dateOrder, m, d, y) < 3) return false;
    y = ExpandYear(y);
    if (y < FirstYear || y > lastYear || !IsValidDate(y, m, d)) return false;
    year = y;
    month = m;
    day = d;
    return true;
}

// A time of day "%u%*c%u%*c%u": hours below 25, minutes and seconds below 61. Missing
// minutes and seconds are 0; the hours must be there.
bool ReadTime(const char* text, unsigned& hours, unsigned& minutes, unsigned& seconds) {
    if (HasLongNumber(text)) return false;
    const char* p = SkipSpace(text);
    if (*p == '+') ++p;
    if (!IsDigit(*p)) return false;
    uint32_t h = 0, m = 0, s = 0;
    ScanFormatted(p, "%u%*c%u%*c%u", &h, &m, &s);
    if (h >= 25 || m >= 61 || s >= 61) return false;
    hours = h;
    minutes = m;
    seconds = s;
    return true;
}

// The calendar date of a day number (days since 1 January 1980).
void DateOfDay(int32_t dayNumber, unsigned& year, unsigned& month, unsigned& day) {
    unsigned y = FirstYear;
    int32_t left = dayNumber;
    for (;;) {
        const int32_t length = IsLeapYear(y) ? 366 : 365;
        if (left < length) break;
        left -= length;
        ++y;
    }
    unsigned m = 1;
    while (left >= static_cast<int32_t>(DaysInMonth(y, m))) {
        left -= static_cast<int32_t>(DaysInMonth(y, m));
        ++m;
    }
    year = y;
    month = m;
    day = static_cast<unsigned>(left) + 1;
}

bool AllDigits(const char* p) {
    if (!IsDigit(*p)) return false;
    while (IsDigit(*p)) ++p;
    return *SkipSpace(p) == '\0';
}

} // namespace

int FnDate(FunctionCall& call) {
    const char* text = SkipSpace(call.args);
    if (*text == '\0') {
        const DateTime now = GetDateTime();
        return SetNumber(call, DayNumber(now.year, now.month, now.day));
    }
    if (*text == '+' || *text == '-' || AllDigits(text)) {
        int32_t n = 0;
        if (!ReadInt32(text, n)) return ErrInvalidDate;
        return SetNumber(call, n);
    }
    unsigned year = 0, month = 0, day = 0;
    if (!ReadDate(text, 2080, year, month, day)) return ErrInvalidDate;
    return SetNumber(call, DayNumber(year, month, day));
}

int FnMakedate(FunctionCall& call) {
    const char* p = call.args;
    int64_t n = 0;
    if (!ReadInteger(p, n, 0, LastDayNumber)) return FnInvalidParameter;
    unsigned year = 0, month = 0, day = 0;
    DateOfDay(static_cast<int32_t>(n), year, month, day);
    char text[16];
    FormatDate(text, month, day, year);
    if (text[0] == ' ') text[0] = '0';
    return SetResult(call, text);
}

int FnMaketime(FunctionCall& call) {
    const char* p = call.args;
    int64_t n = 0;
    if (!ReadInteger(p, n, 0, 86399)) return FnInvalidParameter;
    const char sep = CurrentLocale().timeSeparator;
    const auto seconds = static_cast<uint32_t>(n);
    FormatToBuffer(std::span<char>(call.result, FunctionBufferSize), "%02lu%c%02lu%c%02lu", seconds / 3600, sep,
                   seconds / 60 % 60, sep, seconds % 60);
    return 0;
}

int FnTime(FunctionCall& call) {
    unsigned h = 0, m = 0, s = 0;
    if (!ReadTime(call.args, h, m, s)) return ErrInvalidTime;
    return SetNumber(call, static_cast<int64_t>(h) * 3600 + m * 60 + s);
}

int FnMakeage(FunctionCall& call) {
    char date[FunctionBufferSize];
    const char* p = call.args;
    TakeField(p, date, sizeof date);
    unsigned year = 0, month = 0, day = 0;
    // The packed date holds the years 1980 to 2107.
    if (!ReadDate(date, 2107, year, month, day)) return ErrInvalidDate;
    unsigned h = 0, m = 0, s = 0;
    if (*SkipSpace(p) != '\0' && !ReadTime(p, h, m, s)) return ErrInvalidTime;
    const uint32_t packedDate = ((year - FirstYear) << 9) | (month << 5) | day;
    const uint32_t packedTime = (h << 11) | (m << 5) | (s / 2);
    return SetUnsigned(call, (packedDate << 16) | packedTime);
}

int FnTimer(FunctionCall& call) {
    const char* p = call.args;
    int64_t n = 0;
    if (!ReadInteger(p, n, 1, StopwatchCount)) return FnInvalidParameter;
    ElapsedText(static_cast<int>(n), std::span<char>(call.result, FunctionBufferSize));
    return 0;
}
