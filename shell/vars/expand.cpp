/*
 * Expands % forms and aliases in place, working on the first command of a text. ExpandVariables
 * finds the next '%', EvaluateForm measures the form and gets its value through ResolveName or a
 * function hook, and the value is spliced in. The search normally resumes where the value begins,
 * so % forms inside a value are expanded too. A value landing in the first word first sends the
 * text through ExpandAliasWithin. Bracketed text is copied out and expanded by a recursive call,
 * with Expansion counting the depth. The command's end is searched anew on each pass because
 * splicing moves it.
 */
#include "shell/vars/expand.h"

#include <cstring>

#include "shell/config/config.h"
#include "shell/core/exec_hooks.h"
#include "shell/core/parser.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

namespace {

// Seventeen replacements in a row are allowed; if the command then still begins with an alias
// name, ErrAliasLoop is reported.
constexpr int MaxAliasSubstitutions = 17;
constexpr int MaxRepeatsAtOnePlace = 17;
// Only brackets whose text holds a '%' count towards this; the eleventh level reports
// ErrVariableLoop.
constexpr int MaxBracketNesting = 10;
constexpr size_t WorkSize = 1024;        // inside of brackets, and values
constexpr size_t NestedLimit = 1023;     // a text other than LineBuffer stays below this
constexpr size_t LineLimit = 2047;       // LineBuffer stays below this
constexpr size_t NameLimit = 80;         // %name looks up at most this much of the name
constexpr size_t FunctionNameLimit = 10;
constexpr size_t MaxAliasArguments = 1024;

char** NoBatchArguments(int*) { return nullptr; }
const char* NoInternalVariable(char*) { return nullptr; }
int NoSuchFunction(const char*, char*) { return 1; }

// The bracket nesting counter, shared by every level of one top-level expansion.
struct ExpansionState {
    int nesting = 0;
};
ExpansionState Expansion;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_' || c == '$';
}
bool QuotesActive() { return (Config.ExpansionFlags & QuotesOrdinary) == 0; }

// The end of the first command of `text`; a text that begins with '(' at the top level is
// one group. nullptr after "No closing quote" has been reported.
char* CommandEnd(char* text, bool topLevel) {
    // Adding '(' to the grouping characters keeps separators inside the parentheses from ending
    // the command. In a nested text, or one that begins otherwise, a '(' does not group.
    const char* quotes = (topLevel && *SkipBlanks(text) == '(') ? "`\"(" : "`\"";
    char* end = ScanToDelimiter(text, nullptr, quotes);
    return ScanFailed(end) ? nullptr : end;
}

// The next '%' in [from, end): escape pairs and back-quoted text are stepped over, and at
// the top level a group that begins where the search resumes is left for when it runs.
char* FindPercent(char* from, char* end, bool topLevel) {
    char* p = from;
    if (topLevel && p < end && *p == '(') {
        char* close = ScanToDelimiter(p, ")", "`\"(");
        if (ScanFailed(close)) return nullptr;
        p = (*close == ')') ? close + 1 : close;
    }
    while (p < end) {
        if (*p == Config.EscapeChar) {
            p += (p + 1 < end) ? 2 : 1;
        } else if (*p == '`' && QuotesActive()) {
            char* q = static_cast<char*>(std::memchr(p + 1, '`', static_cast<size_t>(end - p - 1)));
            // Without a closing back-quote the rest of the command counts as quoted. Double quotes
            // are not stepped over here, so % forms between them are expanded.
            p = q ? q + 1 : end;
        } else if (*p == '%') {
            return p;
        } else {
            ++p;
        }
    }
    return nullptr;
}

// The ']' matching the '[' at `open` (nested pairs counted, quoted text stepped over).
char* MatchingBracket(char* open) {
    int depth = 0;
    for (char* p = open; *p != '\0'; ++p) {
        if ((*p == '"' || *p == '`') && QuotesActive()) {
            char* q = std::strchr(p + 1, *p);
            if (q == nullptr) return nullptr;
            p = q;
        } else if (*p == '[') {
            ++depth;
        } else if (*p == ']' && --depth == 0) {
            return p;
        }
    }
    return nullptr;
}

// A longer source is cut silently, so callers for which that matters test the length first.
// `capacity` must be at least 1, and the two ranges must not overlap.
void CopyBounded(char* dest, size_t capacity, const char* src, size_t len) {
    if (len >= capacity) len = capacity - 1;
    std::memcpy(dest, src, len);
    dest[len] = '\0';
}

// The value of one % form: `value` is null when the form has none.
struct FormValue {
    char text[WorkSize];
    // Points into `text`, or wherever the internal variable hook's result lies.
    const char* value = nullptr;
};

// Look `name` up: batch argument, argument count, environment, internal variable.
// Returns 0 (with or without a value) or the result of a reported error.
int ResolveName(const char* name, FormValue& out) {
    out.value = nullptr;
    int shift = 0;
    if (char** args = ExpandHooks.batchArguments(&shift)) {
        const char pc = Config.ParameterChar;
        const size_t len = std::strlen(name);
        bool argumentName = len > 0;
        for (size_t i = 0; i < len; ++i) argumentName = argumentName && (IsDigit(name[i]) || name[i] == pc);
        long count = 0;
        while (args[count] != nullptr) ++count;
        if (argumentName) {
            long n = 1;
            if (name[0] != pc) {
                n = 0;
                for (const char* p = name; IsDigit(*p) && n < 100000; ++p) n = n * 10 + (*p - '0');
            }
            // Example: with a shift of 2, %1 gives index 3, that is args[3]. Clamping to `count`
            // turns a number past the end into "no argument", and a negative sum becomes argument
            // 0.
            long index = n + shift;
            if (index < 0) index = 0;
            if (index > count) index = count;
            // A trailing parameter character asks for this argument and all after it, joined by
            // single blanks. With none left the value is an empty string and the lookup ends here,
            // whereas a single missing argument goes on to the environment and the internal
            // variables.
            if (name[len - 1] == pc) {
                size_t used = 0;
                out.text[0] = '\0';
                for (long i = index; i < count; ++i) {
                    const size_t a = std::strlen(args[i]);
                    if (used + (used ? 1 : 0) + a >= NestedLimit - 1) return ReportError(ErrLineTooLong);
                    if (used) out.text[used++] = ' ';
                    std::memcpy(out.text + used, args[i], a + 1);
                    used += a;
                }
                out.value = out.text;
                return 0;
            }
            if (index < count) {
                CopyBounded(out.text, sizeof out.text, args[index], std::strlen(args[index]));
                out.value = out.text;
                return 0;
            }
        } else if (std::strcmp(name, "#") == 0) {
            // Argument 0 is not counted. Four entries with a shift of 1 give 4 - 1 - 1 = 2; a
            // shift past the end gives 0.
            const long after = count - 1 - shift;
            FormatToBuffer(out.text, "%d", static_cast<int>(after > 0 ? after : 0));
            out.value = out.text;
            return 0;
        }
    }
    if (const char* v = GetEnvVar(name)) {
        const size_t len = std::strlen(v);
        if (len >= NestedLimit) return ReportError(ErrLineTooLong);
        CopyBounded(out.text, sizeof out.text, v, len);
        out.value = out.text;
        return 0;
    }
    // The hook takes a writable buffer, so it is handed a copy of the name. A null result means
    // that the form has no value.
    CopyBounded(out.text, sizeof out.text, name, std::strlen(name));
    out.value = ExpandHooks.internalVariable(out.text);
    return 0;
}

// Copy the inside of the brackets [open, close] into `work` and expand it there.
int ExpandInside(char* open, char* close, char (&work)[WorkSize]) {
    const size_t len = static_cast<size_t>(close - open - 1);
    if (len >= NestedLimit) return ReportError(ErrLineTooLong);
    CopyBounded(work, sizeof work, open + 1, len);
    // Without a '%' there is nothing to expand, and the nesting counter is left alone.
    if (std::strchr(work, '%') == nullptr) return 0;
    if (++Expansion.nesting > MaxBracketNesting) {
        Expansion.nesting = 0;
        return ReportError(ErrVariableLoop, open);
    }
    // The argument 1 marks a nested text: the counter is not restarted, groups are not treated
    // specially and no alias is looked up.
    const int result = ExpandVariables(work, 1);
    Expansion.nesting = 0;
    return result;
}

// Evaluate the % form at `percent` (the command ends at `end`). Sets `formLen` to the
// length of the whole form, the '%' included. Returns 0 or a reported error's result.
int EvaluateForm(char* percent, char* end, FormValue& v, size_t& formLen) {
    char* s = percent + 1;
    const char c = *s;
    v.value = nullptr;
    formLen = 1;
    char name[WorkSize];

    if (c != '%' && c != '@' && c != '[') {
        // Loop variables are kept in the environment under the character 1 followed by their own
        // single character. They are tried before longer names, so while `a` is set, %abc gives
        // its value followed by "bc".
        const char forName[3] = {'\x01', c, '\0'};
        if (const char* loopValue = GetEnvVar(forName)) {
            CopyBounded(v.text, sizeof v.text, loopValue, std::strlen(loopValue));
            v.value = v.text;
            formLen = 2;
            return 0;
        }
    }
    int shift = 0;
    const bool inBatch = ExpandHooks.batchArguments(&shift) != nullptr;
    const char pc = Config.ParameterChar;
    if (inBatch && (IsDigit(c) || c == pc)) {
        size_t n = 0;
        if (c == '0') {
            n = 1; // %0 takes one digit: %01 is argument 0 and then "1"
        } else {
            while (s + n < end && IsDigit(s[n])) ++n;
        }
        // The parameter character may be the command separator (SETDOS /P&): it still
        // belongs to the form.
        if (s[n] == pc && pc != '\0') ++n;
        CopyBounded(name, sizeof name, s, n);
        formLen = 1 + n;
        return ResolveName(name, v);
    }
    if (c == '#' || c == '?') {
        const char single[2] = {c, '\0'};
        formLen = 2;
        return ResolveName(single, v);
    }
    // '?' is not a name character, so without this case the name would be read as "_" alone.
    if (c == '_' && s[1] == '?') {
        formLen = 3;
        return ResolveName("_?", v);
    }
    if (IsNameChar(c)) {
        size_t n = 0;
        while (s + n < end && IsNameChar(s[n])) ++n;
        // A longer name is cut to 80 characters for the lookup, but `n` still covers all of it, so
        // the whole name leaves the text.
        CopyBounded(name, NameLimit + 1, s, n);
        // A '%' right after the name closes the form and is removed with it: %path% has n = 4 and
        // a length of 6. In "%a%b" the second '%' therefore closes the first form and "b" stays as
        // plain text.
        formLen = 1 + n + ((s + n < end && s[n] == '%') ? 1 : 0);
        return ResolveName(name, v);
    }
    if (c == '[') {
        char* close = MatchingBracket(s);
        if (close == nullptr) return ReportError(ErrSyntax, percent);
        // The name gets a buffer of its own because ResolveName writes into v.text while reading
        // it. Brackets allow characters that a bare name cannot hold, and names that are
        // themselves built from % forms.
        char work[WorkSize];
        if (int r = ExpandInside(s, close, work)) return r;
        formLen = static_cast<size_t>(close - percent) + 1;
        return ResolveName(work, v);
    }
    if (c == '@') {
        char* p = s + 1;
        while (p < end && IsNameChar(*p)) ++p;
        const size_t nameLen = static_cast<size_t>(p - s - 1);
        if (nameLen == 0 || nameLen > FunctionNameLimit || *p != '[') return ReportError(ErrSyntax, percent);
        char* close = MatchingBracket(p);
        if (close == nullptr) return ReportError(ErrSyntax, percent);
        char function[FunctionNameLimit + 1];
        CopyBounded(function, sizeof function, s + 1, nameLen);
        // The argument is expanded straight into v.text, where the function then replaces it with
        // its result. `close` stays valid for measuring the form, since the command text itself is
        // not changed here.
        if (int r = ExpandInside(p, close, v.text)) return r;
        const int code = ExpandHooks.callFunction(function, v.text);
        // A positive code is an error number still to be reported; a negative one is passed up as
        // the positive result with no report from here.
        if (code > 0) return ReportError(static_cast<uint32_t>(code), percent);
        if (code < 0) return -code;
        v.text[WorkSize - 1] = '\0';
        v.value = v.text;
        formLen = static_cast<size_t>(close - percent) + 1;
        return 0;
    }
    return 0; // any other character: the '%' alone goes
}

// True when offset `place` of `text` lies inside its first word.
bool InFirstWord(char* text, size_t place) {
    if (FirstWord(text) == nullptr || Parser.wordStart == nullptr) return false;
    const size_t start = static_cast<size_t>(Parser.wordStart - text);
    return place >= start && place < start + std::strlen(Parser.word);
}

// One argument of an alias invocation, as a span of the command text.
struct Span {
    char* start;
    char* end;
};

// Split [args, end) into words the way the word splitter does, with double quotes,
// back-quotes and square brackets grouping. Returns the count (at most `capacity`).
size_t SplitArguments(char* args, char* end, Span* spans, size_t capacity) {
    // The copy stops at `end`, so the scanner cannot run into the following command. Offsets in
    // the copy are then carried back to `args`, which makes the spans point into the original
    // text.
    char copy[LineBufferSize];
    const size_t len = static_cast<size_t>(end - args);
    CopyBounded(copy, sizeof copy, args, len);
    char delims[5] = {Config.SwitchChar, ' ', '\t', Parser.commaIsDelimiter ? ',' : '\0', '\0'};
    auto isDelim = [&](char ch) { return ch == ' ' || ch == '\t' || (ch == ',' && Parser.commaIsDelimiter); };
    size_t count = 0;
    char* p = copy;
    while (count < capacity) {
        while (*p != '\0' && isDelim(*p)) ++p;
        if (*p == '\0') break;
        char* start = p;
        // A switch character both ends a word and begins the next. Stepping over a leading one
        // keeps the scan from stopping at once, so with '/' as the switch character "/a/b" gives
        // "/a" and "/b".
        char* from = (*p == Config.SwitchChar) ? p + 1 : p;
        char* stop = ScanToDelimiter(from, delims, "`\"[");
        if (ScanFailed(stop)) stop = copy + std::strlen(copy);
        spans[count++] = {args + (start - copy), args + (stop - copy)};
        p = stop;
    }
    return count;
}

int ExpandAliasWithin(char* text, size_t limit);

} // namespace

ExpansionHooks ExpandHooks = {NoBatchArguments, NoInternalVariable, NoSuchFunction};

// Changes `text` in place and is given no capacity: Shell.LineBuffer is recognised by its address
// and may grow to 2046 characters, while a buffer passed under another address must hold 1023
// bytes. On an error the text may already be partly expanded.
int ExpandVariables(char* text, int nested) {
    // The text stays wholly unchanged then; even "%%" is not reduced to '%'.
    if (Config.ExpansionFlags & NoVariableExpansion) return 0;
    if (!nested) Expansion.nesting = 0;
    const bool topLevel = nested == 0;
    const size_t limit = (text == Shell.LineBuffer) ? LineLimit : NestedLimit;
    size_t resume = 0;
    size_t lastPlace = static_cast<size_t>(-1);
    int repeats = 0;
    FormValue v;
    for (;;) {
        char* end = CommandEnd(text, topLevel);
        if (end == nullptr) return ResultError;
        if (text + resume >= end) return 0;
        char* percent = FindPercent(text + resume, end, topLevel);
        if (percent == nullptr) return 0;
        const size_t place = static_cast<size_t>(percent - text);
        // Guards against values that lead back to themselves. If x holds "%x", the same place
        // comes up again after each replacement; 17 forms are evaluated there and the 18th visit
        // reports the error. Progress to another place restarts the count.
        if (place == lastPlace) {
            if (++repeats >= MaxRepeatsAtOnePlace) return ReportError(ErrVariableLoop, percent);
        } else {
            lastPlace = place;
            repeats = 0;
        }
        int shift = 0;
        // The parameter character may also be the command separator, in which case the command
        // seems to end right after the '%'. This test keeps such a form from being dropped as a
        // lone '%'.
        const bool batchRest = percent[1] != '\0' && percent[1] == Config.ParameterChar &&
                               ExpandHooks.batchArguments(&shift) != nullptr;
        if (percent + 1 >= end && !batchRest) {
            // A '%' that ends the command is dropped.
            std::memmove(percent, percent + 1, std::strlen(percent + 1) + 1);
            return 0;
        }
        if (percent[1] == '%') {
            std::memmove(percent, percent + 1, std::strlen(percent + 1) + 1);
            // Moving past the remaining '%' keeps it from being read as the start of a form:
            // "a%%b" becomes "a%b" and the search goes on at offset 2.
            resume = place + 1;
            continue;
        }
        size_t formLen = 1;
        if (int r = EvaluateForm(percent, end, v, formLen)) return r;
        // The form is removed before the length check, so only the text that really remains counts
        // against the limit.
        std::memmove(percent, percent + formLen, std::strlen(percent + formLen) + 1);
        const size_t valueLen = v.value ? std::strlen(v.value) : 0;
        if (valueLen == 0) {
            resume = place;
            continue;
        }
        const size_t textLen = std::strlen(text);
        if (valueLen + textLen >= limit) return ReportError(ErrLineTooLong);
        // Opens the gap first, taking the tail and its NUL along. For "echo ." with place 5 and
        // the value "ab", the 2 bytes from offset 5 move to 7, and the value then fills 5 and 6.
        std::memmove(percent + valueLen, percent, textLen - place + 1);
        std::memcpy(percent, v.value, valueLen);
        if (topLevel && InFirstWord(text, place)) {
            if (int r = ExpandAliasWithin(text, limit)) return r;
        }
        // Under NoRescan the offset moves on by the value's length, so that a '%' within the value
        // is not expanded in its turn.
        resume = (Config.ExpansionFlags & NoRescan) ? place + valueLen : place;
    }
}

// `text` must have room for LineLimit bytes, whichever buffer it is, as no size is passed.
int ExpandAlias(char* text) { return ExpandAliasWithin(text, LineLimit); }

namespace {

int ExpandAliasWithin(char* text, size_t limit) {
    if (Config.ExpansionFlags & NoAliasExpansion) return 0;
    // The replacement may itself begin with an alias, so the text is examined afresh after each
    // one. The loop ends at the first name without an alias.
    for (int substitutions = 0;; ++substitutions) {
        char* end = CommandEnd(text, true);
        if (end == nullptr) return ResultError;
        char* p = SkipBlanks(text);
        // A leading '?', with or without a prompt in double quotes, comes before the real command
        // name. It is stepped over here and kept in the result as part of the prefix.
        if (*p == '?') {
            p = SkipBlanks(p + 1);
            if (p >= end) return 0;
            if (*p == '"') {
                char* q = static_cast<char*>(std::memchr(p + 1, '"', static_cast<size_t>(end - p - 1)));
                p = q ? SkipBlanks(q + 1) : end;
            }
        }
        while (p < end && *p == '@') ++p;
        if (p >= end) return 0;
        // A '*' before the name suppresses the alias; it is removed so that only the plain command
        // remains.
        if (*p == '*') {
            std::memmove(p, p + 1, std::strlen(p + 1) + 1);
            return 0;
        }
        char* nameEnd = p;
        // The name also ends at a switch or redirection character without a blank between: with
        // '/' as the switch character, "dir/w" looks up "dir".
        while (nameEnd < end && !IsDelimiter(*nameEnd) && *nameEnd != Config.SwitchChar &&
               *nameEnd != Config.CommandSep && std::strchr("<>=+|", *nameEnd) == nullptr) {
            ++nameEnd;
        }
        if (nameEnd == p) return 0;
        char name[MaxPath + 1];
        CopyBounded(name, sizeof name, p, static_cast<size_t>(nameEnd - p));
        const char* value = GetAlias(name);
        if (value == nullptr) return 0;
        if (substitutions >= MaxAliasSubstitutions) return ReportError(ErrAliasLoop);
        if (std::strlen(value) >= limit) return ReportError(ErrLineTooLong);

        Span spans[MaxAliasArguments];
        const size_t argCount = SplitArguments(nameEnd, end, spans, MaxAliasArguments);
        char work[LineBufferSize];
        size_t out = 0;
        size_t highest = 0;
        bool usedAny = false;
        bool usedAll = false;
        const char pc = Config.ParameterChar;
        auto put = [&](const char* s, size_t n) {
            // Refusing a length equal to the limit leaves room for the NUL.
            if (out + n >= limit) return false;
            std::memcpy(work + out, s, n);
            out += n;
            return true;
        };
        for (const char* in = value; *in != '\0';) {
            // Back-quoted parts, escape pairs and "%%" are copied with their marks, so a '%'
            // inside them is not taken for an alias argument and the later passes still see them
            // as protected.
            if (*in == '`' && QuotesActive()) {
                const char* q = std::strchr(in + 1, '`');
                const size_t n = q ? static_cast<size_t>(q - in) + 1 : std::strlen(in);
                if (!put(in, n)) return ReportError(ErrLineTooLong);
                in += n;
            } else if (*in == Config.EscapeChar && in[1] != '\0') {
                if (!put(in, 2)) return ReportError(ErrLineTooLong);
                in += 2;
            } else if (*in == '%' && in[1] == '%') {
                if (!put(in, 2)) return ReportError(ErrLineTooLong);
                in += 2;
            } else if (*in == '%' && in[1] == '#') {
                char number[16];
                const int n = FormatToBuffer(number, "%d", static_cast<int>(argCount));
                if (!put(number, static_cast<size_t>(n))) return ReportError(ErrLineTooLong);
                in += 2;
            } else if (*in == '%' && (IsDigit(in[1]) || in[1] == pc)) {
                const char* d = in + 1;
                // The parameter character without a number means from argument 1 onwards.
                size_t n = 1;
                if (IsDigit(*d)) {
                    n = 0;
                    while (IsDigit(*d)) {
                        // Further digits are consumed but no longer added once the number reaches
                        // the limit, so it cannot overflow: "99999" stops at 9999, which is above
                        // any argument count and inserts nothing.
                        if (n < MaxAliasArguments) n = n * 10 + static_cast<size_t>(*d - '0');
                        ++d;
                    }
                }
                const bool rest = *d == pc;
                if (rest) ++d;
                const char* from = nullptr;
                size_t len = 0;
                // Argument 0 is the alias name as typed. With the parameter character it is the
                // whole command from the name on, and the tail is then not appended again.
                if (n == 0) {
                    from = p;
                    len = rest ? static_cast<size_t>(end - p) : static_cast<size_t>(nameEnd - p);
                } else if (n <= argCount) {
                    from = spans[n - 1].start;
                    len = static_cast<size_t>((rest ? end : spans[n - 1].end) - from);
                }
                if (len > 0 && !put(from, len)) return ReportError(ErrLineTooLong);
                usedAny = true;
                if (rest) {
                    usedAll = true;
                } else if (n > highest) {
                    highest = n;
                }
                in = d;
            } else {
                if (!put(in, 1)) return ReportError(ErrLineTooLong);
                ++in;
            }
        }

        // What stays of the command: everything after the name when no argument was
        // used, otherwise the arguments after the highest one used.
        const char* keep = nameEnd;
        bool blankBefore = false;
        if (usedAll) {
            keep = argCount ? spans[argCount - 1].end : nameEnd;
        } else if (usedAny && highest > 0) {
            if (highest < argCount) {
                // Spans count from 0, so index `highest` is the first argument after the highest
                // one used. With the value "copy %2 %1", the call "x a b c" gives "copy b a", a
                // blank and then "c".
                keep = spans[highest].start;
                blankBefore = true;
            } else {
                keep = argCount ? spans[argCount - 1].end : nameEnd;
            }
        }
        // Built separately because `keep` points into `text`, which would be overwritten while
        // still being read.
        char result[LineBufferSize];
        const size_t prefix = static_cast<size_t>(p - text);
        // Measured to the NUL and not to `end`, so the commands that follow on the same line are
        // carried over.
        const size_t keepLen = std::strlen(keep);
        if (prefix + out + (blankBefore ? 1 : 0) + keepLen >= limit) return ReportError(ErrLineTooLong);
        std::memcpy(result, text, prefix);
        std::memcpy(result + prefix, work, out);
        size_t at = prefix + out;
        if (blankBefore) result[at++] = ' ';
        std::memcpy(result + at, keep, keepLen + 1);
        std::memcpy(text, result, at + keepLen + 1);
        if (Config.ExpansionFlags & AliasOnce) return 0;
    }
}

} // namespace

void InstallExpansion() {
    ExecHooks.expandAlias = ExpandAlias;
    ExecHooks.expandVariables = ExpandVariables;
}
