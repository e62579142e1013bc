#include "shell/vars/evaluator.h"

#include <algorithm>
#include <cstring>

#include "shell/config/config.h"
#include "shell/system/datetime.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"

namespace {

using Digits = std::array<uint8_t, NumberDigits>;

// Parentheses nested deeper than this are refused rather than risk the stack.
constexpr int MaxNesting = 256;
// Up to this exponent `**` multiplies step by step as written; a larger one squares (the
// step-by-step loop would run for hours on a base just above or below 1).
constexpr uint64_t SequentialPowerLimit = 4096;

int FirstNonZero(const Digits& d) {
    int i = 0;
    while (i < NumberDigits && d[i] == 0) ++i;
    return i;
}

int CompareMagnitude(const Digits& a, const Digits& b) {
    for (int i = 0; i < NumberDigits; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// out = a + b; returns the carry out of the highest digit.
bool AddMagnitude(const Digits& a, const Digits& b, Digits& out) {
    int carry = 0;
    for (int i = NumberDigits - 1; i >= 0; --i) {
        int s = a[i] + b[i] + carry;
        carry = s >= 10;
        out[i] = static_cast<uint8_t>(carry ? s - 10 : s);
    }
    return carry != 0;
}

// out = a - b for a >= b.
void SubtractMagnitude(const Digits& a, const Digits& b, Digits& out) {
    int borrow = 0;
    for (int i = NumberDigits - 1; i >= 0; --i) {
        int s = a[i] - b[i] - borrow;
        borrow = s < 0;
        out[i] = static_cast<uint8_t>(borrow ? s + 10 : s);
    }
}

// Adds one unit of the last digit; returns the carry out of the highest digit.
bool IncrementMagnitude(uint8_t* d, int count) {
    for (int i = count - 1; i >= 0; --i) {
        if (d[i] < 9) {
            ++d[i];
            return false;
        }
        d[i] = 0;
    }
    return true;
}

DecimalNumber Signed(char sign, const Digits& d) {
    DecimalNumber n;
    n.digits = d;
    n.sign = FirstNonZero(d) == NumberDigits ? '+' : sign;
    return n;
}

// Long division of the digit string num[0..count) by den (non-zero): quot gets `count`
// digits, rem the remainder as a 24-digit string. The working remainder only spans the
// divisor's significant digits plus one, so small numbers divide quickly.
void LongDivide(const uint8_t* num, int count, const Digits& den, uint8_t* quot, Digits* rem) {
    const int lead = FirstNonZero(den);
    const int len = NumberDigits - lead; // significant digits of the divisor
    const uint8_t* dd = den.data() + lead;
    uint8_t r[NumberDigits + 1] = {};    // r[0..len]: the running remainder, < 10 × divisor
    int i = 0;
    for (; i < count && num[i] == 0; ++i) quot[i] = 0;
    for (; i < count; ++i) {
        std::memmove(r, r + 1, static_cast<size_t>(len));
        r[len] = num[i];
        uint8_t q = 0;
        for (;;) {
            // r >= divisor? r has len + 1 digits, the divisor len.
            bool ge = r[0] != 0;
            if (!ge) {
                int c = 0;
                for (int k = 0; k < len && c == 0; ++k) c = r[k + 1] - dd[k];
                ge = c >= 0;
            }
            if (!ge) break;
            int borrow = 0;
            for (int k = len - 1; k >= 0; --k) {
                int s = r[k + 1] - dd[k] - borrow;
                borrow = s < 0;
                r[k + 1] = static_cast<uint8_t>(borrow ? s + 10 : s);
            }
            r[0] = static_cast<uint8_t>(r[0] - borrow);
            ++q;
        }
        quot[i] = q;
    }
    if (rem) {
        rem->fill(0);
        std::memcpy(rem->data() + lead, r + 1, static_cast<size_t>(len));
    }
}

// The integer part as a 24-digit integer string (the fraction positions become the low
// eight digits' place: digits 0..15 move to 8..23).
Digits IntegerPartAsInteger(const Digits& d) {
    Digits out{};
    std::memcpy(out.data() + FractionDigits, d.data(), IntegerDigits);
    return out;
}

Digits IntegerFromInteger(const Digits& integer) {
    Digits out{};
    std::memcpy(out.data(), integer.data() + FractionDigits, IntegerDigits);
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Recursive descent over the grammar; every level returns false once an error is set, so
// an error ends the whole evaluation at once.
struct ExpressionParser {
    std::string_view text;
    NumberChars chars;
    size_t pos = 0;
    int depth = 0;
    uint32_t error = 0;

    bool Fail(uint32_t code) {
        if (error == 0) error = code;
        return false;
    }
    char Peek() {
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        return pos < text.size() ? text[pos] : '\0';
    }
    bool AtEnd() {
        Peek();
        return pos >= text.size();
    }

    bool Expression(DecimalNumber& value) {
        if (!Term(value)) return false;
        for (;;) {
            char op = Peek();
            if (op != '+' && op != '-') return true;
            ++pos;
            DecimalNumber right;
            if (!Term(right)) return false;
            uint32_t e = op == '+' ? DecimalAdd(value, right, value) : DecimalSubtract(value, right, value);
            if (e) return Fail(e);
        }
    }

    bool Term(DecimalNumber& value) {
        if (!Unary(value)) return false;
        for (;;) {
            char op = Peek();
            bool power = false;
            if (op == '*') {
                power = pos + 1 < text.size() && text[pos + 1] == '*';
            } else if (op != '/' && op != '\\' && op != '%') {
                return true;
            }
            pos += power ? 2 : 1;
            DecimalNumber right;
            if (!Unary(right)) return false;
            uint32_t e = 0;
            if (power) {
                e = DecimalPower(value, right, value);
            } else if (op == '*') {
                e = DecimalMultiply(value, right, value);
            } else if (op == '/') {
                e = DecimalDivide(value, right, value);
            } else if (op == '\\') {
                e = DecimalIntegerDivide(value, right, value);
            } else {
                e = DecimalRemainder(value, right, value);
            }
            if (e) return Fail(e);
        }
    }

    bool Unary(DecimalNumber& value) {
        char c = Peek();
        if (c == '+' || c == '-') {
            ++pos;
            if (!Primary(value)) return false;
            // A unary plus leaves the value as it is; a minus changes its sign.
            if (c == '-' && !DecimalIsZero(value)) value.sign = value.sign == '-' ? '+' : '-';
            return true;
        }
        return Primary(value);
    }

    bool Primary(DecimalNumber& value) {
        char c = Peek();
        if (c == '(') {
            if (++depth > MaxNesting) return Fail(ErrStackOverflow);
            ++pos;
            if (!Expression(value)) return false;
            if (Peek() != ')') return Fail(ErrUnbalancedParens);
            ++pos;
            --depth;
            return true;
        }
        if (IsDigit(c) || (c != '\0' && c == chars.decimal)) {
            size_t used = 0;
            uint32_t e = DecimalRead(text.substr(pos), chars, value, used);
            if (e) return Fail(e);
            pos += used;
            return true;
        }
        return Fail(ErrSyntax);
    }
};

} // namespace

void ParsePrecision(const char* text, uint32_t& minimum, uint32_t& maximum) {
    if (text == nullptr) return;
    uint32_t x = 0;
    uint32_t y = 0;
    if (IsDigit(text[0])) {
        int n = ScanFormatted(text, "%u.%u", &x, &y);
        minimum = std::min(x, MaxDecimals);
        if (n >= 2) maximum = std::min(y, MaxDecimals);
    } else if (text[0] == '.') {
        if (ScanFormatted(text, ".%u", &y) >= 1) maximum = std::min(y, MaxDecimals);
    }
}

bool DecimalIsZero(const DecimalNumber& n) { return FirstNonZero(n.digits) == NumberDigits; }

DecimalNumber DecimalFromInt(int64_t value) {
    DecimalNumber n;
    uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    for (int i = IntegerDigits - 1; i >= 0 && v != 0; --i) {
        n.digits[i] = static_cast<uint8_t>(v % 10);
        v /= 10;
    }
    return Signed(value < 0 ? '-' : '+', n.digits);
}

uint32_t DecimalRead(std::string_view text, NumberChars chars, DecimalNumber& out, size_t& used) {
    uint8_t integer[NumberTokenLimit];
    int integerCount = 0;
    Digits d{};
    int fractionCount = 0;
    bool point = false;
    bool anyDigit = false;
    size_t i = 0;
    for (; i < text.size() && i < NumberTokenLimit; ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            anyDigit = true;
            if (point) {
                if (fractionCount < FractionDigits) d[IntegerDigits + fractionCount++] = static_cast<uint8_t>(c - '0');
            } else if (integerCount > 0 || c != '0') {
                // Leading zeros take no position.
                if (integerCount == IntegerDigits) return ErrOverflow;
                integer[integerCount++] = static_cast<uint8_t>(c - '0');
            }
        } else if (c == chars.decimal) {
            if (point) return ErrSyntax;
            point = true;
        } else if (c != chars.thousands || c == '\0') {
            break;
        }
    }
    if (!anyDigit) return ErrSyntax;
    // The integer digits fill the integer positions from the right.
    std::memcpy(d.data() + IntegerDigits - integerCount, integer, static_cast<size_t>(integerCount));
    out = Signed('+', d);
    used = i;
    return 0;
}

uint32_t DecimalAdd(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber& out) {
    Digits r;
    if (a.sign == b.sign) {
        if (AddMagnitude(a.digits, b.digits, r)) return ErrOverflow;
        out = Signed(a.sign, r);
    } else if (CompareMagnitude(a.digits, b.digits) >= 0) {
        SubtractMagnitude(a.digits, b.digits, r);
        out = Signed(a.sign, r);
    } else {
        SubtractMagnitude(b.digits, a.digits, r);
        out = Signed(b.sign, r);
    }
    return 0;
}

uint32_t DecimalSubtract(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber& out) {
    DecimalNumber negated = b;
    if (!DecimalIsZero(b)) negated.sign = b.sign == '-' ? '+' : '-';
    return DecimalAdd(a, negated, out);
}

uint32_t DecimalMultiply(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber& out) {
    // p[k] has the weight 10^(31-k): digit i of a times digit j of b lands at i + j + 1.
    uint32_t p[2 * NumberDigits] = {};
    const int ia = FirstNonZero(a.digits);
    const int jb = FirstNonZero(b.digits);
    for (int i = ia; i < NumberDigits; ++i) {
        const uint32_t x = a.digits[i];
        if (x == 0) continue;
        for (int j = jb; j < NumberDigits; ++j) p[i + j + 1] += x * b.digits[j];
    }
    for (int k = 2 * NumberDigits - 1; k > 0; --k) {
        p[k - 1] += p[k] / 10;
        p[k] %= 10;
    }
    // Keep the weights 10^15 .. 10^-8 (k = 16..39); k = 40 is the 9th fraction digit.
    for (int k = 0; k < IntegerDigits; ++k) {
        if (p[k] != 0) return ErrOverflow;
    }
    Digits r;
    for (int t = 0; t < NumberDigits; ++t) r[t] = static_cast<uint8_t>(p[IntegerDigits + t]);
    if (p[IntegerDigits + NumberDigits] >= 5 && IncrementMagnitude(r.data(), NumberDigits)) return ErrOverflow;
    out = Signed(a.sign != b.sign ? '-' : '+', r);
    return 0;
}

uint32_t DecimalDivide(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber& out) {
    if (DecimalIsZero(b)) return ErrOverflow;
    // q9 = floor(a / b × 10^9) from the dividend's digits followed by nine zeros; its first
    // eight digits must be zero, the next 24 are the result and the last one rounds it.
    constexpr int Count = NumberDigits + 9;
    uint8_t num[Count] = {};
    std::memcpy(num, a.digits.data(), NumberDigits);
    uint8_t q[Count];
    LongDivide(num, Count, b.digits, q, nullptr);
    for (int k = 0; k < 8; ++k) {
        if (q[k] != 0) return ErrOverflow;
    }
    Digits r;
    std::memcpy(r.data(), q + 8, NumberDigits);
    if (q[Count - 1] >= 5 && IncrementMagnitude(r.data(), NumberDigits)) return ErrOverflow;
    out = Signed(a.sign != b.sign ? '-' : '+', r);
    return 0;
}

uint32_t DecimalIntegerDivide(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber& out) {
    if (DecimalIsZero(b)) return ErrOverflow;
    // Both values carry the same scale, so the integer quotient of the digit strings is
    // the truncated quotient itself.
    uint8_t q[NumberDigits];
    LongDivide(a.digits.data(), NumberDigits, b.digits, q, nullptr);
    for (int k = 0; k < FractionDigits; ++k) {
        if (q[k] != 0) return ErrOverflow;
    }
    Digits integer{};
    std::memcpy(integer.data(), q, NumberDigits);
    out = Signed(a.sign != b.sign ? '-' : '+', IntegerFromInteger(integer));
    return 0;
}

uint32_t DecimalRemainder(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber& out) {
    const Digits ai = IntegerPartAsInteger(a.digits);
    const Digits bi = IntegerPartAsInteger(b.digits);
    if (FirstNonZero(bi) == NumberDigits) return ErrOverflow;
    uint8_t q[NumberDigits];
    Digits rem;
    LongDivide(ai.data(), NumberDigits, bi, q, &rem);
    if (FirstNonZero(rem) == NumberDigits) {
        out = DecimalNumber{};
        return 0;
    }
    // The remainder has the dividend's sign; against a divisor of the other sign the
    // divisor is added, which leaves |divisor| - |remainder| with the divisor's sign.
    if (a.sign != b.sign) {
        Digits diff;
        SubtractMagnitude(bi, rem, diff);
        out = Signed(b.sign, IntegerFromInteger(diff));
    } else {
        out = Signed(a.sign, IntegerFromInteger(rem));
    }
    return 0;
}

uint32_t DecimalPower(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber& out) {
    uint64_t exponent = 0;
    for (int i = 0; i < IntegerDigits; ++i) exponent = exponent * 10 + b.digits[i];
    if (b.sign == '-' && exponent != 0) return ErrSyntax;
    if (exponent == 0) {
        out = DecimalFromInt(1);
        return 0;
    }
    const DecimalNumber base = a;
    if (exponent <= SequentialPowerLimit) {
        DecimalNumber r = base;
        for (uint64_t k = 1; k < exponent; ++k) {
            DecimalNumber next;
            if (uint32_t e = DecimalMultiply(r, base, next)) return e;
            if (next.digits == r.digits) {
                // A fixed point: every later product has the same digits; only the sign
                // still alternates with a negative base.
                const bool negative = base.sign == '-' && (exponent & 1) != 0;
                r = Signed(negative ? '-' : '+', next.digits);
                break;
            }
            r = next;
        }
        out = r;
        return 0;
    }
    DecimalNumber result = DecimalFromInt(1);
    DecimalNumber square = base;
    for (uint64_t e = exponent; e != 0;) {
        if (e & 1) {
            if (uint32_t err = DecimalMultiply(result, square, result)) return err;
        }
        e >>= 1;
        if (e != 0) {
            if (uint32_t err = DecimalMultiply(square, square, square)) return err;
        }
    }
    out = result;
    return 0;
}

size_t DecimalToText(const DecimalNumber& n, EvalPrecision precision, char decimalSeparator, std::span<char> out) {
    if (out.empty()) return 0;
    const int maxDecimals = static_cast<int>(std::min(precision.maximum, MaxDecimals));
    const int minDecimals = static_cast<int>(std::min(precision.minimum, MaxDecimals));
    // d[0] takes a carry out of the highest integer digit; d[1..16] integer, d[17..24] fraction.
    uint8_t d[NumberDigits + 1];
    d[0] = 0;
    std::memcpy(d + 1, n.digits.data(), NumberDigits);
    constexpr int FirstFraction = 1 + IntegerDigits;
    const int firstDropped = FirstFraction + maxDecimals;
    if (firstDropped <= NumberDigits) {
        // Up when the dropped part is more than half a unit; exactly half stays down.
        bool up = d[firstDropped] > 5;
        if (d[firstDropped] == 5) {
            for (int k = firstDropped + 1; k <= NumberDigits && !up; ++k) up = d[k] != 0;
        }
        if (up) IncrementMagnitude(d, firstDropped);
    }
    int shown = maxDecimals;
    while (shown > minDecimals && d[FirstFraction + shown - 1] == 0) --shown;
    int first = 0;
    while (first < FirstFraction - 1 && d[first] == 0) ++first;

    char text[EvalResultSize];
    size_t len = 0;
    text[len++] = '-';
    for (int k = first; k < FirstFraction; ++k) text[len++] = static_cast<char>('0' + d[k]);
    if (shown > 0) {
        text[len++] = decimalSeparator;
        for (int k = 0; k < shown; ++k) text[len++] = static_cast<char>('0' + d[FirstFraction + k]);
    }
    const bool justZero = len == 2 && text[1] == '0';
    const char* start = (n.sign == '-' && !justZero) ? text : text + 1;
    size_t count = static_cast<size_t>(text + len - start);
    count = std::min(count, out.size() - 1);
    std::memcpy(out.data(), start, count);
    out[count] = '\0';
    return count;
}

uint32_t EvaluateExpression(std::string_view text, std::span<char> out, EvalPrecision defaults, NumberChars chars,
                            int32_t addend) {
    if (out.empty()) return ErrOverflow;
    out[0] = '\0';
    EvalPrecision precision{std::min(defaults.minimum, MaxDecimals), std::min(defaults.maximum, MaxDecimals)};
    std::string_view expression = text;
    const size_t equals = text.find('=');
    if (equals != std::string_view::npos) {
        expression = text.substr(0, equals);
        char suffix[32];
        std::string_view rest = text.substr(equals + 1);
        size_t n = std::min(rest.size(), sizeof suffix - 1);
        std::memcpy(suffix, rest.data(), n);
        suffix[n] = '\0';
        ParsePrecision(suffix, precision.minimum, precision.maximum);
    }
    ExpressionParser parser{expression, chars};
    if (parser.AtEnd()) return equals != std::string_view::npos ? 0u : static_cast<uint32_t>(ErrNoExpression);
    DecimalNumber value;
    if (!parser.Expression(value)) return parser.error;
    if (!parser.AtEnd()) return ErrSyntax;
    if (addend != 0) {
        if (uint32_t e = DecimalAdd(value, DecimalFromInt(addend), value)) return e;
    }
    DecimalToText(value, precision, chars.decimal, out);
    return 0;
}

namespace {

NumberChars CountryNumberChars() {
    const LocaleSettings& locale = CurrentLocale();
    return NumberChars{locale.decimalSeparator, locale.thousandsSeparator};
}

// The error's argument is the text as the caller gave it (cut to a line's worth).
int ReportEvalError(uint32_t code, std::string_view text) {
    char arg[1024];
    size_t n = std::min(text.size(), sizeof arg - 1);
    std::memcpy(arg, text.data(), n);
    arg[n] = '\0';
    return ReportError(code, arg);
}

} // namespace

int Evaluate(std::string_view text, std::span<char> out) {
    const EvalPrecision defaults{Config.EvalMin, Config.EvalMax};
    uint32_t e = EvaluateExpression(text, out, defaults, CountryNumberChars());
    return e ? ReportEvalError(e, text) : 0;
}

int Evaluate(char* text, size_t capacity) {
    if (text == nullptr || capacity == 0) return 0;
    char result[EvalResultSize];
    const std::string_view expression(text, strnlen(text, capacity));
    const EvalPrecision defaults{Config.EvalMin, Config.EvalMax};
    uint32_t e = EvaluateExpression(expression, result, defaults, CountryNumberChars());
    if (e) return ReportEvalError(e, expression);
    size_t n = std::min(std::strlen(result), capacity - 1);
    std::memcpy(text, result, n);
    text[n] = '\0';
    return 0;
}

int EvaluateOffset(std::string_view text, int32_t delta, std::span<char> out) {
    uint32_t e = EvaluateExpression(text, out, EvalPrecision{0, MaxDecimals}, CountryNumberChars(), delta);
    return e ? ReportEvalError(e, text) : 0;
}
