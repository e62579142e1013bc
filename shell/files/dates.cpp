/*
 * Formats dates by the current locale, which each call asks for anew.
 */
#include "shell/files/dates.h"

#include "shell/system/datetime.h"

char* FormatDate(std::span<char> out, unsigned month, unsigned day, unsigned year) {
    const LocaleSettings& locale = CurrentLocale();
    FormatShortDate(out, month, day, year, locale.dateOrder, locale.dateSeparator);
    // This points into the caller's buffer and is valid only while that lives.
    return out.data();
}

uint8_t CountryDateOrder() { return CurrentLocale().dateOrder; }
