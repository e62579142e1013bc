#include "shell/files/dates.h"

#include <windows.h>

#include "shell/text/format.h"

DateStyle CountryDateStyle() {
    static const DateStyle style = [] {
        DateStyle s;
        char buf[8] = {};
        if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDATE, buf, sizeof buf) > 0) {
            if (buf[0] == '1') s.order = DayMonthYear;
            if (buf[0] == '2') s.order = YearMonthDay;
        }
        if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, buf, sizeof buf) > 0 && buf[0] != '\0') {
            s.separator = buf[0];
        }
        return s;
    }();
    return style;
}

char* FormatDateInStyle(std::span<char> out, const DateStyle& style, unsigned month, unsigned day, unsigned year) {
    unsigned a = month, b = day, c = year % 100;
    if (style.order == DayMonthYear) {
        a = day;
        b = month;
    } else if (style.order == YearMonthDay) {
        a = year % 100;
        b = month;
        c = day;
    }
    // The trailing %c receives a NUL, which ends the text.
    FormatToBuffer(out, "%2u%c%02u%c%02u%c", a, style.separator, b, style.separator, c, 0);
    return out.data();
}

char* FormatDate(std::span<char> out, unsigned month, unsigned day, unsigned year) {
    return FormatDateInStyle(out, CountryDateStyle(), month, day, year);
}
