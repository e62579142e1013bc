#include "shell/batch/conditions.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include "shell/batch/copy_text.h"
#include "shell/batch/labels.h"
#include "shell/config/config.h"
#include "shell/core/commands.h"
#include "shell/core/exec_hooks.h"
#include "shell/core/parser.h"
#include "shell/core/shell_state.h"
#include "shell/files/find.h"
#include "shell/files/paths.h"
#include "shell/files/selection.h"
#include "shell/system/datetime.h"
#include "shell/vars/escapes.h"
#include "shell/vars/evaluator.h"
#include "shell/vars/lists.h"
#include "shell/vars/varlist.h"

namespace {

// An expanded word: the variable forms and escapes of one word can make it grow to what a
// buffer other than the line buffer may hold.
constexpr size_t WordSize = 1024;

struct Word {
    char text[WordSize];
};

// While a condition is read, "/" starts no switch and the comma separates nothing; the
// previous settings come back however the evaluation ends (AbortCommand also restores the
// comma mode on its own).
class ConditionScanMode {
  public:
    ConditionScanMode() : switchChar_(Config.SwitchChar), comma_(Parser.commaIsDelimiter) {
        Config.SwitchChar = 0x7F;
        Parser.commaIsDelimiter = false;
    }
    ~ConditionScanMode() {
        Config.SwitchChar = switchChar_;
        Parser.commaIsDelimiter = comma_;
    }
    ConditionScanMode(const ConditionScanMode&) = delete;
    ConditionScanMode& operator=(const ConditionScanMode&) = delete;

  private:
    char switchChar_;
    bool comma_;
};

// Word n of the condition as written (in Parser.word), brackets grouping; nullptr when the
// text has no such word.
char* RawWord(char* text, int n) { return NthWord(text, n == 0 ? INT_MIN : -n); }

void TrimBlanks(char* text) {
    StripTrailing(text, " \t");
    char* start = SkipBlanks(text);
    if (start != text) std::memmove(text, start, std::strlen(start) + 1);
}

// Word n expanded on its own (variables, then escapes) and trimmed. False when there is no
// such word or its expansion failed (the failure has been reported).
bool ReadWord(char* text, int n, Word& out) {
    const char* raw = RawWord(text, n);
    if (raw == nullptr) return false;
    CopyText(out.text, raw);
    if (ExecHooks.expandVariables(out.text, 0) != 0) return false;
    TranslateEscapes(out.text);
    TrimBlanks(out.text);
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first "=" of `text` outside double quotes and back-quotes; `unclosed` when a quote
// is never closed.
const char* FirstEqualsOutsideQuotes(const char* text, bool& unclosed) {
    char quote = '\0';
    const char* found = nullptr;
    for (const char* p = text; *p != '\0'; ++p) {
        if (quote != '\0') {
            if (*p == quote) quote = '\0';
        } else if (*p == '"' || *p == '`') {
            quote = *p;
        } else if (*p == '=' && found == nullptr) {
            found = p;
        }
    }
    unclosed = quote != '\0';
    return found;
}

// A decimal number as ERRORLEVEL compares it: optional sign, then digits (clamped).
int64_t DecimalValue(const char* text) {
    const char* p = SkipBlanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t value = 0;
    for (; IsDigit(*p); ++p) {
        if (value < (int64_t{1} << 40)) value = value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

NumberChars ConditionNumberChars() {
    const LocaleSettings& locale = CurrentLocale();
    return NumberChars{locale.decimalSeparator ? locale.decimalSeparator : '.', locale.thousandsSeparator};
}

int Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int CompareStrings(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = static_cast<unsigned char>(UpperChar(*a));
        const int cb = static_cast<unsigned char>(UpperChar(*b));
        if (ca != cb || ca == 0) return ca - cb;
    }
}

// The sign of left minus right, computed by the evaluator so decimals compare by value.
// The whole result decides: 0.5 is above zero although it begins with "0". A difference
// the evaluator cannot take (too many digits) leaves the comparison to the strings.
bool CompareNumbers(const char* left, const char* right, int& d) {
    char expression[2 * WordSize + 8];
    std::snprintf(expression, sizeof expression, "%s-%s=0.8", left, right);
    char result[EvalResultSize];
    if (EvaluateExpression(expression, result, EvalPrecision{0, MaxDecimals}, ConditionNumberChars()) != 0) {
        return false;
    }
    if (result[0] == '-') {
        d = -1;
        return true;
    }
    d = 0;
    for (const char* p = result; *p != '\0'; ++p) {
        if (IsDigit(*p) && *p != '0') d = 1;
    }
    return true;
}

enum class Operator { Invalid, Eq, Ne, Gt, Ge, Lt, Le };

Operator OperatorNamed(const char* word) {
    if (EqualsNoCase(word, "EQ")) return Operator::Eq;
    if (EqualsNoCase(word, "NE") || std::strcmp(word, "!=") == 0) return Operator::Ne;
    if (EqualsNoCase(word, "GT")) return Operator::Gt;
    if (EqualsNoCase(word, "GE")) return Operator::Ge;
    if (EqualsNoCase(word, "LT")) return Operator::Lt;
    if (EqualsNoCase(word, "LE")) return Operator::Le;
    return Operator::Invalid;
}

bool Holds(Operator op, int d) {
    switch (op) {
    case Operator::Eq: return d == 0;
    case Operator::Ne: return d != 0;
    case Operator::Gt: return d > 0;
    case Operator::Ge: return d >= 0;
    case Operator::Lt: return d < 0;
    case Operator::Le: return d <= 0;
    case Operator::Invalid: break;
    }
    return false;
}

// The comparison whose left word is `left`; the word after it (index n - 1) is read only
// when the comparison needs it, so a word that turns out to be the command is not expanded
// here. Moves n over the words it uses. Returns 1, 0 or -1.
int Comparison(char* text, int& n, Word& left, bool haveRight, bool rightBeginsWithEquals) {
    bool unclosed = false;
    char* eq = const_cast<char*>(FirstEqualsOutsideQuotes(left.text, unclosed));
    if (unclosed) return -1;

    Word right;
    Word rightOperand;
    bool haveRightOperand = false;
    const char* opText = nullptr;
    bool opInLeft = false;
    if (rightBeginsWithEquals || eq == nullptr) {
        if (!haveRight || !ReadWord(text, n - 1, right) || right.text[0] == '\0') return -1;
        const size_t leftLength = std::strlen(left.text);
        if (left.text[0] == '"' && !rightBeginsWithEquals && leftLength >= 2 && left.text[leftLength - 1] == '"' &&
            std::strstr(left.text, "==") != nullptr) {
            // The whole comparison sits inside one pair of quotes: "a==b".
            left.text[leftLength - 1] = '\0';
            std::memmove(left.text, left.text + 1, leftLength - 1);
            char* pair = std::strstr(left.text, "==");
            if (pair == nullptr) return -1;
            *pair = '\0';
            CopyText(rightOperand.text, pair + 2);
            haveRightOperand = true;
            n -= 1;
            opText = "==";
        } else {
            opText = right.text;
        }
    } else {
        opText = eq;
        opInLeft = true;
    }

    Operator op = Operator::Invalid;
    if (opText[0] == '=') {
        const char* after = opText;
        while (*after == '=') ++after;
        if (!haveRightOperand && *after != '\0') {
            CopyText(rightOperand.text, after);
            haveRightOperand = true;
        }
        if (opInLeft) {
            *eq = '\0'; // the equals signs end the left operand
            n -= 1;     // the word taken as the right one is given back
        }
        op = Operator::Eq;
    } else if (EqualsNoCase(left.text, "errorlevel") && (IsDigit(opText[0]) || opText[0] == '+' || opText[0] == '-')) {
        CopyText(rightOperand.text, opText);
        haveRightOperand = true;
        op = Operator::Ge; // the old form: IF ERRORLEVEL n
    } else {
        op = OperatorNamed(opText);
    }
    if (op == Operator::Invalid) return -1;

    if (!haveRightOperand) {
        if (!ReadWord(text, n, rightOperand)) return -1;
        n += 1;
    }
    return Holds(op, CompareOperands(left.text, rightOperand.text)) ? 1 : 0;
}

bool Exists(const char* name) {
    if (*name == '\0') return false;
    std::array<char, MaxPath> full{};
    CopyText(full, name);
    if (MakeFullPath(full, true) == nullptr) return false;
    FileEntry entry;
    std::array<char, MaxPath> spec = full;
    constexpr uint32_t flags = uint32_t{FindQuiet | FindSingle | FindNoPath} | AttrHidden | AttrSystem | AttrDirectory;
    if (FindFile(FindFirst, spec.data(), flags, entry) != 0) {
        return true;
    }
    // Drive roots and shares are found by no search, yet they exist.
    return IsDirectorySpec(full.data()) != 0;
}

bool IsDirectory(const char* name) { return *name != '\0' && IsDirectorySpec(name) != 0; }

bool IsInternal(const char* name) { return *name != '\0' && FindCommand(name, false) >= 0; }

bool IsAlias(const char* name) { return *name != '\0' && GetAlias(name) != nullptr; }

const char* const NameTests[] = {"exist", "isinternal", "isalias", "isdir", "direxist", "islabel", "iswindow"};

bool IsNameTest(const char* word) {
    for (const char* name : NameTests) {
        if (EqualsNoCase(word, name)) return true;
    }
    return false;
}

// The result of the name test `word` (one of NameTests) for `name`.
int NameTest(const char* word, const char* name) {
    if (EqualsNoCase(word, "exist")) return Exists(name) ? 1 : 0;
    if (EqualsNoCase(word, "isinternal")) return IsInternal(name) ? 1 : 0;
    if (EqualsNoCase(word, "isalias")) return IsAlias(name) ? 1 : 0;
    if (EqualsNoCase(word, "isdir") || EqualsNoCase(word, "direxist")) return IsDirectory(name) ? 1 : 0;
    if (EqualsNoCase(word, "islabel")) return LabelExists(name) ? 1 : 0;
    return 0; // iswindow: this shell has no window test, so the answer is no
}

} // namespace

bool IsConditionNumber(const char* text) {
    const NumberChars chars = ConditionNumberChars();
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    bool digit = false;
    for (; *p != '\0'; ++p) {
        if (IsDigit(*p)) {
            digit = true;
        } else if (*p != chars.decimal && (chars.thousands == '\0' || *p != chars.thousands)) {
            return false;
        }
    }
    return digit;
}

int CompareOperands(const char* left, const char* right) {
    if (EqualsNoCase(left, "errorlevel")) return Sign(int64_t{Shell.LastExitCode} - DecimalValue(right));
    int d = 0;
    if (IsConditionNumber(left) && IsConditionNumber(right) && CompareNumbers(left, right, d)) return d;
    return CompareStrings(left, right);
}

int EvalCondition(char* text, int mode) {
    if (text == nullptr) return -1;
    ConditionScanMode scanMode;
    int n = 0;
    int orValue = -1;  // -1: none
    int xorValue = -1;
    int andFalse = -1;
    for (;;) {
        Word left;
        if (!ReadWord(text, n, left)) return -1;
        bool negate = false;
        if (EqualsNoCase(left.text, "not")) {
            negate = true;
            n += 1;
            if (!ReadWord(text, n, left)) return -1;
        }
        n += 1;

        const char* rawRight = RawWord(text, n);
        const bool haveRight = rawRight != nullptr;
        const bool rightBeginsWithEquals = haveRight && rawRight[0] == '=';
        if (!haveRight && mode == ConditionThenCommand) return -1;
        n += 1;

        int r;
        if (IsNameTest(left.text)) {
            Word name;
            name.text[0] = '\0';
            if (haveRight && !ReadWord(text, n - 1, name)) return -1;
            r = NameTest(left.text, name.text);
        } else {
            r = Comparison(text, n, left, haveRight, rightBeginsWithEquals);
        }
        if (r < 0) return -1;

        r ^= negate ? 1 : 0;
        if (orValue == 1) r = 1;
        if (xorValue >= 0) r ^= xorValue;
        if (andFalse == 1) r = 0;

        const char* connective = RawWord(text, n);
        if (connective == nullptr) return mode == ConditionThenCommand ? -1 : r;
        if (EqualsNoCase(connective, ".or.")) {
            orValue = r;
            xorValue = andFalse = -1;
        } else if (EqualsNoCase(connective, ".xor.")) {
            xorValue = r;
            orValue = andFalse = -1;
        } else if (EqualsNoCase(connective, ".and.")) {
            andFalse = r == 0 ? 1 : 0;
            orValue = xorValue = -1;
        } else {
            if (mode == ConditionThenCommand) RestFromWord(text, n == 0 ? INT_MIN : -n);
            return r;
        }
        n += 1;
    }
}
