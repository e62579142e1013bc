// The decimal expression evaluator behind @EVAL, @INC, @DEC, the numeric comparisons of IF
// and SETDOS /F: fixed-point numbers of 16 integer and 8 fraction digits held one decimal
// digit per byte, the tokens and the grammar, each operation with its rounding and overflow
// rule, and the result text with a minimum and a maximum number of decimals.
//
// Two layers: the Decimal* routines and EvaluateExpression are pure (no platform, no
// reporting; they return 0 or an ErrorCode), and Evaluate / EvaluateOffset add the shell's
// settings (Config.EvalMin / EvalMax, the country's separators) and report errors.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

constexpr int IntegerDigits = 16;
constexpr int FractionDigits = 8;
constexpr int NumberDigits = IntegerDigits + FractionDigits;
constexpr uint32_t MaxDecimals = 8;
/// A number token takes at most this many characters (digits and separators).
constexpr size_t NumberTokenLimit = 25;
/// Room for any result text: sign, 17 integer digits (a rounding carry), separator, 8
/// decimals and the NUL.
constexpr size_t EvalResultSize = 32;

/// A fixed-point decimal: the value is the digit string (most significant first) × 10^-8.
/// Zero always carries the sign '+'.
struct DecimalNumber {
    char sign = '+';
    std::array<uint8_t, NumberDigits> digits{};
};

/// Decimals shown in a result: trailing zeros are cut down to `minimum`, never more than
/// `maximum` are shown.
struct EvalPrecision {
    uint32_t minimum = 0;
    uint32_t maximum = MaxDecimals;
};

/// The country's characters for reading and writing numbers (thousands 0: none).
struct NumberChars {
    char decimal = '.';
    char thousands = ',';
};

/// Reads a precision text: "x.y" sets both, "x" the minimum only, ".y" the maximum only;
/// any other text changes nothing. Values above 8 become 8.
void ParsePrecision(const char* text, uint32_t& minimum, uint32_t& maximum);

// ---- The number type ----

bool DecimalIsZero(const DecimalNumber& n);
/// The number of a (small) integer.
DecimalNumber DecimalFromInt(int64_t value);
/// Reads one number token at the start of `text` (digits, at most one decimal separator,
/// thousands separators ignored, at most NumberTokenLimit characters; fraction digits past
/// the 8th are dropped). `used` receives the characters taken. Returns 0, ErrSyntax (a
/// second separator, or no digit at all) or ErrOverflow (more than 16 integer digits).
uint32_t DecimalRead(std::string_view text, NumberChars chars, DecimalNumber& out, size_t& used);

/// Exact sum and difference; ErrOverflow past 16 integer digits.
uint32_t DecimalAdd(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber& out);
uint32_t DecimalSubtract(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber& out);
/// Product rounded half up on the 9th fraction digit; ErrOverflow past 16 integer digits.
uint32_t DecimalMultiply(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber& out);
/// Quotient to 8 fraction digits rounded half up; ErrOverflow for a zero divisor or a
/// quotient past 16 integer digits.
uint32_t DecimalDivide(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber& out);
/// The quotient truncated toward zero to an integer (the `\` operator).
uint32_t DecimalIntegerDivide(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber& out);
/// Remainder of the integer parts, taking the divisor's sign (the `%` operator).
uint32_t DecimalRemainder(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber& out);
/// `a` to the power of the integer part of `b` (the `**` operator); ErrSyntax for a
/// negative exponent.
uint32_t DecimalPower(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber& out);

/// Writes the number with the given decimals (see EvalPrecision); returns the length.
/// `out` should hold EvalResultSize bytes; a smaller one gets a cut, NUL-terminated text.
size_t DecimalToText(const DecimalNumber& n, EvalPrecision precision, char decimalSeparator,
                     std::span<char> out);

// ---- Expressions ----

/// Evaluates `text`: an expression, optionally followed by "=" and a precision (read by
/// ParsePrecision over `defaults`). The result is written to `out` (NUL-terminated; empty
/// for an empty expression before "="); `addend` is added to the value before it is
/// written (@INC / @DEC). Returns 0 or the ErrorCode, nothing reported: ErrSyntax,
/// ErrUnbalancedParens, ErrNoExpression, ErrOverflow, or ErrStackOverflow for parentheses
/// nested deeper than the evaluator allows.
uint32_t EvaluateExpression(std::string_view text, std::span<char> out, EvalPrecision defaults, NumberChars chars,
                            int32_t addend = 0);

/// The shell's evaluator: decimals from Config.EvalMin / EvalMax, separators from the
/// country settings. Returns 0 with the result in `out`, or 2 after the error has been
/// reported with `text` as its argument.
int Evaluate(std::string_view text, std::span<char> out);
/// The same, with the result replacing the NUL-terminated `text` in its own buffer of
/// `capacity` bytes.
int Evaluate(char* text, size_t capacity);
/// @INC and @DEC: the value of `text` plus `delta` with 0 to 8 decimals (a "=" suffix in
/// `text` still applies). Returns 0, or 2 after reporting.
int EvaluateOffset(std::string_view text, int32_t delta, std::span<char> out);
