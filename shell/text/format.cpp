/*
 * Turns packed argument slots into bounded text and reads text back into typed targets, both
 * driven by a small % dialect. On output, FormatCore walks the format once, takes arguments in
 * order through ArgReader and appends to a Sink; FormatInto adds the NUL, and the V functions
 * leave the result in a buffer or pass it to a numbered handle or the console. On input,
 * ScanFormattedV moves along format and text together and stops at the first literal that does not
 * match.
 */
#include "shell/text/format.h"

#include <climits>
#include <cstring>

#include "shell/console/screen.h"
#include "shell/core/breaks.h"
#include "shell/text/handles.h"
#include "shell/text/text_state.h"

// Besides the separator used here, it holds the last system error code that ReportError records
// for LastSystemError.
TextState Text;

namespace {

constexpr size_t HandleBufferSize = 2048;  // one formatted write to a handle: at most 2047
constexpr size_t ColouredBufferSize = 256; // coloured output: at most 255
constexpr size_t NumberScratchSize = 32;

// Bounded output: characters past the capacity are dropped, and a NUL always follows.
struct Sink {
    char* buf;
    size_t cap; // characters that fit, the NUL excluded
    size_t len = 0;

    void Put(char c) {
        if (len < cap) buf[len++] = c;
    }
    void Put(const char* p, size_t n) {
        size_t take = n < cap - len ? n : cap - len;
        std::memcpy(buf + len, p, take);
        len += take;
    }
    void Fill(char c, size_t n) {
        size_t take = n < cap - len ? n : cap - len;
        std::memset(buf + len, c, take);
        len += take;
    }
};

// Hands out the arguments in order; a "*" takes its own before the value, so "%*d" with 5 and 42
// pads 42 to five characters. Past the end Take gives null and Int gives 0, as Int also does for a
// string slot.
struct ArgReader {
    std::span<const FormatArg> args;
    size_t next = 0;

    const FormatArg* Take() { return next < args.size() ? &args[next++] : nullptr; }
    int32_t Int() {
        const FormatArg* a = Take();
        return a ? a->i : 0;
    }
};

// Reads "*" (an argument) or decimal digits (none: 0) at p.
int ReadCount(const char*& p, ArgReader& args) {
    if (*p == '*') {
        ++p;
        return args.Int();
    }
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        // Once v reaches INT_MAX further digits are consumed but not added, so v stays far below
        // the 64-bit limit and the return clamps it to INT_MAX.
        if (v < INT_MAX) v = v * 10 + (*p - '0');
        ++p;
    }
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

// Digits of `v` in `base` (upper-case), grouped by three from the right when `sep` is set.
size_t ConvertNumber(char (&out)[NumberScratchSize], uint32_t v, unsigned base, bool negative, char sep) {
    char digits[16];
    size_t nd = 0;
    do {
        digits[nd++] = "0123456789ABCDEF"[v % base];
        v /= base;
    } while (v != 0);
    size_t n = 0;
    if (negative) out[n++] = '-';
    for (size_t i = nd; i-- > 0;) {
        out[n++] = digits[i];
        // i is the number of digits still to come: 1234567 gets a separator at i = 6 and i = 3,
        // giving 1,234,567 when sep is a comma.
        if (sep && i > 0 && i % 3 == 0) out[n++] = sep;
    }
    return n;
}

// A positive width puts the fill before the text, a negative one after it; text longer than the
// width is not cut. The fill also precedes a minus sign: "%05d" of -42 gives 00-42.
void Pad(Sink& out, const char* text, size_t n, int width, char fill) {
    int64_t w = width;
    bool left = w < 0;
    uint64_t absw = left ? static_cast<uint64_t>(-w) : static_cast<uint64_t>(w);
    size_t pad = absw > n ? static_cast<size_t>(absw - n) : 0;
    if (!left) out.Fill(fill, pad);
    out.Put(text, n);
    if (left) out.Fill(fill, pad);
}

void FormatCore(Sink& out, const char* fmt, std::span<const FormatArg> argList) {
    ArgReader args{argList};
    const char* p = fmt ? fmt : "";
    while (*p) {
        if (*p != '%') {
            // Copy the literal run up to the next conversion in one piece.
            const char* pct = std::strchr(p, '%');
            size_t n = pct ? static_cast<size_t>(pct - p) : std::strlen(p);
            out.Put(p, n);
            p += n;
            continue;
        }
        ++p;
        bool negate = false;
        if (*p == '-') {
            negate = true;
            ++p;
        } else if (*p == '+') {
            ++p;
        }
        char fill = *p == '0' ? '0' : ' '; // the "0" stays to be read as a width digit
        int width = ReadCount(p, args);
        // A "*" width that is already negative turns positive again under "-". INT_MIN has no
        // positive int counterpart, so it becomes INT_MAX instead of overflowing.
        if (negate) width = width == INT_MIN ? INT_MAX : -width;
        int precision = -1; // unlimited
        if (*p == '.') {
            ++p;
            bool precNegate = false;
            if (*p == '+') {
                ++p;
            } else if (*p == '-') {
                precNegate = true;
                ++p;
            }
            // Only %s is cut to the precision; for a number the digits are read and dropped, but a
            // leading 0 still selects the zero fill.
            if (*p == '0') fill = '0';
            precision = ReadCount(p, args);
            // A negative precision limits nothing.
            if (precNegate) precision = -1;
        }
        bool group = false;
        while (*p == 'F' || *p == 'l' || *p == 'L') {
            if (*p == 'L') group = true;
            ++p;
        }
        char conv = *p;
        if (conv == '\0') break; // a lone "%" at the end of the format
        ++p;
        // A separator of 0 turns grouping off, and L groups the digits of %x by three as well.
        char sep = group ? Text.thousandsSeparator : 0;
        char num[NumberScratchSize];
        switch (conv) {
        case 's': {
            const FormatArg* a = args.Take();
            // An integer slot or a missing argument prints as (null) instead of being used as a
            // pointer; the precision cuts that text too.
            const char* s = a && a->kind == FormatArg::Str ? a->s : "(null)";
            size_t limit = precision < 0 ? SIZE_MAX : static_cast<size_t>(precision);
            size_t n = 0;
            if (a && a->kind == FormatArg::Str && a->len != SIZE_MAX) {
                n = a->len < limit ? a->len : limit;
            } else {
                while (n < limit && s[n]) ++n; // never reads past the precision
            }
            Pad(out, s, n, width, fill);
            break;
        }
        case 'c':
            out.Put(static_cast<char>(args.Int() & 0xFF));
            break;
        case 'd': {
            int32_t v = args.Int();
            // Unsigned subtraction gives INT_MIN its magnitude, 2147483648, where negating the int
            // would overflow.
            uint32_t mag = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
            Pad(out, num, ConvertNumber(num, mag, 10, v < 0, sep), width, fill);
            break;
        }
        case 'u':
            Pad(out, num, ConvertNumber(num, static_cast<uint32_t>(args.Int()), 10, false, sep), width, fill);
            break;
        case 'x':
            Pad(out, num, ConvertNumber(num, static_cast<uint32_t>(args.Int()), 16, false, sep), width, fill);
            break;
        // Takes no argument: prints the count of characters stored so far, so "ab%n" gives ab2.
        case 'n':
            Pad(out, num, ConvertNumber(num, static_cast<uint32_t>(out.len), 10, false, 0), width, fill);
            break;
        default:
            out.Put(conv); // "%%" and any unknown conversion: the character itself
            break;
        }
    }
}

int FormatInto(char* buf, size_t size, const char* fmt, std::span<const FormatArg> args) {
    // Without room for the NUL nothing is written; size - 1 would wrap to a huge capacity.
    if (size == 0) return 0;
    Sink out{buf, size - 1};
    FormatCore(out, fmt, args);
    buf[out.len] = '\0';
    return static_cast<int>(out.len);
}

} // namespace

void SetThousandsSeparator(char sep) { Text.thousandsSeparator = sep; }
char ThousandsSeparator() { return Text.thousandsSeparator; }

int FormatToBufferV(std::span<char> dest, const char* fmt, std::span<const FormatArg> args) {
    PollBreak();
    return FormatInto(dest.data(), dest.size(), fmt, args);
}

int FormatToHandleV(int handle, const char* fmt, std::span<const FormatArg> args) {
    PollBreak();
    char buf[HandleBufferSize];
    int n = FormatInto(buf, sizeof buf, fmt, args);
    return HandleWrite(handle, buf, static_cast<size_t>(n));
}

int PrintColouredV(int attribute, const char* fmt, std::span<const FormatArg> args) {
    // With -1 the text takes the handle path, with its larger buffer and redirection; another
    // attribute sends it through Console, cut at 255 characters.
    if (attribute == -1) return FormatToHandleV(1, fmt, args);
    PollBreak();
    char buf[ColouredBufferSize];
    int n = FormatInto(buf, sizeof buf, fmt, args);
    Console::WriteAtCursor(attribute, std::string_view(buf, static_cast<size_t>(n)));
    return n;
}

int PutText(std::string_view s) {
    PollBreak();
    return HandleWrite(1, s.data(), s.size());
}

int PutNewline() { return HandleWrite(1, "\n", 1); }

int PutChar(int handle, int ch) {
    PollBreak();
    char c = static_cast<char>(ch);
    return HandleWrite(handle, &c, 1);
}

// ---- Scanning ----

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct TargetReader {
    std::span<const ScanTarget> targets;
    size_t next = 0;
    const ScanTarget* Take() { return next < targets.size() ? &targets[next++] : nullptr; }
};

// False for a missing target, a null pointer or the wrong kind, which leaves the conversion
// uncounted.
bool StoreInt(const ScanTarget* t, int32_t v) {
    if (!t || t->kind != ScanTarget::Int || !t->ip) return false;
    *t->ip = v;
    return true;
}

// Stores the field (as much as fits) and, unless `raw`, a NUL after it.
bool StoreChars(const ScanTarget* t, const char* p, size_t n, bool raw) {
    if (!t || t->kind != ScanTarget::Chars || !t->cp || t->cap == 0) return false;
    // A raw field may fill the whole buffer and gets no NUL, so whoever scans with %c has to know
    // the length.
    size_t room = raw ? t->cap : t->cap - 1;
    size_t take = n < room ? n : room;
    std::memcpy(t->cp, p, take);
    if (!raw) t->cp[take] = '\0';
    return true;
}

} // namespace

int ScanFormattedV(const char* text, const char* fmt, std::span<const ScanTarget> targetList) {
    PollBreak();
    TargetReader targets{targetList};
    const char* start = text ? text : "";
    const char* in = start;
    const char* f = fmt ? fmt : "";
    int count = 0;
    while (*f) {
        if (IsBlank(*f)) {
            while (IsBlank(*f)) ++f;
            while (IsBlank(*in)) ++in;
            continue;
        }
        if (*f != '%') {
            if (*in != *f) return count;
            ++in;
            ++f;
            continue;
        }
        ++f;
        bool suppress = false;
        if (*f == '*') {
            suppress = true;
            ++f;
        }
        size_t width = SIZE_MAX;
        if (*f >= '0' && *f <= '9') {
            width = 0;
            while (*f >= '0' && *f <= '9') {
                if (width < 100000000) width = width * 10 + static_cast<size_t>(*f - '0');
                ++f;
            }
        }
        while (*f == 'F' || *f == 'l') ++f;
        char conv = *f;
        if (conv == '\0') return count; // a lone "%" at the end of the format
        ++f;
        const ScanTarget* t = nullptr;
        // A suppressed conversion still consumes input but takes no target, so it is not counted
        // and the next conversion gets that target.
        auto target = [&]() -> const ScanTarget* { return suppress ? nullptr : targets.Take(); };
        switch (conv) {
        case 'd':
        case 'u':
        case 'x': {
            while (IsBlank(*in)) ++in;
            bool negative = false;
            // The sign is outside the width: "%2d" on -123 reads -12 and leaves the 3.
            if (conv != 'x' && (*in == '+' || *in == '-')) {
                negative = *in == '-';
                ++in;
            }
            unsigned base = conv == 'x' ? 16 : 10;
            uint32_t v = 0;
            size_t taken = 0;
            while (taken < width) {
                int d = HexValue(*in);
                if (d < 0 || static_cast<unsigned>(d) >= base) break;
                v = v * base + static_cast<uint32_t>(d);
                ++in;
                ++taken;
            }
            if (negative) v = 0u - v;
            t = target();
            // Without digits the target is still set to 0 but not counted, and the scan goes on.
            // Values past 32 bits wrap.
            if (StoreInt(t, static_cast<int32_t>(v)) && taken > 0) ++count;
            break;
        }
        case 'n':
            t = target();
            // Stores the offset reached in the text and, unlike scanf, counts it as a conversion.
            if (StoreInt(t, static_cast<int32_t>(in - start))) ++count;
            break;
        case 's': {
            while (IsBlank(*in)) ++in;
            const char* field = in;
            size_t taken = 0;
            while (taken < width && *in && !IsBlank(*in)) {
                ++in;
                ++taken;
            }
            t = target();
            // An empty field counts as well: at the end of the input the target becomes an empty
            // text and count rises by one.
            if (StoreChars(t, field, taken, false)) ++count;
            break;
        }
        case 'c': {
            size_t want = width == SIZE_MAX ? 1 : width;
            const char* field = in;
            size_t taken = 0;
            while (taken < want && *in) {
                ++in;
                ++taken;
            }
            t = target();
            if (StoreChars(t, field, taken, true)) ++count;
            break;
        }
        // The set ends at the first ], so ] cannot be a member, and - stands for itself.
        // "%[^=]=%s" on a=b stores a and b and returns 2.
        case '[': {
            bool invert = false;
            if (*f == '^') {
                invert = true;
                ++f;
            }
            bool member[256] = {};
            while (*f && *f != ']') member[static_cast<unsigned char>(*f++)] = true;
            if (*f == ']') ++f;
            const char* field = in;
            size_t taken = 0;
            while (taken < width && *in && member[static_cast<unsigned char>(*in)] != invert) {
                ++in;
                ++taken;
            }
            t = target();
            if (StoreChars(t, field, taken, false)) ++count;
            break;
        }
        default:
            // "%%" has to meet a % in the text; an unknown conversion letter is matched as itself.
            if (*in != conv) return count;
            ++in;
            break;
        }
    }
    return count;
}
