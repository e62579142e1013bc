// The string and numeric variable functions, called as variable expansion calls them.
#include <set>
#include <string>

#include "function_test_support.h"
#include "shell/vars/functions.h"

namespace {

using StringFunctions = FunctionTest;
using NumericFunctions = FunctionTest;

// A row holds the function name, its argument text, the expected code and the expected result. The
// LEN row needs the name lookup to ignore case. Len counts the trailing blank, so "a b " gives 4,
// while trim drops tabs as well as blanks and turns a text of blanks into an empty result with
// code 0.
TEST_F(StringFunctions, LengthCaseAndTrim) {
    const FnCase cases[] = {
        {"len", "", 0, "0"},
        {"len", "abc", 0, "3"},
        {"LEN", "a b ", 0, "4"},
        {"lower", "AbC dE", 0, "abc de"},
        {"upper", "AbC dE", 0, "ABC DE"},
        {"trim", " \t x y \t ", 0, "x y"},
        {"trim", "   ", 0, ""},
    };
    RunCases(cases);
}

// Starts count from 0, so "abcdef,2,3" skips two characters and returns "cde". With a negative
// length, start 0 is the last character: "1,-2" begins at "e" and gives "ef", "0,-3" runs out
// after "f", and start 9 is pulled back to the beginning, giving "ab". Instr takes its numbers
// first, so commas in its text need no quotes; substr needs them.
TEST_F(StringFunctions, Substrings) {
    const FnCase cases[] = {
        {"substr", "abcdef,2,3", 0, "cde"},
        {"substr", "abcdef,10", 0, ""},
        {"substr", "abcdef,2", 0, "cdef"},
        {"substr", "abcdef,4,10", 0, "ef"},
        {"substr", "abcdef,1,0", 0, ""},
        // A negative length counts the start from the end.
        {"substr", "abcdef,1,-2", 0, "ef"},
        {"substr", "abcdef,0,-3", 0, "f"},
        {"substr", "abcdef,9,-2", 0, "ab"},
        {"substr", "\"a,b\",1,2", 0, "a,"},
        {"substr", "abcdef,-1", 87, nullptr},
        {"substr", "abcdef", 87, nullptr},
        {"substr", "abcdef,x", 87, nullptr},
        {"substr", "abcdef,1,x", 87, nullptr},
        {"substr", "abcdef,99999999999", 87, nullptr},
        {"instr", "2,3,abcdef", 0, "cde"},
        {"instr", "0,2,a,b,c", 0, "a,"},
        {"instr", "1,-2,abcdef", 0, "ef"},
        {"instr", "1,,abc", 87, nullptr},
        {"instr", "1", 87, nullptr},
    };
    RunCases(cases);
}

// Words are numbered from 0, or back from the last one after a minus sign. That makes "-0" differ
// from "0": it picks the last word, so the sign must be noted apart from the number. An index past
// either end gives an empty result with code 0, not an error. A quoted first argument replaces the
// separators: with "^t" the text splits at the tab alone, so word 1 is "c d".
TEST_F(StringFunctions, Words) {
    const FnCase cases[] = {
        {"word", "1,a b c", 0, "b"},
        {"word", "-0,a b c", 0, "c"},
        {"word", "-2,a b c", 0, "a"},
        {"word", "0,  a  b", 0, "a"},
        {"word", "5,a b c", 0, ""},
        {"word", "-5,a b c", 0, ""},
        {"word", "\"-\",1,a-b-c", 0, "b"},
        {"word", "\"^t\",1,a b\tc d", 0, "c d"},
        {"word", "1,\"a b\" `c d` e", 0, "`c d`"},
        {"word", "x,a b", 87, nullptr},
        {"word", "", 87, nullptr},
        {"words", "a b c", 0, "3"},
        {"words", "", 0, "1"},
        {"words", "a b ", 0, "3"},
        {"words", "a,b\tc", 0, "3"},
        {"words", "\"-\",a-b", 0, "2"},
        {"words", "x \"a b\" c", 0, "3"},
        // A text that begins with a double quote begins with its separators.
        {"words", "\"a b\" c", 0, "1"},
    };
    RunCases(cases);
}

// In format a minus sign puts the padding on the right and the number after the dot cuts the text:
// "-6.3,abcdef" keeps "abc" and pads it to six characters. Index ignores case and reports a
// missing text as -1 with code 0, whereas a missing argument is code 87. Char refuses 256 because
// it is past the range of one byte.
TEST_F(StringFunctions, SearchFormatRepeatAndCodes) {
    const FnCase cases[] = {
        {"index", "Hello,LL", 0, "2"},
        {"index", "abc,x", 0, "-1"},
        {"index", "a^sb,^s", 0, "1"},
        {"index", "abc", 87, nullptr},
        {"format", "-5,ab", 0, "ab   "},
        {"format", "5,ab", 0, "   ab"},
        {"format", ".2,abcdef", 0, "ab"},
        {"format", "-6.3,abcdef", 0, "abc   "},
        {"format", "x,ab", 87, nullptr},
        {"format", "5d,ab", 87, nullptr},
        {"format", "5", 87, nullptr},
        {"format", "5,", 87, nullptr},
        {"repeat", "*,3", 0, "***"},
        {"repeat", "*,0", 0, ""},
        {"repeat", "*,256", 87, nullptr},
        {"repeat", "*,-1", 87, nullptr},
        {"repeat", "*,x", 87, nullptr},
        {"repeat", "", 87, nullptr},
        {"ascii", "A", 0, "65"},
        {"ascii", "^e", 0, "27"},
        {"ascii", "", 0, "0"},
        {"char", "66", 0, "B"},
        {"char", "256", 87, nullptr},
        {"char", "x", 87, nullptr},
    };
    RunCases(cases);
}

TEST_F(StringFunctions, FormatWidthIsBoundedByTheResult) {
    // The width does not fit in 32 bits, yet the call succeeds. The padding is cut to the limit
    // and the text keeps its place at the right end, so "ab" is not lost.
    const FunctionOutcome o = CallFn("format", "99999999999,ab");
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.result.size(), FunctionResultLimit);
    EXPECT_EQ(o.result.substr(o.result.size() - 2), "ab");
}

TEST_F(StringFunctions, NamesWithoutFunctions) {
    // Names kept in the table without a function answer like unknown names.
    for (const char* name : {"nosuch", "ems", "truename", "xms", "exetype", ""}) {
        EXPECT_EQ(CallFn(name, "x").code, 1) << name;
    }
    // TrueName is a known name even though calling it just gave code 1, so being in the table does
    // not mean being callable.
    EXPECT_TRUE(IsFunctionName("TrueName"));
    EXPECT_TRUE(IsFunctionName("substr"));
    EXPECT_FALSE(IsFunctionName("nosuch"));
}

// Without a format, 1/3 shows eight decimals. The part after the equals sign asks for at least
// two, which is why 10/4 comes out as 2.50 and not 2.5. Inc and dec take whole expressions: 2*3
// gives 7.
TEST_F(NumericFunctions, EvaluatorFunctions) {
    const FnCase cases[] = {
        {"eval", "1/3", 0, "0.33333333"},
        {"eval", "2+3*4", 0, "14"},
        {"eval", "10/4=2.8", 0, "2.50"},
        {"inc", "5", 0, "6"},
        {"dec", "5.5", 0, "4.5"},
        {"inc", "2*3", 0, "7"},
    };
    RunCases(cases);
    // The evaluator reports its own errors; the function passes the result on negated.
    const FunctionOutcome none = CallFn("eval", "");
    // The code is negative here, unlike the 87 other functions give for bad arguments, and the
    // message has already been written to the error output.
    EXPECT_EQ(none.code, -2);
    EXPECT_NE(none.err.find("No expression"), std::string::npos) << none.err;
    const FunctionOutcome over = CallFn("eval", "1/0");
    EXPECT_EQ(over.code, -2);
    EXPECT_NE(over.err.find("Overflow"), std::string::npos) << over.err;
    EXPECT_EQ(CallFn("inc", "x").code, -2);
}

// Int copies the text up to the first character that cannot belong to the integer part, keeping
// the sign and the separators as typed; a sign without digits gives nothing. Comma groups the
// digits before the decimal point and hands back text that is not a number unchanged. Numeric
// wants a digit before the decimal point, so ".5" answers 0.
TEST_F(NumericFunctions, IntegersCommasAndNumbers) {
    const FnCase cases[] = {
        {"int", "-12.7", 0, "-12"},
        {"int", "1,234.5", 0, "1,234"},
        {"int", "+5x", 0, "+5"},
        {"int", "-x", 0, ""},
        {"int", "abc", 0, ""},
        {"comma", "1234567.891", 0, "1,234,567.891"},
        {"comma", "-12345", 0, "-12,345"},
        {"comma", "123", 0, "123"},
        {"comma", "abc", 0, "abc"},
        {"numeric", "12,345.6", 0, "1"},
        {"numeric", "-5", 0, "1"},
        {"numeric", "12a", 0, "0"},
        {"numeric", ".5", 0, "0"},
        {"numeric", "", 0, "0"},
    };
    RunCases(cases);
}

TEST_F(NumericFunctions, CountrySeparators) {
    // The separators must be swapped before the calls. The comma in "1234567,5" is then the
    // decimal sign, and the argument still reaches the function whole.
    Clock.locale.thousandsSeparator = '.';
    Clock.locale.decimalSeparator = ',';
    const FnCase cases[] = {
        {"comma", "1234567,5", 0, "1.234.567,5"},
        {"int", "1.234,5", 0, "1.234"},
        {"numeric", "1.234,5", 0, "1"},
    };
    RunCases(cases);
}

TEST_F(NumericFunctions, RandomFollowsItsGenerator) {
    // A fixed state makes the draw repeatable. The new state, 649920557, leaves 57 when divided by
    // the 100 values of the range, matching the result.
    Functions.randomState = 2;
    EXPECT_EQ(CallFn("random", "0,99").result, "57");
    EXPECT_EQ(Functions.randomState, 649920557u);

    std::set<std::string> seen;
    // The loop goes on from the known state, so it draws the same numbers on each run. Comparing
    // whole sets catches both a missing end of the range and a value outside it.
    for (int i = 0; i < 600; ++i) {
        const FunctionOutcome o = CallFn("random", "1,6");
        ASSERT_EQ(o.code, 0);
        seen.insert(o.result);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"1", "2", "3", "4", "5", "6"}));

    const FnCase cases[] = {
        {"random", "5,5", 0, "5"},
        {"random", "6,1", 87, nullptr},
        {"random", "1", 87, nullptr},
        {"random", "a,b", 87, nullptr},
        {"random", "1,99999999999", 87, nullptr},
    };
    RunCases(cases);
    // This range holds 4294967296 values, one more than 32 bits can count, so a 32-bit size would
    // wrap to 0. The drawn value is left unchecked.
    const FunctionOutcome wide = CallFn("random", "-2147483648,2147483647");
    EXPECT_EQ(wide.code, 0);
}

} // namespace
