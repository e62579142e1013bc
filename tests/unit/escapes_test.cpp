// Escape pairs: what each stands for, translation over a text and at one place, the escape
// character itself, and the flag that turns translation off.
#include <gtest/gtest.h>

#include <string>

#include "shell/config/config.h"
#include "shell/vars/escapes.h"
#include "shell/vars/expand.h"

namespace {

class EscapesTest : public ::testing::Test {
  protected:
    void SetUp() override { LoadDefaults(Config); }
    static std::string Translate(std::string s) {
        s.push_back('\0');
        TranslateEscapes(s.data());
        return std::string(s.c_str());
    }
};

TEST_F(EscapesTest, Values) {
    struct Case {
        char in;
        char out;
    };
    const Case cases[] = {{'b', 8},   {'B', 8},   {'c', ','}, {'e', 27},  {'f', 12},  {'n', 10}, {'N', 10},
                          {'r', 13},  {'s', ' '}, {'t', 9},   {'T', 9},   {'A', 'a'}, {'x', 'x'}, {'^', '^'},
                          {'&', '&'}, {'%', '%'}};
    for (const Case& c : cases) EXPECT_EQ(EscapeValue(c.in), c.out) << c.in;
}

TEST_F(EscapesTest, TranslationOverAText) {
    EXPECT_EQ(Translate("a^nb^tc"), "a\nb\tc");
    EXPECT_EQ(Translate("^^n"), "^n");    // an escaped escape stands for itself
    EXPECT_EQ(Translate("x^&y^sz"), "x&y z");
    EXPECT_EQ(Translate("end^"), "end^"); // nothing follows: left as it is
    Config.EscapeChar = '~';
    EXPECT_EQ(Translate("a~nb^n"), "a\nb^n");
    Config.ExpansionFlags = NoEscapes;
    EXPECT_EQ(Translate("a~nb"), "a~nb");
}

TEST_F(EscapesTest, TranslationAtOnePlace) {
    char text[] = "ab^ncd^t";
    TranslateEscapeAt(text + 2);
    EXPECT_STREQ(text, "ab\ncd^t");
    TranslateEscapeAt(text + 1); // not an escape character: nothing
    EXPECT_STREQ(text, "ab\ncd^t");
}

} // namespace
