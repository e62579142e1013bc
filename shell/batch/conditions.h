// The condition language shared by IF, IFF, DO WHILE / DO UNTIL and the @IF function:
// string and numeric comparisons (EQ NE GT GE LT LE, == and != in any spacing), the old
// ERRORLEVEL n form, the file and name tests (EXIST, ISDIR, DIREXIST, ISINTERNAL, ISALIAS,
// ISLABEL, ISWINDOW), NOT, and the connectives .AND., .OR. and .XOR., combined left to
// right without precedence.
//
// A condition's words are split at blanks and tabs only (commas belong to the word; double
// quotes, back-quotes and brackets group), and each word is expanded on its own, so a
// variable whose value holds blanks stays one operand. While a condition is read, the
// switch character is 0x7F so that words beginning with "/" are operands, and the comma
// stops separating words; both are back to normal when EvalCondition returns.
#pragma once

/// How EvalCondition treats the text after the condition.
enum ConditionMode : int {
    ConditionOnly = 0,       // DO, @IF: the whole text is the condition; extra words are ignored
    ConditionThenCommand = 1 // IF, IFF: a command must follow; the condition words are removed
};

/// Evaluate the condition at the start of `text` (edited in place: in ConditionThenCommand
/// mode the condition words are deleted, leaving the command). Returns 1 true, 0 false, -1
/// for a syntax error (a missing operand, an unknown operator, an unclosed quote, no
/// command after the condition).
int EvalCondition(char* text, int mode);

/// The comparison of two operands as conditions make it: for "errorlevel" on the left the
/// last exit code minus the right operand; for two numbers the sign of their difference
/// (decimals compare by value); otherwise the case-insensitive difference of the strings.
/// Negative, zero or positive.
int CompareOperands(const char* left, const char* right);

/// True when `text` is a number for the comparisons: an optional sign, then digits and the
/// country's decimal and thousands separators, with at least one digit.
bool IsConditionNumber(const char* text);
