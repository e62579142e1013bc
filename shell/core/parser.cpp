/*
 * Walks over command text without building tokens: ScanToDelimiter steps over quotes, groups and
 * escaped characters to the next delimiter, and the word functions call it again from each word's
 * end. A scan may shorten the text while it rewrites pairs, so a length or end pointer taken
 * before a scan can be stale afterwards. NthWord and LastWord share one buffer in Parser, so a
 * word they return lasts only until the next successful call. The strip and skip helpers at the
 * end work without the scanner.
 */
#include "shell/core/parser.h"

#include <cstring>

#include "shell/config/config.h"
#include "shell/core/breaks.h"
#include "shell/text/messages.h"

ParserState Parser{};

namespace {

// AbortCommand makes the comma a word delimiter again (a condition may have been cut off).
void RestoreCommaDelimiter() { Parser.commaIsDelimiter = true; }
// The comma expression stores the callback while statics are initialised, so no start-up code has
// to call anything here; the constant itself is just true.
[[maybe_unused]] const bool CommaRestoreInstalled = (Transients.restoreCommaDelimiter = RestoreCommaDelimiter, true);

// strchr also finds the terminating NUL, so without the first test the end of a text would count
// as a member of each set.
bool InSet(const char* set, char c) { return c != '\0' && set != nullptr && std::strchr(set, c) != nullptr; }

bool InView(std::string_view set, char c) { return c != '\0' && set.find(c) != std::string_view::npos; }

// Replace the two characters at p by one (the text closes up behind it).
void ReplacePair(char* p, char with) {
    p[0] = with;
    // The ranges overlap, hence memmove, and the extra byte carries the NUL along: with ^ as the
    // escape character, "a%=b" becomes "a^b".
    std::memmove(p + 1, p + 2, std::strlen(p + 2) + 1);
}

// An escape character protects the character after it, but never the terminating NUL.
char* StepOverEscape(char* p) { return p[1] != '\0' ? p + 2 : p + 1; }

// The matching closer of the group opened at `open`, counting nested openers of the same
// kind; nullptr when the text ends first. %= becomes the escape character on the way.
char* MatchGroup(char* open, char esc) {
    const char opener = *open;
    const char closer = opener == '(' ? ')' : ']';
    // In "((a)b)" the depth goes to 2 at index 1, back to 1 at index 3 and to 0 at index 5, which
    // is returned. Pairs rewritten on the way stay rewritten even when no closer is found.
    int depth = 1;
    char* q = open + 1;
    while (*q != '\0') {
        if (*q == esc) {
            q = StepOverEscape(q);
            continue;
        }
        if (q[0] == '%' && q[1] == '=') {
            ReplacePair(q, esc);
            q = StepOverEscape(q);
            continue;
        }
        if (*q == opener) {
            ++depth;
        } else if (*q == closer && --depth == 0) {
            return q;
        }
        ++q;
    }
    return nullptr;
}

// The end of the word that begins at `start` (a leading switch character belongs to it);
// nullptr when the scanner reported an unclosed back-quote.
char* WordEnd(char* start, bool bracketsQuote) {
    const char sw = Config.SwitchChar;
    // With the comma switched off its slot holds NUL, which just ends the set one place earlier.
    char delims[5] = {sw, ' ', '\t', Parser.commaIsDelimiter ? ',' : '\0', '\0'};
    // Starting behind a leading switch character keeps the word from ending at once. With / as
    // that character, "/a/b" splits into "/a" and "/b".
    char* from = (*start == sw && sw != '\0') ? start + 1 : start;
    char* end = ScanToDelimiter(from, delims, bracketsQuote ? "`\"[" : "`\"");
    return ScanFailed(end) ? nullptr : end;
}

bool IsWordGap(char c) { return c == ' ' || c == '\t' || (c == ',' && Parser.commaIsDelimiter); }

char* SkipWordGap(char* p) {
    while (IsWordGap(*p)) ++p;
    return p;
}

char* KeepWord(char* start, char* end) {
    size_t n = static_cast<size_t>(end - start);
    // A longer word is cut in the buffer only; the scanned text and wordStart are unaffected.
    if (n > MaxPath) n = MaxPath;
    std::memcpy(Parser.word, start, n);
    Parser.word[n] = '\0';
    Parser.wordStart = start;
    return Parser.word;
}

} // namespace

char* ScanToDelimiter(char* text, const char* delims, const char* quotes) {
    PollBreak();
    if (text == nullptr || *text == '\0') return text;
    const char esc = Config.EscapeChar;
    const char sep = Config.CommandSep;
    const char sw = Config.SwitchChar;
    const bool compoundOff = (Config.ExpansionFlags & 0x10) != 0;
    const bool quotesOrdinary = (Config.ExpansionFlags & 0x40) != 0;
    // A word scan leaves %+ untouched, so that a scan looking for the command separator can still
    // find it.
    const bool plusAllowed = !compoundOff && (delims == nullptr || InSet(delims, sep));

    char* p = text;
    for (;;) {
        const char c = *p;
        if (c == '\0') return p;
        // A character in both sets acts as a delimiter. Flag 0x40 turns off both kinds of quotes
        // but leaves ( and [ grouping.
        const bool candidate = InSet(quotes, c) && !InSet(delims, c) &&
                               (!quotesOrdinary || c == '(' || c == '[');
        if (candidate && (c == '(' || c == '[')) {
            if (char* close = MatchGroup(p, esc)) {
                // A caller looking for the closer itself gets it: with ")" as delims and "(" as
                // quotes, "(a)" returns index 2.
                if (delims != nullptr && delims[0] == *close) return close;
                p = close + 1;
                continue;
            }
            // An unclosed '(' runs to the end; an unclosed '[' is an ordinary character.
            if (c == '(') return p + std::strlen(p);
        } else if (candidate) {
            char* q = p + 1;
            while (*q != '\0' && *q != c) {
                if (*q == esc) {
                    q = StepOverEscape(q);
                } else if (q[0] == '%' && q[1] == '=') {
                    if (c == '"') {
                        ReplacePair(q, esc);
                        q = StepOverEscape(q);
                    } else {
                        // Back-quotes keep the pair and protect the character after it.
                        q += 2;
                        if (*q != '\0') ++q;
                    }
                } else {
                    ++q;
                }
            }
            if (*q == c) {
                // Text may continue right after a closing quote, so the blank inside a"b c"d does
                // not split the word.
                p = q + 1;
                continue;
            }
            // An unclosed double quote silently runs to the end of the text; only an unclosed
            // back-quote is an error.
            if (c == '"') return q;
            ReportError(ErrNoClosingQuote);
            return reinterpret_cast<char*>(ScanFailedValue);
        }

        if (c == esc) {
            p = StepOverEscape(p);
            continue;
        }
        if (c == '%' && p[1] == '=') {
            ReplacePair(p, esc);
            p = StepOverEscape(p);
            continue;
        }
        if (delims == nullptr) {
            if (!compoundOff) {
                if (c == '|') return p;
                // This form needs a blank on both sides. Testing p > text first keeps p[-1] inside
                // the buffer.
                if (c == '&' && p > text && p[-1] == ' ' && p[1] == '&' && p[2] == ' ') return p;
                // >&, |& and <& are operators, not separators (<&n could never be written
                // otherwise while the separator is '&').
                if (c == sep && !(p > text && (p[-1] == '|' || p[-1] == '>' || p[-1] == '<'))) return p;
            }
        } else if (InSet(delims, c)) {
            // A switch character directly before a delimiter or the end belongs to the word: "a/
            // b" gives "a/" and then "b".
            if (c != sw || !IsDelimiter(p[1])) return p;
        }
        if (plusAllowed && c == '%' && p[1] == '+') {
            ReplacePair(p, sep);
            return p;
        }
        ++p;
    }
}

char* NthWord(char* text, int n) {
    if (text == nullptr) return nullptr;
    const bool brackets = n < 0;
    // Negating INT_MIN would overflow, so it is mapped to word 0 by hand.
    const int wanted = n == INT_MIN ? 0 : (n < 0 ? -n : n);
    char* p = text;
    for (int index = 0;; ++index) {
        p = SkipWordGap(p);
        if (*p == '\0') return nullptr;
        char* end = WordEnd(p, brackets);
        if (end == nullptr) return nullptr;
        if (index == wanted) return KeepWord(p, end);
        p = end;
    }
}

void RestFromWord(char* text, int n) {
    if (text == nullptr) return;
    if (NthWord(text, n) == nullptr) {
        *text = '\0';
        return;
    }
    char* start = Parser.wordStart;
    // The length is taken after NthWord has run, because that scan may have closed up the text.
    std::memmove(text, start, std::strlen(start) + 1);
    Parser.wordStart = text;
}

char* LastWord(char* text, int* index) {
    if (text == nullptr) return nullptr;
    char* lastStart = nullptr;
    char* lastEnd = nullptr;
    int count = 0;
    char* p = text;
    for (;;) {
        p = SkipWordGap(p);
        if (*p == '\0') break;
        char* end = WordEnd(p, false);
        if (end == nullptr) return nullptr;
        lastStart = p;
        lastEnd = end;
        ++count;
        p = end;
    }
    // Earlier start and end pointers stay valid during the loop, since rewriting a later word
    // moves only what lies behind it. For "copy a b" the result is "b" with index 2; on failure
    // neither *index nor Parser.word changes.
    if (count < 2) return nullptr;
    if (index != nullptr) *index = count - 1;
    return KeepWord(lastStart, lastEnd);
}

char* SkipBlanks(char* text) {
    while (IsBlank(*text)) ++text;
    return text;
}

const char* SkipBlanks(const char* text) {
    while (IsBlank(*text)) ++text;
    return text;
}

void StripLeading(char* text, std::string_view set) {
    if (text == nullptr) return;
    size_t skip = 0;
    while (InView(set, text[skip])) ++skip;
    if (skip > 0) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

void StripTrailing(char* text, std::string_view set) {
    if (text == nullptr) return;
    // A text made up entirely of characters in the set ends as an empty string.
    size_t n = std::strlen(text);
    while (n > 0 && InView(set, text[n - 1])) --n;
    text[n] = '\0';
}


// Unlike ScanToDelimiter this knows no escape character and never writes to the text. For "a b",c
// it stops at the comma; an unclosed quote runs to the end.
char* QuotedWordEnd(char* p) {
    while (!IsDelimiter(*p)) {
        if (*p == '"') {
            ++p;
            while (*p != '\0' && *p != '"') ++p;
            if (*p == '"') ++p;
        } else {
            ++p;
        }
    }
    return p;
}

char* SkipDelimiters(char* p) {
    while (*p != '\0' && IsDelimiter(*p)) ++p;
    return p;
}
