// The shell's own format dialect: FormatToBuffer / FormatToHandle / PrintFormatted /
// PrintColoured for output and ScanFormatted for input, plus the unformatted write
// primitives. The dialect differs from printf and scanf on purpose (F, l and L modifiers,
// scan sets without ranges, conversions that never fail, its own conversion count).
// Arguments are type-safe: each call packs its arguments into FormatArg / ScanTarget slots.
// A missing argument reads as 0 (or "(null)" for %s); a missing scan target is not stored
// and not counted. A character target is never written past its capacity: a field longer
// than the target is still consumed from the input, but only what fits is stored.
// Because the "0" fill is re-read as a width digit, "%0*d" is width 0 followed by a "*"
// conversion: write "%0" with digits instead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

/// One argument slot of the formatter: an integer or a string.
struct FormatArg {
    enum Kind : uint8_t { Int, Str } kind;
    int32_t i;
    const char* s;
    size_t len; // string length (SIZE_MAX: NUL-terminated)

    FormatArg(const char* str) : kind(Str), i(0), s(str ? str : "(null)"), len(SIZE_MAX) {}
    FormatArg(char* str) : FormatArg(static_cast<const char*>(str)) {}
    FormatArg(std::string_view str) : kind(Str), i(0), s(str.data()), len(str.size()) {}
    FormatArg(const std::string& str) : FormatArg(std::string_view(str)) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
    FormatArg(T v) : kind(Int), i(static_cast<int32_t>(v)), s(nullptr), len(0) {}
};

/// One target of the scanner: a 32-bit integer or a character buffer with its capacity.
struct ScanTarget {
    enum Kind : uint8_t { Int, Chars } kind;
    int32_t* ip;
    char* cp;
    size_t cap; // bytes available at cp, the NUL included

    ScanTarget(int32_t* p) : kind(Int), ip(p), cp(nullptr), cap(0) {}
    ScanTarget(uint32_t* p) : kind(Int), ip(reinterpret_cast<int32_t*>(p)), cp(nullptr), cap(0) {}
    ScanTarget(std::span<char> buf) : kind(Chars), ip(nullptr), cp(buf.data()), cap(buf.size()) {}
    template <size_t N>
    ScanTarget(char (&buf)[N]) : kind(Chars), ip(nullptr), cp(buf), cap(N) {}
};

/// The thousands separator used by the L modifier (set once at start-up; 0 = no grouping).
void SetThousandsSeparator(char sep);
char ThousandsSeparator();

// Core routines over packed slots.
int FormatToBufferV(std::span<char> dest, const char* fmt, std::span<const FormatArg> args);
int FormatToHandleV(int handle, const char* fmt, std::span<const FormatArg> args);
int PrintColouredV(int attribute, const char* fmt, std::span<const FormatArg> args);
int ScanFormattedV(const char* text, const char* fmt, std::span<const ScanTarget> targets);

/// Format into `dest` (always NUL-terminated, never overrun); returns the characters stored.
template <class... A>
int FormatToBuffer(std::span<char> dest, const char* fmt, const A&... a) {
    const FormatArg slots[sizeof...(A) + 1] = {FormatArg(a)..., FormatArg(0)};
    return FormatToBufferV(dest, fmt, std::span<const FormatArg>(slots, sizeof...(A)));
}
/// Format and write with one write call to a numbered handle; returns the write's result.
template <class... A>
int FormatToHandle(int handle, const char* fmt, const A&... a) {
    const FormatArg slots[sizeof...(A) + 1] = {FormatArg(a)..., FormatArg(0)};
    return FormatToHandleV(handle, fmt, std::span<const FormatArg>(slots, sizeof...(A)));
}
/// FormatToHandle on handle 1.
template <class... A>
int PrintFormatted(const char* fmt, const A&... a) {
    return FormatToHandle(1, fmt, a...);
}
/// Write at the cursor in the given attribute (-1: exactly PrintFormatted).
template <class... A>
int PrintColoured(int attribute, const char* fmt, const A&... a) {
    const FormatArg slots[sizeof...(A) + 1] = {FormatArg(a)..., FormatArg(0)};
    return PrintColouredV(attribute, fmt, std::span<const FormatArg>(slots, sizeof...(A)));
}
/// Scan `text` by `fmt`; returns the number of conversions counted by the dialect's rule.
template <class... T>
int ScanFormatted(const char* text, const char* fmt, T&&... t) {
    const ScanTarget slots[sizeof...(T) + 1] = {ScanTarget(t)..., ScanTarget(static_cast<int32_t*>(nullptr))};
    return ScanFormattedV(text, fmt, std::span<const ScanTarget>(slots, sizeof...(T)));
}

/// The convenience form of FormatToBuffer with the format "%d".
inline int FormatDecimal(std::span<char> dest, int32_t value) { return FormatToBuffer(dest, "%d", value); }

/// Unformatted writes to handle 1 (PutText, PutNewline) or a given handle (PutChar).
int PutText(std::string_view s);
int PutNewline();
int PutChar(int handle, int ch);
