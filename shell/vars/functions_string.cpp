// The string functions: @ALIAS, @ASCII, @CHAR, @FORMAT, @INDEX, @INSTR, @LEN, @LOWER,
// @REPEAT, @SUBSTR, @TRIM, @UPPER, @WORD and @WORDS.
#include <windows.h>

#include <cstring>
#include <string_view>

#include "shell/config/config.h"
#include "shell/text/format.h"
#include "shell/vars/escapes.h"
#include "shell/vars/functions_internal.h"
#include "shell/vars/lists.h"

namespace {

constexpr size_t MaxWordLength = 260;

// The text before the first comma outside quotes, and the text after that comma (nullptr
// when there is no comma).
std::string_view BeforeComma(const char* text, const char*& after) {
    const char* end = FieldEnd(text);
    after = *end == ',' ? end + 1 : nullptr;
    // The view points into `text` and is not terminated at its end, so callers must go by its
    // length or copy it.
    return std::string_view(text, static_cast<size_t>(end - text));
}

// The substring rules shared by @SUBSTR and @INSTR.
int Substring(FunctionCall& call, std::string_view s, int64_t start, bool hasLength, int64_t length) {
    // A negative start is refused for both directions; only the length may carry a sign.
    if (start < 0) return FnInvalidParameter;
    const int64_t size = static_cast<int64_t>(s.size());
    // Without a length the whole size is asked for, and the limit below cuts that to what remains
    // after the start.
    if (!hasLength) length = size;
    if (length == 0) return SetResult(call, "");
    if (length > 0) {
        // A start past the end is pulled back to the end, which leaves an empty result instead of
        // an error: size 5 and start 7 give from = 5 and n = 0.
        const int64_t from = start < size ? start : size;
        const int64_t n = length < size - from ? length : size - from;
        return SetResult(call, s.substr(static_cast<size_t>(from), static_cast<size_t>(n)));
    }
    // A negative length counts the start from the end of the string.
    const int64_t want = -length;
    // Start 0 is the last character, and the text still runs forward from there. For "abcdef" with
    // start 2 and length -2, from is 6 - 1 - 2 = 3 and the result is "de"; with start 0 only "f"
    // is left to take.
    int64_t from = size - 1 - start;
    // A start beyond the front is raised to the first character: "abc" with start 5 and length -2
    // gives "ab".
    if (from < 0) from = 0;
    const int64_t n = want < size - from ? want : size - from;
    return SetResult(call, s.substr(static_cast<size_t>(from), static_cast<size_t>(n)));
}

// Works in place, and by the Windows language setting, so accented letters change as well as A to
// Z.
void UpperCase(char* text) { CharUpperBuffA(text, static_cast<DWORD>(std::strlen(text))); }

// The words of @WORD and @WORDS: the separator set, whether to count from the end, and
// where the text begins.
struct WordRequest {
    char separators[FunctionBufferSize];
    // Points into the call's arguments. For @WORD the word number still stands in front of the
    // text; for @WORDS the text itself begins here.
    const char* text;
};

// Reads the optional quoted separator set and the comma after it.
void ReadSeparators(const char* p, WordRequest& w) {
    p = SkipSpace(p);
    if (*p == '"') {
        const char* close = std::strchr(p + 1, '"');
        // Without a closing quote the set takes all that is left of the arguments, and the text to
        // split becomes empty.
        const char* end = close != nullptr ? close : p + std::strlen(p);
        const size_t n = static_cast<size_t>(end - p - 1);
        std::memcpy(w.separators, p + 1, n);
        w.separators[n] = '\0';
        TranslateEscapes(w.separators);
        p = close != nullptr ? SkipSeparator(close + 1) : end;
    } else {
        // With no quoted set, words are separated by blanks, commas and tabs.
        std::strcpy(w.separators, " ,\t");
    }
    w.text = p;
}

// strchr also finds the terminator of the set, so '\0' has to be ruled out first. Otherwise the
// end of the text would count as a separator and the skipping loop would run past it.
bool IsSeparator(const WordRequest& w, char c) { return c != '\0' && std::strchr(w.separators, c) != nullptr; }

// A piece of the text being split, not terminated at its end. @WORD uses a null start to mean that
// no word was found.
struct WordSpan {
    const char* start;
    size_t length;
};

// Find the words of `text`: separators are skipped, then a word runs to the next separator
// outside quotes. An empty text is one (empty) word, and separators at the end start one
// more. Calls `take` for each word until it returns false; returns the count.
template <class F>
int ForEachWord(const WordRequest& w, const char* text, F&& take) {
    int count = 0;
    const char* p = text;
    // The test comes last so that an empty text still yields its one word. With the default
    // separators "a,b," gives "a", "b" and an empty word: the walk stops on the last comma, not at
    // the end, and so goes round once more.
    do {
        while (IsSeparator(w, *p)) ++p;
        const char* start = p;
        char quote = 0;
        for (; *p != '\0'; ++p) {
            if (quote != 0) {
                // Only the same kind of quote closes a quoted part. The quotes stay in the word,
                // and an unclosed one carries the word to the end of the text.
                if (*p == quote) quote = 0;
            } else if (*p == '"' || *p == '`') {
                quote = *p;
            } else if (IsSeparator(w, *p)) {
                break;
            }
        }
        // The word is counted before `take` sees it, so the word that stops the walk is part of
        // the count.
        ++count;
        if (!take(WordSpan{start, static_cast<size_t>(p - start)})) break;
    } while (*p != '\0');
    return count;
}

} // namespace

int FnAlias(FunctionCall& call) {
    char name[MaxPath];
    FileArgument(call, name);
    // An empty name is not looked up. An unknown alias gives an empty result, not an error.
    const char* value = name[0] != '\0' ? GetAlias(name) : nullptr;
    return SetResult(call, value != nullptr ? value : "");
}

int FnAscii(FunctionCall& call) {
    // Two characters are enough for an escape character and the letter after it. The second is
    // read only when the first is not the terminator.
    char text[3] = {call.args[0], call.args[0] != '\0' ? call.args[1] : '\0', '\0'};
    TranslateEscapeAt(text);
    // The cast keeps characters from 128 up from being reported as negative numbers.
    return SetNumber(call, static_cast<unsigned char>(text[0]));
}

int FnChar(FunctionCall& call) {
    const char* p = call.args;
    int64_t code = 0;
    if (!ReadInteger(p, code, 0, 255)) return FnInvalidParameter;
    const char text[2] = {static_cast<char>(code), '\0'};
    return SetResult(call, text);
}

int FnFormat(FunctionCall& call) {
    const char* text = nullptr;
    std::string_view spec = BeforeComma(call.args, text);
    // A missing comma and an empty text are both refused.
    if (text == nullptr || *text == '\0') return FnInvalidParameter;
    while (!spec.empty() && (spec.front() == ' ' || spec.front() == '\t')) spec.remove_prefix(1);
    while (!spec.empty() && (spec.back() == ' ' || spec.back() == '\t')) spec.remove_suffix(1);
    // Only a width and a precision may come between "%" and "s"; each is bounded by the
    // room a result has.
    char format[32] = "%";
    size_t n = 1;
    size_t i = 0;
    if (i < spec.size() && (spec[i] == '-' || spec[i] == '+')) format[n++] = spec[i++];
    for (int part = 0; part < 2; ++part) {
        int64_t value = 0;
        size_t digits = 0;
        while (i < spec.size() && spec[i] >= '0' && spec[i] <= '9') {
            // Growth stops once the value has passed the limit, so a long run of digits cannot
            // overflow; the remaining digits are still consumed.
            if (value <= static_cast<int64_t>(FunctionResultLimit)) value = value * 10 + (spec[i] - '0');
            ++i;
            ++digits;
        }
        if (digits > 0) {
            if (value > static_cast<int64_t>(FunctionResultLimit)) value = FunctionResultLimit;
            // Writing the number afresh drops leading zeros ("007" becomes "7"), so a long run of
            // digits cannot fill the small format buffer.
            n += static_cast<size_t>(FormatToBuffer(std::span<char>(format + n, sizeof format - n), "%d",
                                                    static_cast<int32_t>(value)));
        }
        // Only the first number may be followed by a point. "-10.3" becomes "%-10.3s", and ".5",
        // with no width, becomes "%.5s".
        if (part == 0 && i < spec.size() && spec[i] == '.') {
            format[n++] = '.';
            ++i;
        } else {
            break;
        }
    }
    // Anything left over, such as a letter, a '%' or a second point, is refused, so the format has
    // exactly one conversion and it matches the one argument passed.
    if (i != spec.size()) return FnInvalidParameter;
    format[n++] = 's';
    format[n] = '\0';
    char value[FunctionBufferSize];
    std::strcpy(value, text);
    FormatToBuffer(std::span<char>(call.result, FunctionBufferSize), format, value);
    return 0;
}

int FnIndex(FunctionCall& call) {
    const char* rest = nullptr;
    const std::string_view left = BeforeComma(call.args, rest);
    if (rest == nullptr) return FnInvalidParameter;
    char haystack[FunctionBufferSize];
    char needle[FunctionBufferSize];
    // Both parts are copied because they are changed below, and because the left one ends at a
    // comma, not at a terminator.
    std::memcpy(haystack, left.data(), left.size());
    haystack[left.size()] = '\0';
    std::strcpy(needle, rest);
    TranslateEscapes(haystack);
    TranslateEscapes(needle);
    // Changing both sides to upper case makes the search ignore case. It comes after the escapes
    // are translated, so that it does not alter the escape letters themselves.
    UpperCase(haystack);
    UpperCase(needle);
    const char* found = std::strstr(haystack, needle);
    // Positions count from 0: "hello,LO" gives 3. An empty search text is found at 0, and no match
    // gives -1.
    return SetNumber(call, found != nullptr ? found - haystack : -1);
}

int FnInstr(FunctionCall& call) {
    const char* p = call.args;
    int32_t start = 0, length = 0;
    if (!ReadInt32(p, start)) return FnInvalidParameter;
    p = SkipSeparator(p);
    if (!ReadInt32(p, length)) return FnInvalidParameter;
    p = SkipSpace(p);
    if (*p == ',') ++p;
    // The numbers come first here, so the text may hold commas of its own, and blanks after the
    // last skipped comma belong to it. "1,3,abcdef" gives "bcd".
    return Substring(call, p, start, true, length);
}

int FnLen(FunctionCall& call) { return SetNumber(call, static_cast<int64_t>(std::strlen(call.args))); }

int FnLower(FunctionCall& call) {
    CharLowerBuffA(call.args, static_cast<DWORD>(std::strlen(call.args)));
    return SetResult(call, call.args);
}

int FnUpper(FunctionCall& call) {
    UpperCase(call.args);
    return SetResult(call, call.args);
}

int FnRepeat(FunctionCall& call) {
    const char c = call.args[0];
    // This must come before the read at args + 1, which for an empty argument would lie past the
    // terminator.
    if (c == '\0') return FnInvalidParameter;
    const char* p = SkipSeparator(call.args + 1);
    int64_t count = 0;
    // The limit of 255 also bounds the direct write into the result below, which takes at most 256
    // bytes with the terminator.
    if (!ReadInteger(p, count, 0, 255)) return FnInvalidParameter;
    std::memset(call.result, c, static_cast<size_t>(count));
    call.result[count] = '\0';
    return 0;
}

int FnSubstr(FunctionCall& call) {
    const char* numbers = nullptr;
    const std::string_view s = BeforeComma(call.args, numbers);
    if (numbers == nullptr) return FnInvalidParameter;
    const char* p = numbers;
    int32_t start = 0;
    if (!ReadInt32(p, start)) return FnInvalidParameter;
    p = SkipSpace(p);
    // With only a start, the result runs to the end of the text.
    if (*p == '\0') return Substring(call, s, start, false, 0);
    if (*p == ',') ++p;
    int32_t length = 0;
    if (!ReadInt32(p, length)) return FnInvalidParameter;
    return Substring(call, s, start, true, length);
}

int FnTrim(FunctionCall& call) {
    const char* start = SkipSpace(call.args);
    const char* end = start + std::strlen(start);
    while (end > start && (end[-1] == ' ' || end[-1] == '\t')) --end;
    return SetResult(call, std::string_view(start, static_cast<size_t>(end - start)));
}

int FnWord(FunctionCall& call) {
    WordRequest w;
    ReadSeparators(call.args, w);
    const char* p = SkipSpace(w.text);
    // A minus means counting from the end. It is read apart from the number, so that "-0" can name
    // the last word while "0" names the first.
    const bool fromEnd = *p == '-';
    if (fromEnd) ++p;
    int64_t n = 0;
    if (!ReadInteger(p, n, 0, INT32_MAX)) return FnInvalidParameter;
    p = SkipSpace(p);
    if (*p == ',') ++p;
    const char* text = p;
    WordSpan chosen{nullptr, 0};
    if (fromEnd) {
        // Count first, then take the word that many from the end.
        const int count = ForEachWord(w, text, [](WordSpan) { return true; });
        if (n >= count) return SetResult(call, "");
        // Turns the position from the end into one from the front, so a single walk below serves
        // both. For "-1" and the text "a b c", count is 3 and n becomes 1, which picks "b".
        n = count - 1 - n;
    }
    int64_t index = 0;
    ForEachWord(w, text, [&](WordSpan span) {
        // The first n words are passed over and the next one is kept. If the text has too few,
        // `chosen` keeps its null start and the result is empty.
        if (index++ < n) return true;
        chosen = span;
        return false;
    });
    if (chosen.start == nullptr) return SetResult(call, "");
    const size_t length = chosen.length < MaxWordLength ? chosen.length : MaxWordLength;
    return SetResult(call, std::string_view(chosen.start, length));
}

int FnWords(FunctionCall& call) {
    WordRequest w;
    ReadSeparators(call.args, w);
    const char* p = w.text;
    // A minus is accepted as for @WORD, but the number of words is the same from either end.
    if (*p == '-') ++p;
    return SetNumber(call, ForEachWord(w, p, [](WordSpan) { return true; }));
}
