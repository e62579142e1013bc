// The numeric functions: @EVAL, @INC and @DEC through the expression evaluator, @INT,
// @COMMA and @NUMERIC over the country's separators, and @RANDOM.
#include <cstring>

#include "shell/system/datetime.h"
#include "shell/vars/evaluator.h"
#include "shell/vars/functions_internal.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The evaluator reports its own errors; its result 2 then travels on as a reported error.
int Evaluated(int result) { return result == 0 ? 0 : -result; }

} // namespace

int FnEval(FunctionCall& call) {
    return Evaluated(Evaluate(call.args, std::span<char>(call.result, FunctionBufferSize)));
}

int FnInc(FunctionCall& call) {
    return Evaluated(EvaluateOffset(call.args, 1, std::span<char>(call.result, FunctionBufferSize)));
}

int FnDec(FunctionCall& call) {
    return Evaluated(EvaluateOffset(call.args, -1, std::span<char>(call.result, FunctionBufferSize)));
}

int FnInt(FunctionCall& call) {
    const char thousands = CurrentLocale().thousandsSeparator;
    const char* p = call.args;
    char out[FunctionBufferSize];
    size_t n = 0;
    // A sign is kept only when a digit follows it. For "-x" it stays unread, the loop below stops
    // on it at once, and the result is empty.
    if ((*p == '+' || *p == '-') && IsDigit(p[1])) out[n++] = *p++;
    for (; *p != '\0'; ++p) {
        const char c = *p;
        // The first other character ends the number, so the decimal separator cuts off the
        // fraction: with ',' for thousands, "1,234.56" gives "1,234".
        if (!(IsDigit(c) || c == ' ' || (thousands != 0 && c == thousands))) break;
        out[n++] = c;
    }
    return SetResult(call, std::string_view(out, n));
}

int FnComma(FunctionCall& call) {
    const char thousands = CurrentLocale().thousandsSeparator;
    const char* p = call.args;
    char out[FunctionBufferSize * 2];
    size_t n = 0;
    while (*p == ' ' || *p == '\t' || *p == '+' || *p == '-') out[n++] = *p++;
    const char* digits = p;
    while (IsDigit(*p)) ++p;
    const size_t run = static_cast<size_t>(p - digits);
    for (size_t i = 0; i < run; ++i) {
        // A separator goes in wherever the digits still to come are a multiple of three. For
        // "1234567" that is at i = 1 (6 left) and i = 4 (3 left), giving "1,234,567"; the test on
        // i keeps "123" from starting with one.
        if (thousands != 0 && i > 0 && (run - i) % 3 == 0) out[n++] = thousands;
        out[n++] = digits[i];
    }
    // Whatever follows the first run of digits is copied as it is, so a fraction is not grouped:
    // "1234.5678" gives "1,234.5678".
    const size_t rest = std::strlen(p);
    std::memcpy(out + n, p, rest);
    n += rest;
    return SetResult(call, std::string_view(out, n));
}

int FnNumeric(FunctionCall& call) {
    const LocaleSettings& l = CurrentLocale();
    const char* p = call.args;
    // An empty argument fails here, which also keeps the loop's first ++p from stepping over the
    // terminator.
    if (!(IsDigit(*p) || *p == '+' || *p == '-')) return SetFlag(call, false);
    for (++p; *p != '\0'; ++p) {
        if (!(IsDigit(*p) || *p == l.decimalSeparator || (l.thousandsSeparator != 0 && *p == l.thousandsSeparator))) {
            return SetFlag(call, false);
        }
    }
    return SetFlag(call, true);
}

int FnRandom(FunctionCall& call) {
    const char* p = call.args;
    int32_t low = 0, high = 0;
    if (!ReadInt32(p, low)) return FnInvalidParameter;
    p = SkipSeparator(p);
    if (!ReadInt32(p, high) || high < low) return FnInvalidParameter;
    uint32_t& state = Functions.randomState;
    // A state of 1 is taken as not yet seeded. The seed is the seconds times the hundredths, so
    // 12.34 seconds gives 408.
    if (state == 1) {
        const DateTime now = GetDateTime();
        state = static_cast<uint32_t>(now.second) * now.hundredths;
    }
    state = state * 214013u + 2531011u;
    // The low bits of such a generator repeat after short cycles. Swapping the halves puts the
    // better bits at the low end, which the remainder below depends on; the swapped value is also
    // the next call's state.
    state = (state << 16) | (state >> 16);
    // The subtraction is unsigned so that bounds far apart cannot overflow: -5 to 5 gives 11.
    // Equal bounds give a span of 1 and thus an offset of 0.
    const uint32_t span = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u;
    // A span of the whole 32-bit range wraps to 0: every value is then possible.
    const uint32_t offset = span == 0 ? state : state % span;
    return SetNumber(call, static_cast<int32_t>(static_cast<uint32_t>(low) + offset));
}
