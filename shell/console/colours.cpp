/*
 * Turns colour words into console colour numbers and packed attributes. ParseColours steps through
 * the text with a WordReader, hands single words to ColourValue and merges the intensity and blink
 * bits itself; ParseColourAttribute packs the two halves into one byte. Inside, "not a colour" is
 * NoColour, and the public functions turn it into ColourNone. No state is kept between calls, and
 * returned pointers point into the caller's text.
 */
#include "shell/console/colours.h"
#include "shell/text/chars.h"

#include <cstdint>

namespace {

constexpr const char* ColourNames[16] = {
    "Bla",     "Blu",     "Gre",     "Cya",     "Red",     "Mag",     "Yel",     "Whi",
    "Bri Bla", "Bri Blu", "Bri Gre", "Bri Cya", "Bri Red", "Bri Mag", "Bri Yel", "Bri Whi",
};

constexpr int NoColour = 255;
constexpr int Bright = 8;
constexpr int Blink = 0x80;

bool IsDelimiter(char c) { return c == ' ' || c == '\t' || c == ','; }

// Walks the text one word at a time, as the shell's word splitter delimits them.
struct WordReader {
    const char* p;

    std::string_view Peek() const {
        const char* s = p;
        while (*s != '\0' && IsDelimiter(*s)) ++s;
        const char* e = s;
        while (*e != '\0' && !IsDelimiter(*e)) ++e;
        return std::string_view(s, static_cast<size_t>(e - s));
    }
    // The word must come from Peek on the same text, because its end becomes the new position.
    void Take(std::string_view word) { p = word.data() + word.size(); }
};

// A colour word: a decimal number, or the first three letters of one of the eight names.
int ColourValue(std::string_view word) {
    if (word.empty()) return NoColour;
    const char c = word[0];
    // Reading stops at the first non-digit, so "12x" gives 12. The 1000 limit ends long digit runs
    // before v can overflow; whatever it stopped at is then out of range.
    if ((c >= '0' && c <= '9') || c == '+' || c == '-') {
        size_t i = (c == '+' || c == '-') ? 1 : 0;
        int64_t v = 0;
        for (; i < word.size() && word[i] >= '0' && word[i] <= '9' && v < 1000; ++i) v = v * 10 + (word[i] - '0');
        if (c == '-') v = -v;
        return (v >= 0 && v <= 15) ? static_cast<int>(v) : NoColour;
    }
    if (word.size() < 3) return NoColour;
    // Only the eight plain names are compared, so "bri" on its own is no colour; intensity comes
    // from the caller's flags.
    for (int n = 0; n < 8; ++n) {
        if (StartsWithNoCase(word.substr(0, 3), ColourNames[n])) return n;
    }
    return NoColour;
}

} // namespace

int ParseColourWord(std::string_view word) {
    const int v = ColourValue(word);
    return v == NoColour ? ColourNone : v;
}

const char* ColourName(int n) { return (n >= 0 && n < 16) ? ColourNames[n] : ""; }

const char* ParseColours(const char* text, int& foreground, int& background) {
    foreground = background = ColourNone;
    if (text == nullptr) return text;
    WordReader words{text};
    int flags = 0;
    for (;;) {
        std::string_view w = words.Peek();
        if (StartsWithNoCase(w, "Bri")) {
            // Each prefix only sets a bit, so the two may come in either order or repeat.
            flags |= Bright;
        } else if (StartsWithNoCase(w, "Bli")) {
            flags |= Blink;
        } else {
            break;
        }
        words.Take(w);
    }

    std::string_view w = words.Peek();
    if (w.empty()) return words.p;
    int v = ColourValue(w);
    // The word is consumed even when it is no colour; foreground then stays ColourNone while
    // parsing goes on to the background.
    words.Take(w);
    // The intensity is a bit of the colour: "bri 12" is still 12, it never spills into the
    // background half as an addition would.
    if (v != NoColour) foreground = v | flags;

    w = words.Peek();
    if (EqualsNoCase(w, "ON")) {
        words.Take(w);
        w = words.Peek();
    }
    int bgFlags = 0;
    if (StartsWithNoCase(w, "Bri")) {
        bgFlags = Bright;
        words.Take(w);
        w = words.Peek();
    }
    if (w.empty()) return words.p;
    v = ColourValue(w);
    words.Take(w);
    if (v != NoColour) background = v | bgFlags;
    return words.p;
}

int ParseColourAttribute(const char* text, const char** rest) {
    int fg = ColourNone;
    int bg = ColourNone;
    const char* after = ParseColours(text, fg, bg);
    if (rest) *rest = after;
    if (fg == ColourNone || bg == ColourNone) return -1;
    // "bri whi on blu" gives fg 15 and bg 1, so 0x1F.
    return ((bg << 4) + fg) & 0xFF;
}
