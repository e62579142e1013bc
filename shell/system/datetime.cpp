/*
 * Reads, sets, parses and formats dates and times, and carries out the DATE, TIME and TIMER
 * commands on top of that. Every reading goes through GetDateTime and every change through
 * SetDateTime, which prefer the hooks in Clock and otherwise use the system's local time. DATE and
 * TIME share SetFromAnswers, which takes a parser as argument and repeats the prompt until a value
 * is accepted, the answer is empty or the system refuses for another reason. Clock also keeps the
 * locale, loaded on first use, and the stopwatches, which store only a time of day.
 */
#include "shell/system/datetime.h"

#include <windows.h>

#include <cstring>

#include "shell/config/config.h"
#include "shell/core/shell_state.h"
#include "shell/input/linereader.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"

ClockState Clock;

namespace {

// Sunday is index 0, matching both SYSTEMTIME and the result of DayOfWeek.
constexpr const char* DayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* OrderNames[3] = {"mm-dd-yy", "dd-mm-yy", "yy-mm-dd"};

// Choice indexes of the AmPm directive (Auto, Yes, No).
constexpr uint8_t AmPmYes = 1;
constexpr uint8_t AmPmNo = 2;

// DATE and TIME take at most ten characters of a new value.
constexpr int AnswerMax = 10;
constexpr uint32_t AnswerReadFlags = 0x002;

bool IsWordEnd(char c) { return c == '\0' || c == ' ' || c == '\t' || c == ','; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Owns a token handle for the length of one clock change.
struct TokenOwner {
    HANDLE h = nullptr;
    TokenOwner() = default;
    TokenOwner(const TokenOwner&) = delete;
    TokenOwner& operator=(const TokenOwner&) = delete;
    ~TokenOwner() {
        if (h) CloseHandle(h);
    }
};

DateTime ReadSystemClock() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    DateTime dt;
    dt.hour = st.wHour;
    dt.minute = st.wMinute;
    dt.second = st.wSecond;
    // Cut off, not rounded: 987 milliseconds give 98, so the value stays below 100.
    dt.hundredths = static_cast<uint16_t>(st.wMilliseconds / 10);
    dt.day = st.wDay;
    dt.month = st.wMonth;
    dt.year = st.wYear;
    dt.weekday = st.wDayOfWeek;
    return dt;
}

// Returns 0 or the Windows error code, which SetFromAnswers uses to choose between asking again
// and giving up.
uint32_t WriteSystemClock(const DateTime& dt) {
    SYSTEMTIME st{};
    st.wYear = dt.year;
    st.wMonth = dt.month;
    st.wDayOfWeek = dt.weekday;
    st.wDay = dt.day;
    st.wHour = dt.hour;
    st.wMinute = dt.minute;
    st.wSecond = dt.second;
    st.wMilliseconds = 0;

    // On NT the call needs SeSystemtimePrivilege enabled. Only that one privilege is
    // switched, and afterwards put back as it was: disabling every privilege of the token
    // would also take away those the process runs with by default.
    TokenOwner token;
    // Starts zeroed, so a PrivilegeCount of 0 afterwards means that nothing was switched and
    // nothing has to be put back.
    TOKEN_PRIVILEGES previous{};
    bool restore = false;
    if (!Shell.Windows95 && OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token.h)) {
        TOKEN_PRIVILEGES wanted{};
        wanted.PrivilegeCount = 1;
        if (LookupPrivilegeValueA(nullptr, "SeSystemtimePrivilege", &wanted.Privileges[0].Luid)) {
            wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
            DWORD size = sizeof previous;
            // Success here does not prove the privilege was granted: the call also succeeds when
            // the token lacks it. The refusal then shows in SetLocalTime.
            restore = AdjustTokenPrivileges(token.h, FALSE, &wanted, sizeof previous, &previous, &size) != 0;
        }
    }
    // The error is fetched before the privilege is restored, since that call sets the thread's
    // last error anew.
    const uint32_t result = SetLocalTime(&st) ? 0 : GetLastError();
    if (restore && previous.PrivilegeCount > 0) AdjustTokenPrivileges(token.h, FALSE, &previous, 0, nullptr, nullptr);
    return result;
}

// Copies at most AnswerMax characters of an argument (the rest of the command line).
void TakeAnswer(char (&answer)[AnswerMax + 1], const char* text) {
    // Stops at AnswerMax, leaving the eleventh array element for the NUL.
    size_t n = strnlen(text, AnswerMax);
    std::memcpy(answer, text, n);
    answer[n] = '\0';
}

// Reads a new value from standard input; false for an empty answer or the end of input.
bool ReadAnswer(char (&answer)[AnswerMax + 1]) {
    answer[0] = '\0';
    // The result is not used: for redirected input it counts the line end too, so an empty line
    // ending in CR LF gives 2. The text in the buffer decides instead.
    ReadBatchLine(0, answer, AnswerMax, AnswerReadFlags);
    return answer[0] != '\0';
}

// "%s  %s": the long date and the time, as DATE and TIME show them before their prompt.
void ShowDateAndTime() {
    // One reading for both, so that a change of day between them cannot show.
    const DateTime now = GetDateTime();
    const LocaleSettings& l = CurrentLocale();
    char date[32];
    char time[16];
    FormatLongDate(date, now, l.dateOrder);
    FormatTimeOfDay(time, now, Use24HourTimes(), l.timeSeparator);
    PrintFormatted("%s  %s", date, time);
}

// The loop DATE and TIME share: parse, set, and on a bad value report it and ask again.
// A value the system refuses for another reason than being invalid (no right to change the
// clock, for one) is reported with the system's text and ends the command: asking again
// could not help.
int SetFromAnswers(char (&answer)[AnswerMax + 1], bool (*parse)(const char*, DateTime&), uint32_t invalidCode,
                   const char* prompt, const char* promptArg) {
    int result = 0;
    for (;;) {
        // Starts from the current clock because each parser fills only its own half: DATE keeps
        // the time of day and TIME keeps the date. Reading it again on each round keeps the other
        // half current while the user types.
        DateTime dt = GetDateTime();
        if (parse(answer, dt)) {
            uint32_t e = SetDateTime(dt);
            if (e == 0) return 0;
            // An invalid parameter counts as a bad value and falls through to the prompt, like a
            // failed parse.
            if (e != ERROR_INVALID_PARAMETER) return ReportError(e, answer);
        }
        result = ReportError(invalidCode, answer);
        PrintFormatted(prompt, promptArg);
        // Giving up with an empty line returns the error of the last bad value, not 0.
        if (!ReadAnswer(answer)) return result;
    }
}

// Supplies the locale's field order, so that the function fits the parser signature SetFromAnswers
// expects.
bool ParseDateInCountryOrder(const char* text, DateTime& dt) { return ParseDateAnswer(text, CurrentLocale().dateOrder, dt); }

} // namespace

// ---- Calendar and clock logic ----

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(unsigned year, unsigned month) {
    static constexpr unsigned Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A length of 0 makes IsValidDate reject every day of a month that does not exist.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

bool IsValidDate(unsigned year, unsigned month, unsigned day) {
    // These are the years a SYSTEMTIME can hold; a wider range would pass here and fail in the
    // system call.
    return year >= 1601 && year <= 30827 && day >= 1 && day <= DaysInMonth(year, month);
}

bool IsValidTime(unsigned hour, unsigned minute, unsigned second) { return hour < 24 && minute < 60 && second < 60; }

unsigned DayOfWeek(unsigned year, unsigned month, unsigned day) {
    // Counted from March, so the leap day ends a year.
    static constexpr unsigned Offset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    // January and February count with the year before. For year 2000, month 3, day 1 the sum is
    // 2000 + 500 - 20 + 5 + 2 + 1 = 2488, and 2488 % 7 is 3, a Wednesday.
    unsigned y = month < 3 ? year - 1 : year;
    return (y + y / 4 - y / 100 + y / 400 + Offset[month - 1] + day) % 7;
}

// Two-digit years cover 1980 to 2079: 79 becomes 2079 and 80 becomes 1980. From 100 on the year is
// taken as typed, so 100 itself later fails IsValidDate.
unsigned ExpandYear(unsigned year) {
    if (year < 80) return 2000 + year;
    if (year < 100) return 1900 + year;
    return year;
}

const char* DateOrderName(uint8_t order) { return OrderNames[order < 3 ? order : 0]; }

// The numbers are read in the order typed and then assigned by country order; one character
// between them is read and dropped. Returns how many were converted, and the others stay 0, so
// callers check the count before using the values.
int ScanDate(const char* text, uint8_t order, uint32_t& month, uint32_t& day, uint32_t& year) {
    uint32_t f[3] = {0, 0, 0};
    int n = ScanFormatted(text ? text : "", "%u%*1s%u%*1s%u", &f[0], &f[1], &f[2]);
    switch (order) {
    case OrderDayMonthYear: day = f[0], month = f[1], year = f[2]; break;
    case OrderYearMonthDay: year = f[0], month = f[1], day = f[2]; break;
    default: month = f[0], day = f[1], year = f[2]; break;
    }
    return n;
}

// dt is written only after every check has passed, so a bad answer leaves it as it was. In
// month-day-year order "12-25-98" gives year 1998, month 12, day 25, and the weekday is worked out
// anew.
bool ParseDateAnswer(const char* text, uint8_t order, DateTime& dt) {
    uint32_t month = 0, day = 0, year = 0;
    if (ScanDate(text, order, month, day, year) < 3) return false;
    year = ExpandYear(year);
    if (!IsValidDate(year, month, day)) return false;
    dt.year = static_cast<uint16_t>(year);
    dt.month = static_cast<uint16_t>(month);
    dt.day = static_cast<uint16_t>(day);
    dt.weekday = static_cast<uint16_t>(DayOfWeek(year, month, day));
    return true;
}

bool ParseTimeAnswer(const char* text, DateTime& dt) {
    if (text == nullptr) return false;
    uint32_t hour = 0, minute = 0, second = 0;
    int n = ScanFormatted(text, "%u%*1s%u%*1s%u", &hour, &minute, &second);
    // Hour and minute are required, while missing seconds count as 0.
    if (n < 2) return false;
    if (n < 3) second = 0;
    bool am = false, pm = false;
    // The letters may stand anywhere in the text and in either case, so "3:15p" and "3:15 PM" read
    // the same.
    for (const char* p = text; *p; ++p) {
        am = am || Upper(*p) == 'A';
        pm = pm || Upper(*p) == 'P';
    }
    // 12 with an A is midnight, hour 0; 12 with a P stays 12, and 3 with a P becomes 15. Hours
    // above 12 pass unchanged, whatever the letter.
    if (am && hour == 12) {
        hour = 0;
    } else if (pm && hour < 12) {
        hour += 12;
    }
    if (!IsValidTime(hour, minute, second)) return false;
    dt.hour = static_cast<uint16_t>(hour);
    dt.minute = static_cast<uint16_t>(minute);
    dt.second = static_cast<uint16_t>(second);
    dt.hundredths = 0;
    return true;
}

// The first field is padded with a blank and the others with a zero, which keeps the width at 8:
// month 7, day 4, year 1998 with '-' gives " 7-04-98".
int FormatShortDate(std::span<char> out, unsigned month, unsigned day, unsigned year, uint8_t order,
                    char separator) {
    const unsigned yy = year % 100;
    unsigned f[3] = {month, day, yy};
    if (order == OrderDayMonthYear) {
        f[0] = day, f[1] = month;
    } else if (order == OrderYearMonthDay) {
        f[0] = yy, f[1] = month, f[2] = day;
    }
    return FormatToBuffer(out, "%2u%c%02u%c%02u", f[0], separator, f[1], separator, f[2]);
}

int FormatLongDate(std::span<char> out, const DateTime& dt, uint8_t order) {
    const char* dayName = DayNames[dt.weekday % 7];
    // A month out of range gives an empty name instead of an index outside the table.
    const char* monthName = (dt.month >= 1 && dt.month <= 12) ? MonthNames[dt.month - 1] : "";
    if (order == OrderDayMonthYear) return FormatToBuffer(out, "%s  %u %s %4u", dayName, dt.day, monthName, dt.year);
    return FormatToBuffer(out, "%s  %s %u, %4u", dayName, monthName, dt.day, dt.year);
}

int FormatTimeOfDay(std::span<char> out, const DateTime& dt, bool hour24, char separator) {
    unsigned hour = dt.hour;
    if (hour24) return FormatToBuffer(out, "%2u%c%02u%c%02u", hour, separator, dt.minute, separator, dt.second);
    const char suffix = hour < 12 ? 'a' : 'p';
    // Hour 0 shows as 12 with 'a', 12 as 12 with 'p', and 15 as 3 with 'p'.
    hour %= 12;
    if (hour == 0) hour = 12;
    return FormatToBuffer(out, "%2u%c%02u%c%02u%c", hour, separator, dt.minute, separator, dt.second, suffix);
}

int FormatElapsed(std::span<char> out, const Stopwatch& timer, const DateTime& now, char timeSeparator,
                  char decimalSeparator) {
    // A timer that is not running shows all zeros.
    int h = 0, m = 0, s = 0, c = 0;
    if (timer.running) {
        h = now.hour - timer.hour;
        m = now.minute - timer.minute;
        s = now.second - timer.second;
        c = now.hundredths - timer.hundredths;
        // Borrows run from the smallest unit upwards, each before the next is tested. From
        // 23:59:50 to 0:00:05 the differences -23, -59, -45 end as 0, 0, 15. No date is stored, so
        // whole days drop out of the result.
        if (c < 0) c += 100, --s;
        if (s < 0) s += 60, --m;
        if (m < 0) m += 60, --h;
        if (h < 0) h += 24;
    }
    return FormatToBuffer(out, "%u%c%02u%c%02u%c%02u", h, timeSeparator, m, timeSeparator, s, decimalSeparator, c);
}

// ---- The shell's clock ----

void LoadLocale() {
    LocaleSettings l;
    l.lcid = GetUserDefaultLCID();
    char buf[16];
    // Every call overwrites the one buffer, so a result must be used before the next query. A
    // failed query yields an empty text, which makes one() take its fallback.
    auto text = [&](LCTYPE type) -> const char* {
        int n = GetLocaleInfoA(l.lcid, type, buf, sizeof buf);
        if (n <= 0) buf[0] = '\0';
        return buf;
    };
    auto one = [&](LCTYPE type, char fallback) {
        const char* t = text(type);
        return t[0] != '\0' ? t[0] : fallback;
    };
    uint32_t country = 0;
    if (ScanFormatted(text(LOCALE_ICOUNTRY), "%u", &country) == 1) l.countryCode = country;
    // Clearing the top bit turns a no-break space, 0xA0, into the plain space 0x20.
    l.thousandsSeparator = static_cast<char>(one(LOCALE_STHOUSAND, ',') & 0x7F);
    l.decimalSeparator = one(LOCALE_SDECIMAL, '.');
    l.dateSeparator = one(LOCALE_SDATE, '/');
    l.timeSeparator = one(LOCALE_STIME, ':');
    const char order = one(LOCALE_IDATE, '0');
    // The digits 0 to 2 are used directly as the date order; anything else falls back to month
    // first.
    l.dateOrder = (order >= '0' && order <= '2') ? static_cast<uint8_t>(order - '0') : static_cast<uint8_t>(OrderMonthDayYear);
    l.hour24 = one(LOCALE_ITIME, '0') == '1';
    l.loaded = true;
    Clock.locale = l;
}

// Loaded once and then kept, so later changes to the user's regional settings show only after
// another LoadLocale. The reference points into Clock and follows such a reload.
const LocaleSettings& CurrentLocale() {
    if (!Clock.locale.loaded) LoadLocale();
    return Clock.locale;
}

bool Use24HourTimes() {
    // Yes asks for a.m. and p.m., hence false here; only when neither Yes nor No is set does the
    // locale decide.
    if (Config.AmPm == AmPmYes) return false;
    if (Config.AmPm == AmPmNo) return true;
    return CurrentLocale().hour24;
}

DateTime GetDateTime() { return Clock.read ? Clock.read() : ReadSystemClock(); }

uint32_t SetDateTime(const DateTime& dt) { return Clock.write ? Clock.write(dt) : WriteSystemClock(dt); }

int TimeText(std::span<char> out, bool hour24) {
    return FormatTimeOfDay(out, GetDateTime(), hour24, CurrentLocale().timeSeparator);
}

int DateText(std::span<char> out, int form) {
    const DateTime now = GetDateTime();
    const LocaleSettings& l = CurrentLocale();
    if (form == 1) return FormatShortDate(out, now.month, now.day, now.year, l.dateOrder, l.dateSeparator);
    return FormatLongDate(out, now, l.dateOrder);
}

int ElapsedText(int timer, std::span<char> out) {
    // Timers are numbered from 1 for callers, while the array starts at 0; a number out of range
    // yields empty text.
    if (timer < 1 || timer > StopwatchCount) {
        if (!out.empty()) out[0] = '\0';
        return 0;
    }
    const LocaleSettings& l = CurrentLocale();
    return FormatElapsed(out, Clock.timers[timer - 1], GetDateTime(), l.timeSeparator, l.decimalSeparator);
}

// ---- Commands ----

int CmdDate(int argc, char** argv) {
    char answer[AnswerMax + 1];
    const char* orderName = DateOrderName(CurrentLocale().dateOrder);
    if (argc > 1) {
        TakeAnswer(answer, argv[1]);
    } else {
        ShowDateAndTime();
        PrintFormatted("\nNew date (%s): ", orderName);
        // An empty answer leaves the clock alone and counts as success.
        if (!ReadAnswer(answer)) return 0;
    }
    return SetFromAnswers(answer, ParseDateInCountryOrder, ErrInvalidDate, "\nNew date (%s): ", orderName);
}

int CmdTime(int argc, char** argv) {
    char answer[AnswerMax + 1];
    if (argc > 1) {
        TakeAnswer(answer, argv[1]);
    } else {
        ShowDateAndTime();
        PrintFormatted("\nNew time (hh:mm:ss): ");
        if (!ReadAnswer(answer)) return 0;
    }
    return SetFromAnswers(answer, ParseTimeAnswer, ErrInvalidTime, "\nNew time (%s): ", "hh:mm:ss");
}

// Without ON, a running timer is stopped, or only read when /S is given; a stopped one is started
// either way. ON restarts a running timer from the present moment.
int CmdTimer(int argc, char** argv) {
    // Switch letters: bit n is the n-th letter of "123S".
    static constexpr char Letters[] = "123S";
    uint32_t switches = 0;
    const char* firstWord = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* w = argv[i];
        if (w[0] != Config.SwitchChar) {
            if (firstWord == nullptr) firstWord = w;
            continue;
        }
        for (const char* p = w + 1; !IsWordEnd(*p); ++p) {
            if (*p == Config.SwitchChar) continue; // "/2/S": the switch character starts another switch
            const char c = Upper(*p);
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            // Any other character ends this word quietly, whereas an unknown letter or digit is
            // reported as an error.
            if (!letter) break;
            const char* at = std::strchr(Letters, c);
            if (at == nullptr) {
                char word[64];
                size_t n = 0;
                // Copies the whole switch word for the message, cut to 63 characters to leave room
                // for the NUL.
                while (n < sizeof word - 1 && !IsWordEnd(w[n])) {
                    word[n] = w[n];
                    ++n;
                }
                word[n] = '\0';
                ReportError(ERROR_INVALID_PARAMETER, word);
                return ReportUsage("[/123S]");
            }
            // '1' sets 1, '2' sets 2, '3' sets 4 and 'S' sets 8, the values tested below.
            switches |= 1u << (at - Letters);
        }
    }
    // When several numbers are given, 2 goes before 3 and 3 before 1; with none, timer 1 is meant.
    const int number = (switches & 2) ? 2 : (switches & 4) ? 3 : 1;
    const bool split = (switches & 8) != 0;
    // The tests stop at the first mismatch, so a one-letter word is not read past its NUL.
    const bool on = firstWord != nullptr && Upper(firstWord[0]) == 'O' && Upper(firstWord[1]) == 'N' &&
                    IsWordEnd(firstWord[2]);
    Stopwatch& timer = Clock.timers[number - 1];

    // A single reading serves both the printed time and the stored or measured one, so the two
    // agree.
    const DateTime now = GetDateTime();
    const LocaleSettings& l = CurrentLocale();
    char time[16];
    FormatTimeOfDay(time, now, Use24HourTimes(), l.timeSeparator);
    PrintFormatted("Timer %d ", number);
    if (timer.running && !on) {
        char elapsed[32];
        FormatElapsed(elapsed, timer, now, l.timeSeparator, l.decimalSeparator);
        if (!split) PrintFormatted("off: %s ", time);
        PrintFormatted(" Elapsed: %s\n", elapsed);
        // Only the running flag is cleared; the start time stays until the next start overwrites
        // it.
        if (!split) timer.running = false;
        return 0;
    }
    PrintFormatted("on: %s\n", time);
    timer.running = true;
    timer.hour = now.hour;
    timer.minute = now.minute;
    timer.second = now.second;
    timer.hundredths = now.hundredths;
    return 0;
}
