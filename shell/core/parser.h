// The text scanner and word splitter every part of the shell uses: ScanToDelimiter finds the
// end of a command or of an argument (quotes, back-quotes, groups, the escape character and
// the %= / %+ rewriting), NthWord and its relatives split a text into words, and the small
// strip routines remove sets of characters from either end of a text.
#pragma once
#include <climits>
#include <cstdint>
#include <string_view>

#include "shell/core/shell_state.h"
#include "shell/text/chars.h"

/// The word buffer of NthWord and the comma mode of its delimiters.
struct ParserState {
    char word[MaxPath + 1];        // the last word found (at most 260 characters)
    char* wordStart = nullptr;     // where that word began in the scanned text
    bool commaIsDelimiter = true;  // conditions switch it off while they run
};
extern ParserState Parser;

// Character sets the executor strips.
inline constexpr std::string_view CommandLeadingChars = "= \t\r\n,;"; // before each command
inline constexpr std::string_view RunLeadingChars = ", \t\n\f\r";     // just before it runs
inline constexpr std::string_view RunTrailingChars = " \t\r\n";       // just before it runs

/// NUL, blank, tab or comma.
inline bool IsDelimiter(char c) { return c == '\0' || c == ' ' || c == '\t' || c == ','; }
/// The end of the word at `p`: up to a delimiter (IsDelimiter), double quotes grouping.
char* QuotedWordEnd(char* p);
/// The first character at or after `p` that is no delimiter (or the end).
char* SkipDelimiters(char* p);
/// Blank or tab.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

/// What ScanToDelimiter returns after it has reported "No closing quote".
constexpr uintptr_t ScanFailedValue = UINTPTR_MAX;
inline bool ScanFailed(const char* p) { return reinterpret_cast<uintptr_t>(p) == ScanFailedValue; }

/// Scan `text` for the end of a command (`delims` null) or for the first character of
/// `delims`, stepping over the protected stretches opened by the characters of `quotes`
/// (back-quote, double quote, and optionally `(` or `[`). Rewrites %= (the escape
/// character) and %+ (the command separator) in place. Returns the delimiter found, the
/// terminating NUL, or ScanFailedValue after "No closing quote" has been reported.
char* ScanToDelimiter(char* text, const char* delims, const char* quotes);

/// The n-th word (from 0) of `text`, copied into Parser.word, or nullptr. A negative n
/// selects word -n and lets square brackets quote as well (INT_MIN selects word 0 so).
/// The scan may rewrite %= in `text`. Parser.wordStart is set to where the word began.
char* NthWord(char* text, int n);
/// NthWord(text, 0).
inline char* FirstWord(char* text) { return NthWord(text, 0); }
/// Cut `text` in place so that it begins at its n-th word (empty when it has none).
void RestFromWord(char* text, int n);
/// The last word of `text` (in Parser.word) and its index, or nullptr when the text has
/// no word after word 0.
char* LastWord(char* text, int* index);

/// The first character of `text` that is not a blank or a tab.
char* SkipBlanks(char* text);
const char* SkipBlanks(const char* text);
/// Remove the leading characters of `text` that are in `set` (in place).
void StripLeading(char* text, std::string_view set);
/// Remove the trailing characters of `text` that are in `set` (in place).
void StripTrailing(char* text, std::string_view set);

