/*
 * Turns the text of range switches into packed limits and tests a file's values against them.
 * ParseRanges cuts each switch out of the argument line, expands variables in a copy of it and
 * hands the body to ParseRangeText, whose kind letter picks the date, time or size parser. The
 * date and time parsers work in signed 64-bit days or minutes counted from a RangeClock, so an
 * offset may run below zero, and they clamp or wrap just before packing. Packed values sort in
 * time order, so RangesAcceptPacked needs only integer comparisons. One clock reading serves a
 * whole line.
 */
#include "shell/files/ranges.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "shell/config/config.h"
#include "shell/core/exec_hooks.h"
#include "shell/files/dates.h"
#include "shell/files/switches.h"
#include "shell/text/messages.h"

namespace {

constexpr int MinutesPerDay = 1440;
constexpr uint8_t DayMonthYear = 1; // the country's date orders besides month-day-year
constexpr uint8_t YearMonthDay = 2;
constexpr unsigned LastYear = 2107; // the packed date holds years up to 1980 + 127

const unsigned char MonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// DayNumber counts leap days by the same rule in its own arithmetic. Changing the rule here alone
// would stop PackedDateOfDay from undoing DayNumber.
bool LeapYear(unsigned year) { return year % 4 == 0; }
unsigned DaysInYear(unsigned year) { return LeapYear(year) ? 366 : 365; }
// The month must be 1 to 12, since it indexes the table directly.
unsigned DaysInMonth(unsigned year, unsigned month) {
    return (month == 2 && LeapYear(year)) ? 29 : MonthDays[month - 1];
}
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Read an unsigned decimal number (clamped at 0xFFFFFFFF) after optional blanks.
bool ReadNumber(std::string_view s, size_t& i, uint32_t& value) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i >= s.size() || !IsDigit(s[i])) return false;
    uint64_t v = 0;
    while (i < s.size() && IsDigit(s[i])) {
        // The value is at most 0xFFFFFFFF before each step, so the 64-bit product cannot overflow.
        // Digits beyond the limit are still consumed, which leaves the index just after the
        // number.
        v = v * 10 + static_cast<unsigned>(s[i] - '0');
        if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
        ++i;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

// One item of a range: nothing, a signed offset (days, minutes or bytes) or a value.
struct Item {
    enum Kind { None, Offset, Value } kind = None;
    int64_t offset = 0;
    uint32_t value = 0;
    bool hasTime = false;
    uint16_t time = 0;
};

// A second item that is an offset: forward it ends the range that many units after the
// start; backward it moves the start back and the old start becomes the end.
void ApplyEndOffset(int64_t offset, int64_t& start, int64_t& end) {
    if (offset < 0) {
        // The old start must be saved before it moves. With start 100, an offset of -10 gives 90
        // to 100 and one of +10 gives 100 to 110; the end passed in is discarded either way.
        end = start;
        start += offset;
    } else {
        end = start + offset;
    }
}

// An offset item: a sign and digits, or digits alone (counting as "+").
bool ReadOffset(std::string_view s, Item& item) {
    if (s.empty()) return false;
    int64_t sign = 1;
    if (s[0] == '+' || s[0] == '-') {
        sign = s[0] == '-' ? -1 : 1;
        s.remove_prefix(1);
        // Blanks may stand between sign and digits: AllDigits would refuse them, but "- 5" is to
        // read as -5.
        s = Trim(s);
    }
    if (!AllDigits(s)) return false;
    size_t i = 0;
    uint32_t n = 0;
    ReadNumber(s, i, n);
    item.kind = Item::Offset;
    item.offset = sign * static_cast<int64_t>(n);
    return true;
}

// A time of day: hours, one separator character, minutes, optional seconds (ignored) and
// an optional a or p. Returns minutes since midnight, or -1 when invalid.
int ReadClockTime(std::string_view s) {
    size_t i = 0;
    uint32_t hours = 0, minutes = 0, seconds = 0;
    if (!ReadNumber(s, i, hours)) return -1;
    if (i >= s.size()) return -1;
    ++i; // the separator, any one character
    if (!ReadNumber(s, i, minutes)) return -1;
    // Seconds are taken only when a digit follows the separator, so the "p" of "1:30p" stays for
    // the test below.
    if (i + 1 < s.size() && !IsDigit(s[i]) && !IsBlank(s[i]) && IsDigit(s[i + 1])) {
        ++i;
        ReadNumber(s, i, seconds);
    }
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i < s.size()) {
        const char c = LowerAscii(s[i]);
        // "12:15a" becomes 0:15, or 15 minutes, and "1:30p" becomes 13:30, or 810. Hours of 12 and
        // above are left alone by "p".
        if (c == 'a' && hours == 12) hours = 0;
        if (c == 'p' && hours < 12) hours += 12;
    }
    if (hours > 23 || minutes > 59) return -1;
    return static_cast<int>(hours * 60 + minutes);
}

// A date in the country's order; returns the day number, or -1 when invalid.
int64_t ReadDate(std::string_view s, uint8_t order) {
    size_t i = 0;
    uint32_t n[3] = {};
    if (!ReadNumber(s, i, n[0])) return -1;
    if (i >= s.size()) return -1;
    ++i;
    if (!ReadNumber(s, i, n[1])) return -1;
    if (i >= s.size()) return -1;
    ++i;
    if (!ReadNumber(s, i, n[2])) return -1;
    uint32_t month = n[0], day = n[1], year = n[2];
    if (order == DayMonthYear) {
        day = n[0];
        month = n[1];
    } else if (order == YearMonthDay) {
        year = n[0];
        month = n[1];
        day = n[2];
    }
    // Short years 0 to 79 become 2000 to 2079 and 80 to 99 become 1980 to 1999. Years 100 to 1979
    // stay as typed and fail the range check below.
    if (year < 80) {
        year += 2000;
    } else if (year < 100) {
        year += 1900;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1980 || year > 2080) return -1;
    return DayNumber(year, month, day);
}

// A date item: a date or a day offset, optionally "@" and a time of day.
int ReadDateItem(std::string_view s, uint8_t order, Item& item) {
    s = Trim(s);
    std::string_view timeText;
    const size_t at = s.find('@');
    if (at != std::string_view::npos) {
        timeText = Trim(s.substr(at + 1));
        s = Trim(s.substr(0, at));
    }
    if (!s.empty()) {
        // Only a leading sign or digits alone make an offset. "10-5-24" begins with a digit but is
        // not all digits, so it is read as a date.
        if (s[0] == '+' || s[0] == '-' || AllDigits(s)) {
            if (!ReadOffset(s, item)) return ErrInvalidDate;
        } else {
            const int64_t day = ReadDate(s, order);
            if (day < 0) return ErrInvalidDate;
            item.kind = Item::Value;
            item.value = static_cast<uint32_t>(day);
        }
    }
    // A time may stand without a date: "@8:00" leaves the kind at None but sets hasTime, so the
    // caller keeps its default day and uses this time.
    if (at != std::string_view::npos) {
        const int minutes = ReadClockTime(timeText);
        if (minutes < 0) return ErrInvalidTime;
        item.hasTime = true;
        item.time = PackedTime(static_cast<unsigned>(minutes / 60), static_cast<unsigned>(minutes % 60));
    }
    return 0;
}

// A time item: a time of day or a minute offset.
int ReadTimeItem(std::string_view s, Item& item) {
    s = Trim(s);
    // Empty text succeeds with kind None. ParseTimeRange refuses that for the start but accepts it
    // for the end.
    if (s.empty()) return 0;
    if (s[0] == '+' || s[0] == '-' || AllDigits(s)) return ReadOffset(s, item) ? 0 : static_cast<int>(ErrInvalidTime);
    const int minutes = ReadClockTime(s);
    if (minutes < 0) return ErrInvalidTime;
    item.kind = Item::Value;
    item.value = static_cast<uint32_t>(minutes);
    return 0;
}

// A size item: a number and an optional unit letter (k 1000, K 1024, m 1000000, M 1048576).
uint32_t ReadSize(std::string_view s) {
    size_t i = 0;
    uint32_t n = 0;
    if (!ReadNumber(s, i, n)) return 0;
    // The largest 32-bit number times the largest unit still fits 64 bits, so clamping once at the
    // end is enough. Case matters for the unit: "5k" is 5000 and "5K" is 5120. The letter must
    // follow the digits directly, and text without a number counts as 0.
    uint64_t v = n;
    if (i < s.size()) {
        switch (s[i]) {
        case 'k': v *= 1000; break;
        case 'K': v *= 1024; break;
        case 'm': v *= 1000000; break;
        case 'M': v *= 1048576; break;
        default: break;
        }
    }
    return static_cast<uint32_t>(std::min<uint64_t>(v, 0xFFFFFFFFull));
}

// Callers cast the result to unsigned. Without the lower clamp, a day before 1980 would wrap to a
// huge number and come out as the end of 2107.
int64_t ClampDay(int64_t day) {
    const int64_t last = DayNumber(LastYear, 12, 31);
    return std::clamp<int64_t>(day, 0, last);
}

// `taken` tells the caller whether to remove the character. In "c-3" the letter selects the
// creation time and goes; in "-3" the sign stays to be parsed and the write time applies.
uint16_t StampOf(char c, bool& taken) {
    taken = true;
    switch (LowerAscii(c)) {
    case 'a': return StampAccess;
    case 'c': return StampCreation;
    case 'w': return StampWrite;
    default: taken = false; return StampWrite;
    }
}

void SplitAtComma(std::string_view s, std::string_view& first, std::string_view& second, bool& hasSecond) {
    const size_t comma = s.find(',');
    hasSecond = comma != std::string_view::npos;
    first = hasSecond ? s.substr(0, comma) : s;
    second = hasSecond ? s.substr(comma + 1) : std::string_view();
}

int ParseDateRange(std::string_view s, FileRanges& r, const RangeClock& clock) {
    bool taken = false;
    const uint16_t stamp = s.empty() ? static_cast<uint16_t>(StampWrite) : StampOf(s[0], taken);
    if (taken) s.remove_prefix(1);
    std::string_view a, b;
    bool hasEnd = false;
    SplitAtComma(s, a, b, hasEnd);
    Item first, second;
    if (int rc = ReadDateItem(a, clock.order, first)) return rc;
    if (hasEnd) {
        if (int rc = ReadDateItem(b, clock.order, second)) return rc;
    }
    // Both ends begin at today and each item moves one of them. With today 16000, "-10" gives
    // 15990 to 16000. A second item "+5" then makes it 15990 to 15995, while "-5" makes it 15985
    // to 15990.
    int64_t start = clock.today;
    int64_t end = clock.today;
    if (first.kind == Item::Offset) {
        if (first.offset < 0) {
            start = clock.today + first.offset;
        } else {
            end = clock.today + first.offset;
        }
    } else if (first.kind == Item::Value) {
        start = first.value;
    }
    if (second.kind == Item::Offset) {
        ApplyEndOffset(second.offset, start, end);
    } else if (second.kind == Item::Value) {
        end = second.value;
        // Two explicit dates may come in either order, because the later day becomes the end.
        if (end < start) std::swap(start, end);
    }
    // Without times the range covers whole days: 0 is midnight, and 0xFFFF lies above every valid
    // packed time of the last day.
    const uint32_t startTime = first.hasTime ? first.time : 0;
    const uint32_t endTime = second.hasTime ? second.time : 0xFFFF;
    // The record is written only after both items have parsed, so a failed range leaves the
    // earlier limits as they were.
    r.dateStart = (static_cast<uint32_t>(PackedDateOfDay(static_cast<uint32_t>(ClampDay(start)))) << 16) | startTime;
    r.dateEnd = (static_cast<uint32_t>(PackedDateOfDay(static_cast<uint32_t>(ClampDay(end)))) << 16) | endTime;
    r.dateStamp = stamp;
    return 0;
}

int ParseTimeRange(std::string_view s, FileRanges& r, const RangeClock& clock) {
    bool taken = false;
    const uint16_t stamp = s.empty() ? static_cast<uint16_t>(StampWrite) : StampOf(s[0], taken);
    if (taken) s.remove_prefix(1);
    std::string_view a, b;
    bool hasEnd = false;
    SplitAtComma(s, a, b, hasEnd);
    Item first, second;
    if (int rc = ReadTimeItem(a, first)) return rc;
    if (first.kind == Item::None) return ErrInvalidTime; // the start is required
    if (hasEnd) {
        if (int rc = ReadTimeItem(b, second)) return rc;
    }
    const int64_t now = clock.nowMinutes;
    int64_t start = now;
    int64_t end = now;
    if (first.kind == Item::Offset) {
        if (first.offset < 0) {
            start = now + first.offset;
        } else {
            end = now + first.offset;
        }
    } else {
        start = first.value;
    }
    if (second.kind == Item::Offset) {
        ApplyEndOffset(second.offset, start, end);
    } else if (second.kind == Item::Value) {
        end = second.value; // no exchange: a later start wraps past midnight
    }
    // The remainder of a negative number is negative in C++, hence the second step. At 0:30, "-60"
    // gives a start of -30, which becomes 1410, or 23:30. The end stays 30, so start exceeds end
    // and the range spans midnight.
    start = ((start % MinutesPerDay) + MinutesPerDay) % MinutesPerDay;
    end = ((end % MinutesPerDay) + MinutesPerDay) % MinutesPerDay;
    r.timeStart = PackedTime(static_cast<unsigned>(start / 60), static_cast<unsigned>(start % 60));
    r.timeEnd = PackedTime(static_cast<unsigned>(end / 60), static_cast<unsigned>(end % 60));
    r.timeStamp = stamp;
    return 0;
}

void ParseSizeRange(std::string_view s, FileRanges& r) {
    std::string_view a, b;
    bool hasMax = false;
    SplitAtComma(s, a, b, hasMax);
    a = Trim(a);
    // A sign before the minimum has no effect.
    if (!a.empty() && (a[0] == '+' || a[0] == '-')) a.remove_prefix(1);
    const uint32_t minimum = ReadSize(Trim(a));
    r.sizeMin = minimum;
    b = Trim(b);
    if (!hasMax || b.empty()) return;
    if (b[0] == '-') {
        const uint32_t n = ReadSize(Trim(b.substr(1)));
        r.sizeMax = minimum;
        // The test keeps the unsigned subtraction from wrapping. "10k,-2k" gives 8000 to 10000,
        // and "1k,-2k" gives 0 to 1000.
        r.sizeMin = n > minimum ? 0 : minimum - n;
    } else if (b[0] == '+') {
        // Held in 64 bits so that the sum below can pass 32 bits before it is clamped.
        const uint64_t n = ReadSize(Trim(b.substr(1)));
        r.sizeMax = static_cast<uint32_t>(std::min<uint64_t>(minimum + n, 0xFFFFFFFFull));
    } else {
        r.sizeMax = ReadSize(b);
    }
}

} // namespace

uint32_t DayNumber(unsigned year, unsigned month, unsigned day) {
    if (year < 1980) return 0;
    // The last term counts the leap years before `year`: 0 for 1980, 1 for 1981 to 1984, 2 for
    // 1985. 1 March 1984 is thus 1460 + 1 + 31 + 29 = 1521.
    uint32_t days = (year - 1980) * 365 + (year - 1980 + 3) / 4;
    for (unsigned m = 1; m < month && m <= 12; ++m) days += DaysInMonth(year, m);
    return days + (day > 0 ? day - 1 : 0);
}

uint16_t PackedDateOfDay(uint32_t dayNumber) {
    // Whole years and then whole months are taken off until the rest fits. Day 1521 leaves 60 at
    // the start of 1984 and 0 after February, giving 1 March.
    unsigned year = 1980;
    while (year < LastYear && dayNumber >= DaysInYear(year)) dayNumber -= DaysInYear(year++);
    unsigned month = 1;
    while (month < 12 && dayNumber >= DaysInMonth(year, month)) dayNumber -= DaysInMonth(year, month++);
    // The loops stop at December 2107, so a larger day number leaves a remainder that must be cut
    // to fit the day's five bits.
    const unsigned day = std::min<unsigned>(dayNumber + 1, DaysInMonth(year, month));
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

int ParseRangeText(std::string_view text, FileRanges& ranges, const RangeClock& clock) {
    if (text.empty()) return 0;
    const char kind = LowerAscii(text[0]);
    text.remove_prefix(1);
    switch (kind) {
    case 'd': return ParseDateRange(text, ranges, clock);
    case 't': return ParseTimeRange(text, ranges, clock);
    case 's': ParseSizeRange(text, ranges); return 0;
    default: return 0; // another letter is ignored
    }
}

bool RangesAcceptPacked(const FileRanges& r, uint32_t dateTime, uint16_t time, uint64_t size) {
    if (dateTime < r.dateStart || dateTime > r.dateEnd) return false;
    // The low five bits hold the seconds. The limits have none, so a file stamped 10:30:45 must
    // still pass an end of 10:30.
    const uint16_t t = static_cast<uint16_t>(time & ~0x1Fu);
    if (r.timeStart <= r.timeEnd) {
        if (t < r.timeStart || t > r.timeEnd) return false;
    } else if (t < r.timeStart && t > r.timeEnd) {
        return false;
    }
    if (size < r.sizeMin) return false;
    // Sizes are 64-bit, so without the first test the "no upper bound" value would refuse files of
    // 4 GB and more.
    if (r.sizeMax != 0xFFFFFFFF && size > r.sizeMax) return false;
    return true;
}

RangeClock CurrentRangeClock() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    RangeClock clock;
    clock.today = DayNumber(now.wYear, now.wMonth, now.wDay);
    clock.nowMinutes = static_cast<uint32_t>(now.wHour) * 60 + now.wMinute;
    clock.order = CountryDateOrder();
    return clock;
}

int ParseRanges(char* line, FileRanges& ranges, bool leadingOnly) {
    ranges = FileRanges{};
    if (line == nullptr) return 0;
    const char sw = Config.SwitchChar ? Config.SwitchChar : '/';
    bool haveClock = false;
    RangeClock clock;
    char* p = line;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == ',') ++p;
        if (*p == '\0') break;
        if (p[0] == sw && p[1] == '[') {
            char* close = std::strchr(p, ']');
            // An unclosed switch runs to the end of the line, and all of that is removed.
            char* end = close ? close + 1 : p + std::strlen(p);
            // Expansion can change the length, so it works on a copy and leaves the line's text
            // alone. Copying at most 1023 characters into the zeroed array keeps the terminator.
            std::array<char, 1024> text{};
            const size_t n = std::min<size_t>(static_cast<size_t>(end - p), text.size() - 1);
            std::memcpy(text.data(), p, n);
            int rc = 0;
            if (ExecHooks.expandVariables != nullptr) rc = ExecHooks.expandVariables(text.data(), 1);
            if (rc == 0) {
                if (!haveClock) {
                    clock = CurrentRangeClock();
                    haveClock = true;
                }
                std::string_view body(text.data() + 2);
                const size_t stop = body.find(']');
                if (stop != std::string_view::npos) body = body.substr(0, stop);
                const int bad = ParseRangeText(body, ranges, clock);
                // Reported before the switch is cut out, so the line passed along still contains
                // it.
                if (bad != 0) rc = ReportError(static_cast<uint32_t>(bad), line);
            }
            if (leadingOnly) {
                while (*end == ' ' || *end == '\t') ++end;
            }
            // The parts overlap, so memmove is required. `p` stays put because the next argument
            // now begins there, and the switch is removed even when it was bad.
            std::memmove(p, end, std::strlen(end) + 1);
            if (rc != 0) return rc;
            continue;
        }
        if (leadingOnly && p[0] != sw) break;
        p = ArgumentEnd(p);
    }
    return 0;
}
