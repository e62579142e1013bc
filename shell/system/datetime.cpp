#include "shell/system/datetime.h"

#include <windows.h>

#include "shell/text/format.h"

LocaleInfo Locale;

namespace {

const char* const DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

char LocaleChar(LCTYPE type, char fallback) {
    char buf[8];
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, sizeof buf) > 1 ? buf[0] : fallback;
}

int LocaleNumber(LCTYPE type, int fallback) {
    char buf[8];
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, sizeof buf) <= 1) return fallback;
    int n = 0;
    for (const char* p = buf; *p >= '0' && *p <= '9'; ++p) n = n * 10 + (*p - '0');
    return n;
}

void EnsureLocale() {
    if (!Locale.loaded) LoadLocale();
}

} // namespace

void LoadLocale() {
    Locale.dateSeparator = LocaleChar(LOCALE_SDATE, '/');
    Locale.timeSeparator = LocaleChar(LOCALE_STIME, ':');
    const int order = LocaleNumber(LOCALE_IDATE, 0);
    Locale.dateOrder = (order == 1) ? DayMonthYear : (order == 2) ? YearMonthDay : MonthDayYear;
    Locale.hour24 = LocaleNumber(LOCALE_ITIME, 0) == 1;
    Locale.country = LocaleNumber(LOCALE_ICOUNTRY, 1);
    Locale.loaded = true;
}

DateTime GetDateTime() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    DateTime t{};
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    t.hundredths = static_cast<uint16_t>(st.wMilliseconds / 10);
    t.day = st.wDay;
    t.month = st.wMonth;
    t.year = st.wYear;
    t.weekday = st.wDayOfWeek;
    return t;
}

int TimeText(const DateTime& t, bool hour24, std::span<char> out) {
    EnsureLocale();
    unsigned hour = t.hour;
    char suffix = '\0';
    if (!hour24) {
        suffix = hour >= 12 ? 'p' : 'a';
        if (hour > 12) hour -= 12;
        if (hour == 0) hour = 12;
    }
    const char sep = Locale.timeSeparator;
    if (suffix == '\0') return FormatToBuffer(out, "%2u%c%02u%c%02u", hour, sep, t.minute, sep, t.second);
    return FormatToBuffer(out, "%2u%c%02u%c%02u%c", hour, sep, t.minute, sep, t.second, suffix);
}

int DateText(const DateTime& t, int form, std::span<char> out) {
    EnsureLocale();
    const char* day = DayNames[t.weekday % 7];
    const char* month = MonthNames[(t.month + 11) % 12];
    if (form == 0) {
        if (Locale.dateOrder == DayMonthYear) return FormatToBuffer(out, "%s  %u %s %4u", day, t.day, month, t.year);
        return FormatToBuffer(out, "%s  %s %u, %4u", day, month, t.day, t.year);
    }
    unsigned a = t.month, b = t.day, c = t.year % 100u;
    if (Locale.dateOrder == DayMonthYear) {
        a = t.day;
        b = t.month;
    } else if (Locale.dateOrder == YearMonthDay) {
        a = t.year % 100u;
        b = t.month;
        c = t.day;
    }
    const char sep = Locale.dateSeparator;
    return FormatToBuffer(out, "%2u%c%02u%c%02u", a, sep, b, sep, c);
}
