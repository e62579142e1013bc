// The text scanner and the word splitter, as tables of cases.
#include "shell/core/parser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>

#include "shell/config/config.h"

namespace {

// Tests the scanner and the word splitter from tables of texts and expected positions.
// ScanToDelimiter and NthWord work on the caller's buffer and may rewrite it, so each case is
// copied into writable memory and, for the scanner, compared again afterwards. A scan returns a
// pointer into that buffer, while a word comes back in Parser.word with Parser.wordStart pointing
// to its place in the text. Both routines depend on the globals Config and Parser, which the
// fixture resets before and after each test. The smaller helpers for stripping, skipping and
// comparing follow at the end.
class ParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadDefaults(Config);
        Parser.commaIsDelimiter = true;
    }
    void TearDown() override {
        LoadDefaults(Config);
        Parser.commaIsDelimiter = true;
    }
};

// Real offsets start at 0, so this value cannot be mistaken for one.
constexpr int Failed = -1;

struct ScanCase {
    // Also becomes the test's name, with an underscore for every character that is no letter or
    // digit, so two rows must still differ after that.
    const char* name;
    const char* text;
    const char* delims;  // nullptr: command-end mode
    // The characters that quote or group in this scan. A double quote left out of the set is
    // ordinary text, and "(" or "[" must be listed before parentheses or brackets group.
    const char* quotes;
    // With 0x10 set no separator ends the scan, and with 0x40 set quotes protect nothing, though
    // groups still do.
    uint8_t expansionFlags;
    char commandSep;
    // Counted in the text as rewritten: "echo 50%=" shrinks to "echo 50^", so its end is at 8 and
    // not 9.
    int stop;            // offset of the character returned, or Failed
    const char* after;   // the text after the scan (in-place rewriting)
};

// Each scan stops at the first character that ends it, or at the terminating null if there is
// none. In "echo a%+echo b" the pair becomes "&" and the scan stops on it, at 6. An unclosed
// back-quote fails, but an unclosed double quote or parenthesis runs to the end and an unclosed
// bracket is plain text. In delimiter mode a slash ends the scan only before a word: "a/b" stops
// at 1, while "a/ b" goes on to the blank at 2. With ")" first among the delimiters the group's
// own closer is returned, at 6 in "(a(b)c) d".
const ScanCase ScanCases[] = {
    // Command-end mode: separators, pipes and conditionals.
    {"separator", "echo a & echo b", nullptr, "`\"", 0, '&', 7, "echo a & echo b"},
    {"separator without blanks", "echo a&&echo b", nullptr, "`\"", 0, '&', 6, "echo a&&echo b"},
    {"pipe", "a | b", nullptr, "`\"", 0, '&', 2, "a | b"},
    {"or", "a || b", nullptr, "`\"", 0, '&', 2, "a || b"},
    {"pipe with stderr", "a |& b", nullptr, "`\"", 0, '&', 2, "a |& b"},
    {"redirection >& is no separator", "echo >&2 x & y", nullptr, "`\"", 0, '&', 11, "echo >&2 x & y"},
    {"input duplicate <& is no separator", "sort <&3 & y", nullptr, "`\"", 0, '&', 9, "sort <&3 & y"},
    {"separator first", "&b", nullptr, "`\"", 0, '&', 0, "&b"},
    {"no delimiter", "echo hello", nullptr, "`\"", 0, '&', 10, "echo hello"},
    {"empty text", "", nullptr, "`\"", 0, '&', 0, ""},
    // The escape character protects the next character and never passes the end.
    {"escaped separator", "echo ^& x", nullptr, "`\"", 0, '&', 9, "echo ^& x"},
    {"escaped pipe", "echo ^| x", nullptr, "`\"", 0, '&', 9, "echo ^| x"},
    {"escape at the end", "echo ^", nullptr, "`\"", 0, '&', 6, "echo ^"},
    // Double quotes and back-quotes.
    {"double quotes protect", "echo \"a & b\" & c", nullptr, "`\"", 0, '&', 13, "echo \"a & b\" & c"},
    {"back-quotes protect", "echo `a & b` & c", nullptr, "`\"", 0, '&', 13, "echo `a & b` & c"},
    {"escaped quote inside quotes", "echo \"a^\" & b\" & c", nullptr, "`\"", 0, '&', 15, "echo \"a^\" & b\" & c"},
    {"unclosed double quote runs to the end", "echo \"a & b", nullptr, "`\"", 0, '&', 11, "echo \"a & b"},
    {"unclosed back-quote fails", "echo `a & b", nullptr, "`\"", 0, '&', Failed, "echo `a & b"},
    {"quotes not in the quote set", "echo \"a & b\"", nullptr, "`", 0, '&', 8, "echo \"a & b\""},
    // %= is the escape character, %+ the command separator.
    {"%+ splits", "echo a%+echo b", nullptr, "`\"", 0, '&', 6, "echo a&echo b"},
    {"%= at the end", "echo 50%=", nullptr, "`\"", 0, '&', 8, "echo 50^"},
    {"%= protects the separator", "echo %=& x", nullptr, "`\"", 0, '&', 9, "echo ^& x"},
    {"%= in double quotes", "echo \"%=a\" & x", nullptr, "`\"", 0, '&', 10, "echo \"^a\" & x"},
    {"%= in double quotes protects the quote", "echo \"%=\" & x", nullptr, "`\"", 0, '&', 12, "echo \"^\" & x"},
    {"%= kept in back-quotes", "echo `%=a` & x", nullptr, "`\"", 0, '&', 11, "echo `%=a` & x"},
    {"%= in back-quotes protects the quote", "echo `%=` & x", nullptr, "`\"", 0, '&', Failed, "echo `%=` & x"},
    {"%+ in quotes stays", "echo \"%+\" x", nullptr, "`\"", 0, '&', 11, "echo \"%+\" x"},
    // Parentheses and brackets group when they are quote characters.
    {"group protects", "(a & b) & c", nullptr, "`\"(", 0, '&', 8, "(a & b) & c"},
    {"nested group", "((a) & b) & c", nullptr, "`\"(", 0, '&', 10, "((a) & b) & c"},
    {"escaped closer in a group", "(a ^) & b) & c", nullptr, "`\"(", 0, '&', 11, "(a ^) & b) & c"},
    {"%= in a group", "(a %=) & b) & c", nullptr, "`\"(", 0, '&', 11, "(a ^) & b) & c"},
    {"quotes inside a group do not count", "(echo \")\")", ")", "`\"(", 0, '&', 7, "(echo \")\")"},
    {"unclosed group runs to the end", "(a & b & c", nullptr, "`\"(", 0, '&', 10, "(a & b & c"},
    {"parentheses not quoting", "(a & b)", nullptr, "`\"", 0, '&', 3, "(a & b)"},
    {"brackets group", "[a & b] & c", nullptr, "`\"[", 0, '&', 8, "[a & b] & c"},
    {"unclosed bracket is ordinary", "[a & b", nullptr, "`\"[", 0, '&', 3, "[a & b"},
    // ExpansionFlags 0x10: no compound commands; 0x40: quotes are ordinary characters.
    {"compound off: no separator", "a & b | c", nullptr, "`\"", 0x10, '&', 9, "a & b | c"},
    {"compound off: %+ stays", "a%+b", nullptr, "`\"", 0x10, '&', 4, "a%+b"},
    {"quotes off", "echo \"a & b\"", nullptr, "`\"", 0x40, '&', 8, "echo \"a & b\""},
    {"quotes off, back-quote", "echo `a & b", nullptr, "`\"", 0x40, '&', 8, "echo `a & b"},
    {"quotes off, groups still group", "(a & b) & c", nullptr, "`\"(", 0x40, '&', 8, "(a & b) & c"},
    // Another command separator: " && " still splits, and %+ gives the new separator.
    {"other separator", "a ~ b", nullptr, "`\"", 0, '~', 2, "a ~ b"},
    {"blank-surrounded && with another separator", "a && b", nullptr, "`\"", 0, '~', 2, "a && b"},
    {"&& without blanks with another separator", "a&&b", nullptr, "`\"", 0, '~', 4, "a&&b"},
    {"%+ with another separator", "a%+b", nullptr, "`\"", 0, '~', 1, "a~b"},
    // Delimiter mode.
    {"delimiter", "abc def", " ", "`\"", 0, '&', 3, "abc def"},
    {"no separator in delimiter mode", "a&b c", " ", "`\"", 0, '&', 3, "a&b c"},
    {"switch character before a word", "a/b", "/ ", "`\"", 0, '&', 1, "a/b"},
    {"switch character before a blank", "a/ b", "/ ", "`\"", 0, '&', 2, "a/ b"},
    {"switch character at the end", "a/", "/", "`\"", 0, '&', 2, "a/"},
    {"switch character before a comma", "a/,b", "/,", "`\"", 0, '&', 2, "a/,b"},
    {"delimiter is no quote", "a\"b c\"", "\" ", "`\"", 0, '&', 1, "a\"b c\""},
    {"quoted delimiter", "\"a b\" c", " ", "`\"", 0, '&', 5, "\"a b\" c"},
    {"bracket group in delimiter mode", "[a b] c", " ", "`\"[", 0, '&', 5, "[a b] c"},
    {"unclosed bracket in delimiter mode", "[a b c", " ", "`\"[", 0, '&', 2, "[a b c"},
    {"closer first in delims returns it", "(a(b)c) d", ")", "`\"(", 0, '&', 6, "(a(b)c) d"},
    {"closer not first continues", "(a) d)", " )", "`\"(", 0, '&', 3, "(a) d)"},
    {"%+ with the separator in delims", "a%+b", "&", "`\"", 0, '&', 1, "a&b"},
    {"%+ without the separator in delims", "a%+b", " ", "`\"", 0, '&', 4, "a%+b"},
    {"escape in delimiter mode", "a^ b c", " ", "`\"", 0, '&', 4, "a^ b c"},
};

// GoogleTest finds this by its argument type and shows the row's name in failures instead of the
// bytes of the struct.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class ScanTable : public ParserTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanTable, StopsAndRewrites) {
    const ScanCase& c = GetParam();
    // These come after SetUp has loaded the defaults, so each row decides both settings itself.
    Config.ExpansionFlags = c.expansionFlags;
    Config.CommandSep = c.commandSep;
    char buffer[256];
    std::strcpy(buffer, c.text);
    char* stop = ScanToDelimiter(buffer, c.delims, c.quotes);
    if (c.stop == Failed) {
        // The failure value is no position in the buffer, so it is tested with ScanFailed and
        // never subtracted.
        EXPECT_TRUE(ScanFailed(stop));
    } else {
        ASSERT_FALSE(ScanFailed(stop));
        EXPECT_EQ(stop - buffer, c.stop);
    }
    // Checked after a failed scan too, since the rows also say what the text looks like then.
    EXPECT_STREQ(buffer, c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanTable, ::testing::ValuesIn(ScanCases),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                             // Test names may hold only letters, digits and underscores. The cast
                             // is needed because isalnum is undefined for negative values, which a
                             // plain char can have.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST_F(ParserTest, ScanOfNullTextIsNull) { EXPECT_EQ(ScanToDelimiter(nullptr, nullptr, "`\""), nullptr); }

struct WordCase {
    const char* text;
    // Counts from 0. A negative number asks for the word at -n with a bracketed part kept whole:
    // in "x [a b] c" the words are x, [a b] and c, so -2 gives c. Zero has no negative, so INT_MIN
    // takes its place.
    int n;
    // When false a comma is part of the word, so "a,b" is one word and not two.
    bool comma;
    const char* word;  // nullptr: no such word
    // An offset into the text; not compared in rows that expect no word.
    int start;         // where the word began
};

// A slash starts a new word even without a blank before it, so "dir/w" holds dir and /w, but
// before a blank it stays at the end of its word. Quoted parts join what they touch, as in x"a
// b"y. The escape protects the blank after it, which makes "^ y" one word. An unclosed back-quote
// leaves no word to return, and neither does a text of blanks alone.
const WordCase WordCases[] = {
    {"dir/w", 0, true, "dir", 0},
    {"dir/w", 1, true, "/w", 3},
    {"dir/w", 2, true, nullptr, 0},
    {"dir /w/s", 2, true, "/s", 6},
    {"/a/b", 0, true, "/a", 0},
    {"a/ b", 0, true, "a/", 0},
    {"a/ b", 1, true, "b", 3},
    {"  a  b ", 0, true, "a", 2},
    {"  a  b ", 1, true, "b", 5},
    {"  a  b ", 2, true, nullptr, 0},
    {"a\tb", 1, true, "b", 2},
    {"a,b", 1, true, "b", 2},
    {",,a", 0, true, "a", 2},
    {"a,b", 0, false, "a,b", 0},
    {"a,b c", 1, false, "c", 4},
    {"\"a b\" c", 0, true, "\"a b\"", 0},
    {"\"a b\" c", 1, true, "c", 6},
    {"x\"a b\"y z", 0, true, "x\"a b\"y", 0},
    {"`a b` c", 0, true, "`a b`", 0},
    {"x ^ y", 1, true, "^ y", 2},
    {"[a b] c", 0, true, "[a", 0},
    {"[a b] c", 1, true, "b]", 3},
    {"[a b] c", -1, true, "c", 6},
    {"[a b] c", INT_MIN, true, "[a b]", 0},
    {"x [a b] c", -2, true, "c", 8},
    {"", 0, true, nullptr, 0},
    {"   ", 0, true, nullptr, 0},
    {"a `b c", 1, true, nullptr, 0},
};

void PrintTo(const WordCase& c, std::ostream* os) {
    // Blanks, tabs and quotes print as underscores, which keeps the description on one readable
    // line.
    for (const char* p = c.text; *p; ++p) *os << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    *os << " word " << c.n;
}

class WordTable : public ParserTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(WordTable, FindsTheWord) {
    const WordCase& c = GetParam();
    // NthWord has no parameter for this and reads it from the global; TearDown sets it back to
    // true.
    Parser.commaIsDelimiter = c.comma;
    char buffer[256];
    std::strcpy(buffer, c.text);
    char* word = NthWord(buffer, c.n);
    if (c.word == nullptr) {
        EXPECT_EQ(word, nullptr);
        return;
    }
    ASSERT_NE(word, nullptr);
    // The word is a copy in a shared buffer, so a caller that needs it after the next NthWord must
    // save it first.
    EXPECT_EQ(word, Parser.word);
    EXPECT_STREQ(word, c.word);
    EXPECT_EQ(Parser.wordStart - buffer, c.start);
}

INSTANTIATE_TEST_SUITE_P(Cases, WordTable, ::testing::ValuesIn(WordCases));

// The pair is replaced in the caller's text as well as in the returned word, so the text gets one
// character shorter.
TEST_F(ParserTest, NthWordRewritesTheEscapePair) {
    char buffer[] = "a %=b";
    EXPECT_STREQ(NthWord(buffer, 1), "^b");
    EXPECT_STREQ(buffer, "a ^b");
}

TEST_F(ParserTest, LongWordIsCutAt260Characters) {
    std::string text = "x " + std::string(300, 'w') + " y";
    std::string buffer = text;
    char* word = NthWord(buffer.data(), 1);
    ASSERT_NE(word, nullptr);
    // Only the copy is cut. The splitter still passes all 300 letters in the text, so the next
    // word is y and not the 40 left over.
    EXPECT_EQ(std::strlen(word), 260u);
    EXPECT_EQ(std::string(word), std::string(260, 'w'));
    EXPECT_STREQ(NthWord(buffer.data(), 2), "y");
}

TEST_F(ParserTest, FirstWordIsWordZero) {
    char buffer[] = "  echo/x hi";
    EXPECT_STREQ(FirstWord(buffer), "echo");
}

// The text from the given word on moves to the front of the buffer. Blanks after the last word
// stay, as in "c ", and a number past the last word leaves an empty text.
TEST_F(ParserTest, RestFromWord) {
    struct Case {
        const char* text;
        int n;
        const char* rest;
    } cases[] = {
        {"a b c", 0, "a b c"}, {"a b c", 1, "b c"}, {"  a  b  c ", 2, "c "},
        {"a b", 2, ""},        {"", 0, ""},         {"dir/w x", 1, "/w x"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::strcpy(buffer, c.text);
        RestFromWord(buffer, c.n);
        EXPECT_STREQ(buffer, c.rest) << c.text << " from " << c.n;
    }
}

// A text of a single word has no last word here: the result is null unless something follows word
// 0. The index counts from 0, so "a b c" gives 2.
TEST_F(ParserTest, LastWord) {
    struct Case {
        const char* text;
        const char* word;
        int index;
    } cases[] = {
        {"a b c", "c", 2}, {"copy x \"y z\"", "\"y z\"", 2}, {"a", nullptr, 0}, {"", nullptr, 0},
        {"dir/w", "/w", 1}, {" a , b ", "b", 1},
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::strcpy(buffer, c.text);
        // No real index is negative, so a value left unset would show.
        int index = -7;
        char* word = LastWord(buffer, &index);
        if (c.word == nullptr) {
            EXPECT_EQ(word, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(word, nullptr) << c.text;
        EXPECT_STREQ(word, c.word);
        EXPECT_EQ(index, c.index) << c.text;
    }
}

TEST_F(ParserTest, StripRoutines) {
    struct Case {
        const char* text;
        const char* leading;   // after StripLeading with CommandLeadingChars
        const char* trailing;  // after StripTrailing with RunTrailingChars
        const char* blanks;    // SkipBlanks
    } cases[] = {
        {"=,; \techo x \r\n", "echo x \r\n", "=,; \techo x", "=,; \techo x \r\n"},
        {" \t x", "x", " \t x", "x"},
        {"", "", "", ""},
        {"===", "", "===", "==="},
        {"\r\n", "", "", "\r\n"},
    };
    for (const Case& c : cases) {
        char a[64], b[64];
        // Both strip routines change their buffer, so each gets its own copy of the full text.
        std::strcpy(a, c.text);
        std::strcpy(b, c.text);
        // The leading set holds the equals sign, comma and semicolon as well as blanks, tabs and
        // line ends, while the trailing strip leaves "===" alone. SkipBlanks passes only blanks
        // and tabs, so "\r\n" stays whole.
        StripLeading(a, CommandLeadingChars);
        StripTrailing(b, RunTrailingChars);
        EXPECT_STREQ(a, c.leading);
        EXPECT_STREQ(b, c.trailing);
        EXPECT_STREQ(SkipBlanks(c.text), c.blanks);
    }
}

TEST_F(ParserTest, DelimiterAndBlankSets) {
    // The length has to be given because the first character is a null; without it the string
    // would be empty and the loop would check nothing.
    for (char c : std::string("\0 \t,", 4)) EXPECT_TRUE(IsDelimiter(c)) << int(c);
    for (char c : std::string(";=/\r\n")) EXPECT_FALSE(IsDelimiter(c)) << int(c);
    EXPECT_TRUE(IsBlank(' '));
    EXPECT_TRUE(IsBlank('\t'));
    EXPECT_FALSE(IsBlank(','));
    EXPECT_FALSE(IsBlank('\0'));
}

// Case is ignored but length is not: a word that only begins like the other is different,
// whichever of the two is longer.
TEST_F(ParserTest, EqualsNoCase) {
    EXPECT_TRUE(EqualsNoCase("rEm", "REM"));
    EXPECT_FALSE(EqualsNoCase("REMX", "REM"));
    EXPECT_FALSE(EqualsNoCase("RE", "REM"));
    EXPECT_TRUE(EqualsNoCase("", ""));
}

} // namespace
