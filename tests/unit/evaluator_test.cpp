// The decimal evaluator: every operator with its rounding and overflow rule, precedence and
// associativity, the precision suffix and the result text, the errors as codes and as
// reported messages, and 10,000 generated expressions checked against a reference computed
// here with exact rational arithmetic on big integers of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include "shell/config/config.h"
#include "shell/system/datetime.h"
#include "shell/text/messages.h"
#include "shell/vars/evaluator.h"
#include "std_capture.h"

namespace {

// Tests the evaluator from three sides. Tables of expressions go through Eval, which calls
// EvaluateExpression with explicit precision and separators. The EvaluateInShell fixture calls the
// entry points that take these from the shared Config and Clock.locale, so it sets both up before
// each test. Last, Generator builds random trees and writes them as text; Reference computes each
// tree with Big and Value, ReferenceText formats the result, and the evaluator must return the
// same error or text. A change to a rounding, limit or error rule must therefore be made in both
// the tables and the reference.
constexpr NumberChars Point{'.', ','};
constexpr NumberChars Comma{',', '.'};

// The text is left empty when error is not 0, so a failed evaluation compares equal to an expected
// empty string.
struct Outcome {
    uint32_t error;
    std::string text;
};

Outcome Eval(const std::string& expr, EvalPrecision p = {0, 8}, NumberChars chars = Point, int32_t addend = 0) {
    char out[EvalResultSize];
    // The buffer starts full of 'x' with no terminator, so a result that is not written or not
    // terminated shows up in the comparison.
    std::memset(out, 'x', sizeof out);
    uint32_t e = EvaluateExpression(expr, out, p, chars, addend);
    // On an error the buffer is not read, since it may still hold nothing but the filling.
    return {e, e ? std::string() : std::string(out)};
}

struct ValueCase {
    const char* expr;
    const char* expected;
};

void ExpectValues(std::initializer_list<ValueCase> cases, EvalPrecision p = {0, 8}, NumberChars chars = Point) {
    for (const auto& c : cases) {
        Outcome o = Eval(c.expr, p, chars);
        EXPECT_EQ(o.error, 0u) << c.expr;
        EXPECT_EQ(o.text, c.expected) << c.expr;
    }
}

// Products and quotients are rounded to 8 decimals, with half going away from zero: 2/3 gives
// 0.66666667 and -2/3 gives -0.66666667. Sums need no rounding, as both operands have at most 8
// decimals.
TEST(Evaluator, Operators) {
    ExpectValues({
        {"1+2", "3"},
        {"1-2", "-1"},
        {"0.1+0.2", "0.3"},
        {"-1.5+1.5", "0"},
        {"5-7.25", "-2.25"},
        {"9999999999999998+1", "9999999999999999"},
        {"1.5*1.5", "2.25"},
        {"-4*2.5", "-10"},
        {"-4*-2.5", "10"},
        {"0*-1", "0"},
        {"0.00000001*0.5", "0.00000001"},   // the 9th digit 5 rounds up
        {"0.00000001*0.49", "0"},           // below half
        {"-0.00000001*0.5", "-0.00000001"}, // rounding works on the magnitude
        {"0.12345678*0.12345678", "0.01524158"},
        {"99999999*99999999", "9999999800000001"},
        {"1/3", "0.33333333"},
        {"2/3", "0.66666667"},
        {"-2/3", "-0.66666667"},
        {"2/-3", "-0.66666667"},
        {"1/8", "0.125"},
        {"1/0.00000003", "33333333.33333333"},
    });
}

// The remainder takes the sign of the divisor. For -7%3 the magnitudes leave 1, the signs differ,
// and 3 - 1 gives 2; for -7%-3 the signs agree and the result is -1. "\" truncates the exact
// quotient: 8.99999999\3 is 2, although "/" would round the same quotient to 3. The two large
// powers of 0.5 differ because multiplying and rounding one factor at a time would stay at
// 0.00000001 for good, so the 0 for 100000 must come from another way of working.
TEST(Evaluator, IntegerDivisionRemainderAndPower) {
    ExpectValues({
        {"7\\2", "3"},
        {"-7\\2", "-3"},
        {"-10\\-3", "3"},
        {"7.9\\2", "3"},
        {"0.5\\2", "0"},
        {"8.99999999\\3", "2"},   // the true quotient truncated, not the rounded one
        {"999999999\\1000000000", "0"},
        {"-7%3", "2"},
        {"7%-3", "-2"},
        {"-7%-3", "-1"},
        {"7%3", "1"},
        {"7.9%3.9", "1"},         // the fractions go first: 7 % 3
        {"-6%3", "0"},            // no remainder: nothing to add
        {"6%-3", "0"},
        {"2**10", "1024"},
        {"2**0", "1"},
        {"0**0", "1"},
        {"0**5", "0"},
        {"(-2)**3", "-8"},
        {"(-2)**2", "4"},
        {"2**2.9", "4"},          // the exponent's integer part
        {"2**-0.5", "1"},         // integer part 0
        {"1.5**2", "2.25"},
        {"0.5**3", "0.125"},
        {"1.1**3", "1.331"},
        {"0.33333333**2", "0.11111111"},
        {"1**99999999", "1"},
        {"(-1)**99999", "-1"},
        {"(-1)**100000", "1"},
        {"0.5**4096", "0.00000001"},        // 0.00000001 * 0.5 rounds back up: a fixed point
        {"0.5**100000", "0"},
        {"0.99999999**9999999999999999", "0"},
        {"10**15", "1000000000000000"},
    });
    EXPECT_EQ(Eval("2**100000").error, ErrOverflow);
    EXPECT_EQ(Eval("1.00000001**9999999999999999").error, ErrOverflow);
    // 10**16 has 17 integer digits, one more than a value may have; 10**15 in the table above is
    // the largest power of ten that fits.
    EXPECT_EQ(Eval("10**16").error, ErrOverflow);
}

// There are two levels: plus and minus below, the other operators together above, and equal levels
// run from left to right. So 2**3**2 is 8**2 = 64, where the usual right-to-left reading would
// give 512. A sign belongs to the number or parenthesis right after it.
TEST(Evaluator, PrecedenceAndAssociativity) {
    ExpectValues({
        {"2+3*4", "14"},
        {"2*3+4", "10"},
        {"2+3*4-1", "13"},
        {"(2+3)*4", "20"},
        {"10-4-3", "3"},
        {"64/4/2", "8"},
        {"100/10*10", "100"},
        {"2**3**2", "64"},  // left to right
        {"2*3**2", "36"},   // power binds like multiplication
        {"2**3*2", "16"},
        {"17%5*2", "4"},
        {"2*17%5", "4"},
        {"20\\3\\2", "3"},
        {"-3*-3", "9"},
        {"2--3", "5"},
        {"2+-3", "-1"},
        {"-(2+3)", "-5"},
        {"-(-3)", "3"},
        {"+(-3)", "-3"},    // a unary plus changes nothing
        {"+3", "3"},
        {" 1 +\t2 ", "3"},
        {"((((7))))", "7"},
        {"(1+(2*(3+(4*(5+6)))))", "95"},
    });
}

// Leading zeros don't count towards the 16 integer digits, so a longer run of zeros before a 1 is
// still accepted.
TEST(Evaluator, NumbersAndSeparators) {
    ExpectValues({
        {"1,000+1", "1001"},
        {"1,2,3", "123"},            // thousands separators are ignored wherever they are
        {"0000000000000000000001", "1"},
        {".5", "0.5"},
        {"5.", "5"},
        {"1.234567891", "1.23456789"}, // fraction digits past the 8th are dropped
        {"9999999999999999.99999999", "9999999999999999.99999999"},
        {"-0", "0"},
    });
    ExpectValues({{"1,5+1", "2,5"}, {"1.000,25*2", "2000,5"}, {"1/4", "0,25"}}, {0, 8}, Comma);
    // With a blank as the thousands separator, blanks inside a number are ignored, and blanks
    // around an operator still do no harm.
    ExpectValues({{"1 000,5*2", "2001"}, {"2 * 3", "6"}}, {0, 8}, NumberChars{',', ' '});
    ExpectValues({{"1,5", "15"}}, {0, 8}, NumberChars{'.', ','});
    ExpectValues({{"1,5", "1,5"}}, {0, 8}, NumberChars{',', ','}); // the decimal separator wins
}

// The text after "=" gives the minimum and maximum number of decimals. Rounding here differs from
// the operators: exactly half goes down, so 0.125 shows as 0.12. The 16-digit limit applies to the
// value and not to the text, which may grow to 10000000000000000 by rounding. "=2" gives an empty
// result without an error, while an empty expression with no suffix is an error.
TEST(Evaluator, PrecisionSuffixAndResultText) {
    ExpectValues({
        {"1/3=.2", "0.33"},
        {"2/3=.2", "0.67"},
        {"10/4=0.8", "2.5"},
        {"10/4=2.8", "2.50"},
        {"0.125=.2", "0.12"},   // exactly half: stays down
        {"0.1256=.2", "0.13"},
        {"0.1251=.2", "0.13"},  // more than half rounds up, however little more
        {"0.12500001=.2", "0.13"},
        {"0.995=.2", "0.99"},
        {"0.9951=.2", "1"},     // trailing zeros go down to the minimum
        {"0.9951=2.2", "1.00"},
        {"-0.9951=2.2", "-1.00"},
        {"0.5=.0", "0"},
        {"1.5=.0", "1"},
        {"2.51=.0", "3"},
        {"9999999999999999.99999999=.0", "10000000000000000"},
        {"9999999999999999.5=.0", "9999999999999999"},
        {"-0.004=.2", "0"},
        {"-0.004=2.2", "-0.00"},
        {"1.5=3", "1.500"},
        {"1=9.9", "1.00000000"}, // values above 8 become 8
        {"1/3=5.2", "0.33"},     // a minimum above the maximum shows the maximum
        {"1.25=.x", "1.25"},     // an unreadable suffix changes nothing
        {"1.25= .1", "1.25"},
        {"1.25=", "1.25"},
        {"1.25=1", "1.25"},
        {"=2", ""},
        {"   =.3", ""},
        {"2=3=4", "2.000"},      // the first "=" splits
    });
    // A part the suffix leaves out comes from the defaults. "1=.1" keeps the minimum 2 but lowers
    // the maximum to 1, and the maximum wins: 1.0.
    ExpectValues({{"1/3", "0.3333"}, {"1", "1.00"}, {"1.5", "1.50"}, {"1.23456", "1.2346"}, {"1=.1", "1.0"}},
                 {2, 4});
    ExpectValues({{"1/3", "0"}, {"2/3", "1"}, {"1/3=.3", "0.333"}}, {0, 0});
}

TEST(Evaluator, ParsePrecision) {
    struct Case {
        const char* text;
        uint32_t minimum, maximum;
    } cases[] = {
        {"2.4", 2, 4}, {"3", 3, 7}, {".5", 1, 5}, {".9", 1, 8}, {"9.9", 8, 8}, {"2.", 2, 7},
        {"0.0", 0, 0}, {"x", 1, 7}, {"", 1, 7}, {" 2", 1, 7}, {"-2", 1, 7}, {"12.34", 8, 8},
    };
    for (const auto& c : cases) {
        // The call changes only what it can read, so the starting values 1 and 7 show which side
        // was left alone: ".5" gives 1 and 5, "2." gives 2 and 7. Numbers above 8 are lowered to
        // 8.
        uint32_t minimum = 1, maximum = 7;
        ParsePrecision(c.text, minimum, maximum);
        EXPECT_EQ(minimum, c.minimum) << c.text;
        EXPECT_EQ(maximum, c.maximum) << c.text;
    }
}

// Overflow also covers division by zero. An open parenthesis that isn't closed where its
// expression ends is unbalanced, while a stray closing one is a syntax error. The suffix is split
// off before evaluation, so "(1+2=3" fails on "(1+2".
TEST(Evaluator, Errors) {
    struct Case {
        const char* expr;
        uint32_t error;
    } cases[] = {
        {"", ErrNoExpression},
        {" \t ", ErrNoExpression},
        {"1/0", ErrOverflow},
        {"1/0.000000001", ErrOverflow}, // the divisor's digits past the 8th are gone: zero
        {"5\\0", ErrOverflow},
        {"5%0.5", ErrOverflow},         // the divisor's integer part is zero
        {"12345678901234567", ErrOverflow},
        {"9999999999999999+1", ErrOverflow},
        {"-9999999999999999-1", ErrOverflow},
        {"99999999*999999999", ErrOverflow},
        {"9999999999999999.99999999*1.00000001", ErrOverflow},
        {"9999999999999999/0.5", ErrOverflow},
        {"9999999999999999.99999999/1", 0},
        {"(1+2", ErrUnbalancedParens},
        {"((1)", ErrUnbalancedParens},
        {"(1+2 3)", ErrUnbalancedParens},
        {"1+2)", ErrSyntax},
        {"1+", ErrSyntax},
        {"-", ErrSyntax},
        {"*2", ErrSyntax},
        {"2* *3", ErrSyntax},
        {"()", ErrSyntax},
        {"abc", ErrSyntax},
        {"1 2", ErrSyntax},
        {"1e5", ErrSyntax},
        {"1..2", ErrSyntax},
        {"1.2.3", ErrSyntax},
        {"2**-1", ErrSyntax},
        {"3**-2.5", ErrSyntax},
        {"--3", ErrSyntax},
        {"1.000000000000000000000001", ErrSyntax}, // the token ends after 25 characters
        {"1/0+(", ErrOverflow},                    // evaluation stops at the first error
        {"(1+2=3", ErrUnbalancedParens},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expr).error, c.error) << c.expr;

    // The nesting limit lies somewhere between these two depths: 300 levels are refused with an
    // error of their own, and 200 still work.
    std::string deep(300, '(');
    deep += "1" + std::string(300, ')');
    EXPECT_EQ(Eval(deep).error, ErrStackOverflow);
    std::string fine(200, '(');
    fine += "1" + std::string(200, ')');
    EXPECT_EQ(Eval(fine).text, "1");
}

// The addend joins the value of the whole expression, and the suffix then shapes the sum: 1/3 plus
// 1 shows as 1.33 with ".2". The sum has to respect the 16-digit limit too, and an addend doesn't
// make up for an empty expression.
TEST(Evaluator, Addend) {
    EXPECT_EQ(Eval("5", {0, 8}, Point, 1).text, "6");
    EXPECT_EQ(Eval("-0.5", {0, 8}, Point, 1).text, "0.5");
    EXPECT_EQ(Eval("0", {0, 8}, Point, -1).text, "-1");
    EXPECT_EQ(Eval("1/3=.2", {0, 8}, Point, 1).text, "1.33");
    EXPECT_EQ(Eval("9999999999999999", {0, 8}, Point, 1).error, ErrOverflow);
    EXPECT_EQ(Eval("", {0, 8}, Point, 1).error, ErrNoExpression);
}

TEST(Evaluator, SmallOutputBufferIsCutNotOverrun) {
    char out[6];
    std::memset(out, 'x', sizeof out);
    // The span covers five of the six bytes: four characters and the terminator. The sixth byte is
    // a guard that must keep its 'x'. The cut simply drops the remaining digits.
    EXPECT_EQ(EvaluateExpression("-1/3", std::span<char>(out, 5), {0, 8}, Point), 0u);
    EXPECT_STREQ(out, "-0.3");
    EXPECT_EQ(out[5], 'x');
}

// ---- The shell's entry points: Config, the country settings and reporting ----

class EvaluateInShell : public ::testing::Test {
protected:
    // Precision 0 to 8 and fresh country settings give each test the same start, whatever ran
    // before it. The old settings are saved first, because Clock is shared with the other tests.
    void SetUp() override {
        LoadDefaults(Config);
        Config.EvalMin = 0;
        Config.EvalMax = 8;
        savedLocale = Clock.locale;
        Clock.locale = LocaleSettings{};
        Clock.locale.loaded = true;
    }
    // Only the country settings are put back. Config keeps the last values, so tests of this
    // fixture rely on SetUp loading the defaults again.
    void TearDown() override { Clock.locale = savedLocale; }
    LocaleSettings savedLocale;
};

TEST_F(EvaluateInShell, UsesConfigPrecisionAndCountrySeparators) {
    char out[EvalResultSize];
    EXPECT_EQ(Evaluate("1/3", out), 0);
    EXPECT_STREQ(out, "0.33333333");
    // Changes to Config, and to the separators further down, take effect with the next call. The
    // suffix ".6" then goes beyond the configured maximum of 4.
    Config.EvalMin = 2;
    Config.EvalMax = 4;
    EXPECT_EQ(Evaluate("1", out), 0);
    EXPECT_STREQ(out, "1.00");
    EXPECT_EQ(Evaluate("1/3=.6", out), 0);
    EXPECT_STREQ(out, "0.333333");
    Config.EvalMin = 0;
    Config.EvalMax = 8;
    Clock.locale.decimalSeparator = ',';
    Clock.locale.thousandsSeparator = '.';
    EXPECT_EQ(Evaluate("1.000,5/2", out), 0);
    EXPECT_STREQ(out, "500,25");
}

// The same buffer is input and output, so its size limits the result: four bytes hold "0.3" and
// the terminator.
TEST_F(EvaluateInShell, InPlaceReplacesTheText) {
    char buf[64] = "2**10+0.5";
    EXPECT_EQ(Evaluate(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "1024.5");
    char small[4] = "1/3";
    EXPECT_EQ(Evaluate(small, sizeof small), 0);
    EXPECT_STREQ(small, "0.3");
}

// "9" is the telling case. With the configured minimum of 3 it would read "9.000", whereas "1.125"
// would look the same either way.
TEST_F(EvaluateInShell, IncDecUseZeroToEightDecimals) {
    Config.EvalMin = 3;
    Config.EvalMax = 3;
    char out[EvalResultSize];
    EXPECT_EQ(EvaluateOffset("1/8", 1, out), 0);
    EXPECT_STREQ(out, "1.125");
    EXPECT_EQ(EvaluateOffset("10", -1, out), 0);
    EXPECT_STREQ(out, "9");
}

TEST_F(EvaluateInShell, ErrorsAreReportedWithTheText) {
    struct Case {
        const char* expr;
        const char* message;
    } cases[] = {
        {"1/0", "Kivo/NT: Overflow \"1/0\"\r\n"},
        {"(1+2", "Kivo/NT: Unbalanced parentheses \"(1+2\"\r\n"},
        {"", "Kivo/NT: No expression \"\"\r\n"},
        {"1+x", "Kivo/NT: Syntax error \"1+x\"\r\n"},
        {"12345678901234567=2", "Kivo/NT: Overflow \"12345678901234567=2\"\r\n"},
    };
    for (const auto& c : cases) {
        // Evaluate gets a writable copy, because on success it would overwrite the expression.
        // After an error the copy must be unchanged, and the message quotes it whole, including a
        // "=2" suffix.
        char buf[64];
        std::strcpy(buf, c.expr);
        int result = -1;
        std::string err = CaptureStd(STD_ERROR_HANDLE, [&] { result = Evaluate(buf, sizeof buf); });
        EXPECT_EQ(result, 2) << c.expr;
        EXPECT_EQ(err, c.message);
        EXPECT_STREQ(buf, c.expr) << "the text stays as it was";
    }
    char out[EvalResultSize];
    std::string err = CaptureStd(STD_ERROR_HANDLE, [&] { EXPECT_EQ(EvaluateOffset("9999999999999999", 1, out), 2); });
    EXPECT_EQ(err, "Kivo/NT: Overflow \"9999999999999999\"\r\n");
}

// ---- Reference: exact rational arithmetic on the test's own big integers ----

// Unsigned big integer, base 10^9, least significant limb first, fixed capacity.
struct Big {
    // Nine decimal digits fit a limb, and the product of two limbs plus carries stays below 2^64,
    // so the arithmetic needs no wider type.
    static constexpr uint32_t Base = 1000000000;
    // Enough for 216 decimal digits. The array doesn't grow, so operands must stay well below this
    // size.
    static constexpr int Capacity = 24;
    std::array<uint32_t, Capacity> limb{};
    // Counts the limbs in use, with no zero limb at the top. Zero is size 0. Compare and IsZero
    // depend on this, which is why operations that may leave zeros at the top call Trim.
    int size = 0;

    static Big Of(uint64_t v) {
        Big b;
        while (v) {
            b.limb[b.size++] = static_cast<uint32_t>(v % Base);
            v /= Base;
        }
        return b;
    }
    // Works from the left, ten times the number so far plus the next digit: "12" becomes 1, then 1
    // * 10 + 2. An empty string gives zero, and the characters must be digits.
    static Big FromDigits(const std::string& digits) {
        Big b;
        for (char c : digits) b = Add(MulSmall(b, 10), Of(static_cast<uint64_t>(c - '0')));
        return b;
    }
    // A count of zero or less gives 1.
    static Big Pow10(int k) {
        Big b = Of(1);
        while (k-- > 0) b = MulSmall(b, 10);
        return b;
    }
    bool IsZero() const { return size == 0; }
    void Trim() {
        while (size > 0 && limb[size - 1] == 0) --size;
    }
    static int Compare(const Big& a, const Big& b) {
        // The number with more limbs is the larger one. This holds only because both are trimmed.
        if (a.size != b.size) return a.size < b.size ? -1 : 1;
        for (int i = a.size - 1; i >= 0; --i) {
            if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
        }
        return 0;
    }
    static Big Add(const Big& a, const Big& b) {
        Big r;
        uint64_t carry = 0;
        int n = std::max(a.size, b.size);
        // Runs one step past the longer number when a carry is left: 999999999 + 1 writes limb 0
        // and then a new limb 1.
        for (int i = 0; i < n || carry; ++i) {
            uint64_t s = carry + (i < a.size ? a.limb[i] : 0) + (i < b.size ? b.limb[i] : 0);
            EXPECT_LT(i, Capacity);
            r.limb[i] = static_cast<uint32_t>(s % Base);
            carry = s / Base;
            r.size = i + 1;
        }
        r.Trim();
        return r;
    }
    static Big Sub(const Big& a, const Big& b) { // a >= b
        Big r;
        int64_t borrow = 0;
        for (int i = 0; i < a.size; ++i) {
            // Signed, so that a limb too small shows as a negative number and borrows from the
            // next. For 1000000000 - 1, limb 0 becomes 999999999 and limb 1 drops to 0, which Trim
            // removes. If a were smaller than b, the last borrow would be lost.
            int64_t s = static_cast<int64_t>(a.limb[i]) - borrow - (i < b.size ? b.limb[i] : 0);
            borrow = s < 0;
            r.limb[i] = static_cast<uint32_t>(s < 0 ? s + Base : s);
        }
        r.size = a.size;
        r.Trim();
        return r;
    }
    // The carry is kept in 64 bits, so m may be any 32-bit number. A factor of zero leaves zero
    // limbs, which Trim turns into size 0.
    static Big MulSmall(const Big& a, uint32_t m) {
        Big r;
        uint64_t carry = 0;
        for (int i = 0; i < a.size || carry; ++i) {
            uint64_t s = carry + (i < a.size ? static_cast<uint64_t>(a.limb[i]) * m : 0);
            r.limb[i] = static_cast<uint32_t>(s % Base);
            carry = s / Base;
            r.size = i + 1;
        }
        r.Trim();
        return r;
    }
    static Big Mul(const Big& a, const Big& b) {
        Big r;
        if (a.IsZero() || b.IsZero()) return r;
        // Twice the capacity, so that the partial products have room before the size is checked.
        // Entries are kept below Base after each step, which keeps the next sum within 64 bits.
        std::array<uint64_t, 2 * Capacity> acc{};
        for (int i = 0; i < a.size; ++i) {
            uint64_t carry = 0;
            for (int j = 0; j < b.size || carry; ++j) {
                uint64_t cur = acc[i + j] + carry + (j < b.size ? static_cast<uint64_t>(a.limb[i]) * b.limb[j] : 0);
                acc[i + j] = cur % Base;
                carry = cur / Base;
            }
        }
        r.size = a.size + b.size + 1;
        EXPECT_LE(r.size, Capacity);
        for (int i = 0; i < r.size; ++i) r.limb[i] = static_cast<uint32_t>(acc[i]);
        r.Trim();
        return r;
    }
    // Quotient and remainder; each quotient limb found by bisection.
    static void DivMod(const Big& a, const Big& b, Big& q, Big& r) {
        // Both outputs are cleared before a and b are read, so neither may be the same object as
        // an input. The divisor must not be zero; callers test for that first.
        q = Big();
        r = Big();
        for (int i = a.size - 1; i >= 0; --i) {
            // r = r * Base + limb
            for (int k = r.size; k > 0; --k) r.limb[k] = r.limb[k - 1];
            r.limb[0] = a.limb[i];
            ++r.size;
            // If the remainder was zero and the new limb is zero too, size must return to 0, or
            // Compare would take the remainder for a larger number than it is.
            r.Trim();
            uint32_t lo = 0, hi = Base - 1;
            while (lo < hi) {
                // Finds the largest lo with b * lo <= r. Rounding mid up matters: when hi is lo +
                // 1, rounding down would try lo again and the loop would not end.
                uint32_t mid = lo + (hi - lo + 1) / 2;
                if (Compare(MulSmall(b, mid), r) <= 0) {
                    lo = mid;
                } else {
                    hi = mid - 1;
                }
            }
            q.limb[i] = lo;
            q.size = std::max(q.size, i + 1);
            r = Sub(r, MulSmall(b, lo));
        }
        q.Trim();
    }
    std::string Digits() const {
        if (size == 0) return "0";
        std::string s = std::to_string(limb[size - 1]);
        for (int i = size - 2; i >= 0; --i) {
            std::string part = std::to_string(limb[i]);
            // Lower limbs are padded to nine digits. The limbs 5 and 1, lowest first, must read
            // "1000000005" and not "15".
            s += std::string(9 - part.size(), '0') + part;
        }
        return s;
    }
};

// An exact rational value num / 10^scale with a sign; quotients are kept exact as a pair of
// integers only until they are rounded.
struct Value {
    bool negative = false;
    Big num;
    int scale = 0;
};

// Rewrites the digits for a larger scale: 1.5 is 15 at scale 1 and 1500 at scale 3. The new scale
// must not be below the old one.
Big Scaled(const Value& v, int scale) { return Big::Mul(v.num, Big::Pow10(scale - v.scale)); }

Value Make(bool negative, Big num, int scale) {
    Value v;
    v.num = num;
    v.scale = scale;
    // Zero never gets a minus sign here, so later sign comparisons and the result text don't meet
    // a negative zero.
    v.negative = negative && !num.IsZero();
    return v;
}

// Brings both to one scale and then adds or subtracts magnitudes, exactly. For 5 - 7.25 they are
// 500 and 725 at scale 2; the second sign is flipped, the larger magnitude decides, and the result
// is -225, or -2.25.
Value AddValues(const Value& a, const Value& b, bool subtract) {
    const int scale = std::max(a.scale, b.scale);
    Big x = Scaled(a, scale), y = Scaled(b, scale);
    bool bn = subtract ? !b.negative : b.negative;
    if (a.negative == bn) return Make(a.negative, Big::Add(x, y), scale);
    if (Big::Compare(x, y) >= 0) return Make(a.negative, Big::Sub(x, y), scale);
    return Make(bn, Big::Sub(y, x), scale);
}

// The exact quotient n / d rounded half up to 8 decimals (magnitudes).
Big RoundQuotient8(const Big& n, const Big& d) {
    Big q, r;
    // Scaling by 10^8 first makes the integer quotient carry the 8 decimals. For 2/3 it is
    // 66666666 with remainder 2; twice 2 is at least 3, so the last digit goes up to 7.
    Big::DivMod(Big::Mul(n, Big::Pow10(8)), d, q, r);
    if (Big::Compare(Big::MulSmall(r, 2), d) >= 0) q = Big::Add(q, Big::Of(1));
    return q;
}

// True from 10^16 upwards in magnitude, that is, from 17 integer digits.
bool TooLarge(const Value& v) { return Big::Compare(v.num, Big::Pow10(16 + v.scale)) >= 0; }

// Gives the magnitude of the integer part, so 7.9 becomes 79 / 10 = 7. The sign is not carried
// over and the caller has to apply it.
Big TruncInteger(const Value& v) {
    Big q, r;
    Big::DivMod(v.num, Big::Pow10(v.scale), q, r);
    return q;
}

// The order matters: Write uses the kind as an index into its table of operator symbols.
enum Kind { Number, Neg, Plus, BinAdd, BinSub, BinMul, BinDiv, BinIDiv, BinRem, BinPow };

struct Node {
    explicit Node(Kind k) : kind(k) {}
    Kind kind;
    std::string literal; // Number: the text as written
    // The digits without thousands separators. Reference works from these and not from literal, so
    // the evaluator's reading of the written number is checked as well.
    std::string intDigits, fracDigits;
    // Positions in Tree::nodes, with -1 for none; a sign uses only left. Indices stay valid when
    // the vector grows, which pointers would not.
    int left = -1, right = -1;
};

struct Tree {
    std::vector<Node> nodes;
};

struct RefResult {
    uint32_t error = 0;
    Value value;
};

RefResult Fail(uint32_t e) {
    RefResult r;
    r.error = e;
    return r;
}

// Evaluates the left operand fully before the right and returns its error at once, because the
// evaluator also reports the first error it meets.
RefResult Reference(const Tree& t, int i) {
    const Node& n = t.nodes[i];
    if (n.kind == Number) {
        std::string intPart = n.intDigits;
        size_t nz = intPart.find_first_not_of('0');
        // Leading zeros are removed before the digits are counted, so only significant ones can
        // exceed 16.
        intPart = nz == std::string::npos ? "" : intPart.substr(nz);
        if (intPart.size() > 16) return Fail(ErrOverflow);
        // Digits past the 8th are dropped without rounding.
        std::string frac = n.fracDigits.substr(0, 8);
        RefResult r;
        r.value = Make(false, Big::FromDigits(intPart + frac), static_cast<int>(frac.size()));
        return r;
    }
    RefResult a = Reference(t, n.left);
    if (a.error) return a;
    if (n.kind == Neg || n.kind == Plus) {
        if (n.kind == Neg) a.value.negative = !a.value.negative && !a.value.num.IsZero();
        return a;
    }
    RefResult b = Reference(t, n.right);
    if (b.error) return b;
    const Value& x = a.value;
    const Value& y = b.value;
    const bool signsDiffer = x.negative != y.negative;
    RefResult out;
    switch (n.kind) {
    case BinAdd:
    case BinSub:
        out.value = AddValues(x, y, n.kind == BinSub);
        if (TooLarge(out.value)) return Fail(ErrOverflow);
        return out;
    case BinMul:
        // The product of the digits is exact at the sum of both scales, and it is rounded once, to
        // 8 decimals.
        out.value = Make(signsDiffer, RoundQuotient8(Big::Mul(x.num, y.num), Big::Pow10(x.scale + y.scale)), 8);
        if (TooLarge(out.value)) return Fail(ErrOverflow);
        return out;
    case BinDiv: {
        if (y.num.IsZero()) return Fail(ErrOverflow);
        // x / y = (xn / 10^xs) / (yn / 10^ys) = xn 10^ys / (yn 10^xs)
        out.value = Make(signsDiffer, RoundQuotient8(Big::Mul(x.num, Big::Pow10(y.scale)),
                                                     Big::Mul(y.num, Big::Pow10(x.scale))), 8);
        if (TooLarge(out.value)) return Fail(ErrOverflow);
        return out;
    }
    case BinIDiv: {
        if (y.num.IsZero()) return Fail(ErrOverflow);
        Big q, r;
        // Multiplying each side by the other's power of ten leaves a quotient of two integers:
        // 7.9\2 becomes 79 / 20, which is 3. The remainder is ignored, which truncates towards
        // zero.
        Big::DivMod(Big::Mul(x.num, Big::Pow10(y.scale)), Big::Mul(y.num, Big::Pow10(x.scale)), q, r);
        out.value = Make(signsDiffer, q, 0);
        if (TooLarge(out.value)) return Fail(ErrOverflow);
        return out;
    }
    case BinRem: {
        // Fractions are cut off before dividing, so a divisor such as 0.5 counts as zero and is an
        // overflow. The signs still come from the full operands.
        Big xi = TruncInteger(x), yi = TruncInteger(y);
        if (yi.IsZero()) return Fail(ErrOverflow);
        Big q, r;
        Big::DivMod(xi, yi, q, r);
        if (r.IsZero()) {
            out.value = Make(false, r, 0);
        } else if (x.negative != y.negative) {
            // With different signs, the result is the divisor's magnitude less the remainder, and
            // it carries the divisor's sign: 7%-3 gives -(3 - 1) = -2.
            out.value = Make(y.negative, Big::Sub(yi, r), 0);
        } else {
            out.value = Make(x.negative, r, 0);
        }
        return out;
    }
    case BinPow: {
        Big e = TruncInteger(y);
        if (y.negative && !e.IsZero()) return Fail(ErrSyntax);
        // Only the lowest limb is read, which is enough for exponents below 10^9. The generator
        // writes exponents with an integer part from 0 to 5.
        uint64_t count = e.IsZero() ? 0 : e.limb[0];
        if (count == 0) {
            out.value = Make(false, Big::Of(1), 0);
            return out;
        }
        Value r = x;
        // Multiplies count - 1 times and rounds after each step, since rounding once at the end
        // could give another last digit. An exponent of 1 returns the base unchanged. The sign
        // alternates for a negative base: (-2)**3 goes from -2 to 4 to -8.
        for (uint64_t k = 1; k < count; ++k) {
            r = Make(r.negative != x.negative, RoundQuotient8(Big::Mul(r.num, x.num), Big::Pow10(r.scale + x.scale)), 8);
            if (TooLarge(r)) return Fail(ErrOverflow);
        }
        out.value = r;
        return out;
    }
    default: return Fail(0xDEAD);
    }
}

// The result text: rounded to `maximum` decimals (more than half a unit up, exactly half
// down), trailing zeros cut down to `minimum`, no leading zeros, "-" unless it is "0".
std::string ReferenceText(const Value& v, uint32_t minimum, uint32_t maximum, char separator) {
    Big q, r;
    Big::DivMod(Big::Mul(v.num, Big::Pow10(static_cast<int>(maximum))), Big::Pow10(v.scale), q, r);
    // Strictly greater, so exactly half stays down. For 0.125 at two decimals the quotient is 12
    // with remainder 500 of 1000; twice 500 is not above 1000, and 12 stays.
    if (Big::Compare(Big::MulSmall(r, 2), Big::Pow10(v.scale)) > 0) q = Big::Add(q, Big::Of(1));
    std::string digits = q.Digits();
    // Guarantees at least one integer digit: 0.05 at two decimals has the digits "5", is padded to
    // "005" and splits into "0" and "05".
    if (digits.size() < maximum + 1) digits = std::string(maximum + 1 - digits.size(), '0') + digits;
    std::string intPart = digits.substr(0, digits.size() - maximum);
    std::string frac = digits.substr(digits.size() - maximum);
    while (frac.size() > minimum && frac.back() == '0') frac.pop_back();
    std::string text = intPart + (frac.empty() ? "" : std::string(1, separator) + frac);
    // A negative value that rounds to "0" loses its sign, but "-0.00" keeps it, as the text is
    // compared and not the value.
    if (v.negative && text != "0") text = "-" + text;
    return text;
}

// Builds random expression trees and writes them with the fewest parentheses the grammar
// needs (plus some extra ones), random blanks and thousands separators.
struct Generator {
    // Every choice draws from this one stream. An extra or removed draw therefore changes all the
    // expressions that follow it, and with them the number of errors the test counts.
    std::mt19937 rng;
    NumberChars chars;
    explicit Generator(uint32_t seed, NumberChars c) : rng(seed), chars(c) {}

    // Returns 0 to n - 1, for n above zero. The plain remainder gives the same choice with every
    // standard library, which the library's distributions don't promise.
    int Pick(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }

    std::string Digits(int count, bool noLeadingZero) {
        std::string s;
        for (int i = 0; i < count; ++i) s += static_cast<char>('0' + (i == 0 && noLeadingZero ? 1 + Pick(9) : Pick(10)));
        return s;
    }

    int NumberNode(Tree& t, int maxIntDigits) {
        Node n{Number};
        int shape = Pick(40);
        int intCount = Pick(maxIntDigits + 1);
        // One shape in 40 gets an extra leading zero. Otherwise a zero may lead only when it is
        // the single integer digit.
        n.intDigits = shape == 0 ? "0" + Digits(intCount, false) : Digits(intCount, intCount > 1);
        // Seventeen digits without a leading zero are sure to overflow. This keeps some errors in
        // the mix.
        if (shape == 1 && maxIntDigits >= 6) n.intDigits = Digits(17, true); // too many digits
        // Up to 10 fraction digits, so that some numbers have more than the 8 that count.
        int fracCount = Pick(4) == 0 ? 0 : Pick(11);
        n.fracDigits = Digits(fracCount, false);
        bool point = fracCount > 0 || Pick(10) == 0;
        // These two lines make sure the number has a digit: no digits and no point becomes "0",
        // and a lone point becomes ".0".
        if (n.intDigits.empty() && !point) n.intDigits = "0";
        if (n.intDigits.empty() && fracCount == 0) n.fracDigits = "0";
        std::string intText;
        bool group = n.intDigits.size() > 3 && Pick(3) == 0;
        for (size_t i = 0; i < n.intDigits.size(); ++i) {
            // Separators are counted from the right, so 1234567 is written as 1,234,567.
            if (group && i > 0 && (n.intDigits.size() - i) % 3 == 0) intText += chars.thousands;
            intText += n.intDigits[i];
        }
        n.literal = intText + (point ? std::string(1, chars.decimal) + n.fracDigits : "");
        t.nodes.push_back(n);
        return static_cast<int>(t.nodes.size()) - 1;
    }

    int Build(Tree& t, int depth) {
        // Each level has one chance in four to stop early. The depth can fall below zero, because
        // the base of a power is built two levels down.
        if (depth <= 0 || Pick(4) == 0) return NumberNode(t, Pick(3) == 0 ? 6 : 3);
        int choice = Pick(20);
        if (choice < 2) {
            Node n{choice == 0 ? Neg : (Pick(3) == 0 ? Plus : Neg)};
            n.left = Build(t, depth - 1);
            t.nodes.push_back(n);
            return static_cast<int>(t.nodes.size()) - 1;
        }
        // Repeated entries act as weights: each of the four basic operations is twice as likely as
        // integer division, remainder or power.
        static constexpr Kind Ops[] = {BinAdd, BinAdd, BinSub, BinSub, BinMul, BinMul, BinDiv,
                                       BinDiv, BinIDiv, BinRem, BinPow};
        Node n{Ops[Pick(static_cast<int>(std::size(Ops)))]};
        if (n.kind == BinPow) {
            // A small base and a small exponent keep most powers in range.
            n.left = Pick(2) ? NumberNode(t, 2) : Build(t, depth - 2);
            Node e{Number};
            e.intDigits = std::to_string(Pick(6));
            e.literal = e.intDigits;
            if (Pick(8) == 0) {
                e.fracDigits = Digits(2, false);
                e.literal += std::string(1, chars.decimal) + e.fracDigits;
            }
            t.nodes.push_back(e);
            int exponent = static_cast<int>(t.nodes.size()) - 1;
            // A negative exponent is a syntax error unless its integer part is 0, so this feeds
            // both outcomes.
            if (Pick(12) == 0) {
                Node neg{Neg};
                neg.left = exponent;
                t.nodes.push_back(neg);
                exponent = static_cast<int>(t.nodes.size()) - 1;
            }
            n.right = exponent;
        } else {
            n.left = Build(t, depth - 1);
            n.right = Build(t, depth - 1);
        }
        // The parent is stored after its operands. It stays a local object until then, since
        // building them may move the stored nodes.
        t.nodes.push_back(n);
        return static_cast<int>(t.nodes.size()) - 1;
    }

    // Signs rank with numbers because they bind to a single primary. Power shares the level of
    // multiplication, as in the evaluator.
    static int Precedence(Kind k) {
        if (k == BinAdd || k == BinSub) return 1;
        if (k == Number || k == Neg || k == Plus) return 3;
        return 2;
    }

    std::string Blank() {
        int p = Pick(8);
        return p == 0 ? " " : p == 1 ? "\t" : p == 2 ? "  " : "";
    }

    // `wrapped` tells the caller the whole text is in parentheses (it acts as a primary).
    std::string Write(const Tree& t, int i, bool& wrapped) {
        const Node& n = t.nodes[i];
        std::string s;
        if (n.kind == Number) {
            s = n.literal;
        } else if (n.kind == Neg || n.kind == Plus) {
            // The operand of a sign is a primary: a number or a parenthesised expression.
            bool w = false;
            std::string inner = Write(t, n.left, w);
            // A sign may not follow a sign directly, as "--3" is a syntax error, so anything but a
            // number is put in parentheses unless it already has them.
            if (!w && t.nodes[n.left].kind != Number) inner = "(" + inner + ")";
            s = std::string(n.kind == Neg ? "-" : "+") + Blank() + inner;
        } else {
            static const char* Symbols[] = {"", "", "", "+", "-", "*", "/", "\\", "%", "**"};
            const int p = Precedence(n.kind);
            bool lw = false, rw = false;
            std::string l = Write(t, n.left, lw), r = Write(t, n.right, rw);
            if (!lw && Precedence(t.nodes[n.left].kind) < p) l = "(" + l + ")";
            // The right operand needs parentheses at an equal level too, since equal levels run
            // from left to right: 10-(4-3) would otherwise be read as (10-4)-3. The left operand
            // needs them only at a lower level.
            if (!rw && Precedence(t.nodes[n.right].kind) <= p) r = "(" + r + ")";
            s = l + Blank() + Symbols[n.kind] + Blank() + r;
        }
        wrapped = false;
        // About one text in 15 gets parentheses it doesn't need. The caller learns of them through
        // wrapped and adds no second pair.
        if (Pick(15) == 0) {
            s = "(" + Blank() + s + Blank() + ")";
            wrapped = true;
        }
        return s;
    }
};

// Reads the suffix the way the evaluator documents it, independently of ParsePrecision.
void ReferencePrecision(const std::string& suffix, uint32_t& minimum, uint32_t& maximum) {
    // Reads digits from position at, moves it past them and limits the number to 8.
    auto number = [&](size_t& at) {
        uint32_t v = 0;
        while (at < suffix.size() && isdigit(static_cast<unsigned char>(suffix[at]))) v = v * 10 + (suffix[at++] - '0');
        return std::min<uint32_t>(v, 8);
    };
    size_t at = 0;
    if (!suffix.empty() && isdigit(static_cast<unsigned char>(suffix[0]))) {
        minimum = number(at);
        // The point counts only when a digit follows it, so "2." sets the minimum and leaves the
        // maximum as it was.
        if (at + 1 < suffix.size() && suffix[at] == '.' && isdigit(static_cast<unsigned char>(suffix[at + 1]))) {
            ++at;
            maximum = number(at);
        }
    } else if (suffix.size() > 1 && suffix[0] == '.' && isdigit(static_cast<unsigned char>(suffix[1]))) {
        at = 1;
        maximum = number(at);
    }
}

TEST(EvaluatorReference, TenThousandGeneratedExpressions) {
    int checked = 0, errors = 0, failures = 0;
    for (int round = 0; round < 2; ++round) {
        const NumberChars chars = round == 0 ? Point : Comma;
        Generator gen(20240611u + round, chars);
        for (int i = 0; i < 5000; ++i) {
            Tree tree;
            int root = gen.Build(tree, 1 + gen.Pick(5));
            bool wrapped = false;
            std::string text = gen.Blank() + gen.Write(tree, root, wrapped) + gen.Blank();
            // The default minimum is 0 to 3 and the maximum 3 to 8, so they never cross by
            // themselves. A suffix can make them cross, which tests that the maximum wins.
            EvalPrecision defaults{static_cast<uint32_t>(gen.Pick(4)), static_cast<uint32_t>(3 + gen.Pick(6))};
            uint32_t minimum = defaults.minimum, maximum = defaults.maximum;
            // Form 0 writes no suffix, 1 a minimum, 2 a maximum and 3 both. Form 4 starts like 2
            // and gets a minimum in front half of the time.
            int form = gen.Pick(5);
            if (form > 0) {
                std::string suffix;
                if (form == 1 || form == 3) suffix += std::to_string(gen.Pick(10));
                if (form >= 2) suffix += "." + std::to_string(gen.Pick(10));
                if (form == 4 && gen.Pick(2)) suffix = std::to_string(gen.Pick(10)) + suffix;
                text += "=" + suffix;
                ReferencePrecision(suffix, minimum, maximum);
            }
            RefResult expected = Reference(tree, root);
            Outcome got = Eval(text, defaults, chars);
            std::string want = expected.error ? "" : ReferenceText(expected.value, minimum, maximum, chars.decimal);
            ++checked;
            if (expected.error) ++errors;
            if (got.error != expected.error || got.text != want) {
                ADD_FAILURE() << text << "\n  expected " << (expected.error ? "error " : "") << std::hex
                              << expected.error << std::dec << " \"" << want << "\"\n  got " << std::hex
                              << got.error << std::dec << " \"" << got.text << "\"";
                // Stops after 21 failures, because a single broken rule could otherwise fill the
                // log with thousands of expressions.
                if (++failures > 20) return;
            }
        }
    }
    EXPECT_EQ(checked, 10000);
    // The mix must reach both sides: mostly values, but errors too.
    EXPECT_GT(errors, 300);
    EXPECT_LT(errors, 3000);
}

} // namespace
