// The colour-name grammar: "[BRI] [BLI] fg [ON] [BRI] bg" to an attribute.
#include <gtest/gtest.h>

#include <string>

#include "shell/console/colours.h"

namespace {

TEST(ColoursTest, NamesToAttributes) {
    struct Case {
        const char* text;
        int attribute;
    } cases[] = {
        {"bri red on blue", 0x1C},
        {"bli white on black", 0x87},
        {"red blue", 0x14},
        {"bright yellow on bright blue", 0x9E},
        {"12 on 1", 0x1C},
        {"+3 on 2", 0x23},
        {"BRI BLI cyan ON bla", 0x8B},
        {"blink bright green on magenta", 0xDA},
        {"Whi on Whi", 0x77}, // the grammar allows it; the INI reader refuses it
        {"  red,blue", 0x14},
        {"Yellowish on Greenery", 0x26}, // only the first three letters count
        {"red on", -1},
        {"red", -1},
        {"16 on 1", -1},
        {"-1 on 2", -1},
        {"purple on blue", -1},
        {"gr on bl", -1},
        {"bri", -1},
        {"", -1},
        {"red on bli blue", -1}, // blink belongs before the foreground
        {"bri 12 on 1", 0x1C},            // already bright: BRI adds nothing
        {"bri 9 on bri 10", 0xA9},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseColourAttribute(c.text), c.attribute) << c.text;
}

TEST(ColoursTest, ForegroundAndBackgroundSeparately) {
    struct Case {
        const char* text;
        int fg, bg;
    } cases[] = {
        {"bri red on blue", 12, 1},
        {"bli white", 0x87, ColourNone},
        {"purple on bri blue", ColourNone, 9},
        {"on blue", ColourNone, 1}, // "on" is taken as the foreground word and fails
    };
    for (const Case& c : cases) {
        int fg = 0, bg = 0;
        ParseColours(c.text, fg, bg);
        EXPECT_EQ(fg, c.fg) << c.text;
        EXPECT_EQ(bg, c.bg) << c.text;
    }
}

TEST(ColoursTest, RestStartsAfterTheColourWords) {
    struct Case {
        const char* text;
        const char* rest;
    } cases[] = {
        {"bri red on blue Hello world", " Hello world"},
        {"red blue,fill", ",fill"},
        {"red on", ""},
        {"7 0", ""},
        {"  ", "  "},
    };
    for (const Case& c : cases) {
        const char* rest = nullptr;
        ParseColourAttribute(c.text, &rest);
        ASSERT_NE(rest, nullptr);
        EXPECT_EQ(std::string(rest), c.rest) << c.text;
    }
}

TEST(ColoursTest, ColourNameTable) {
    EXPECT_STREQ(ColourName(0), "Bla");
    EXPECT_STREQ(ColourName(7), "Whi");
    EXPECT_STREQ(ColourName(12), "Bri Red");
    EXPECT_STREQ(ColourName(15), "Bri Whi");
    EXPECT_STREQ(ColourName(16), "");
    EXPECT_STREQ(ColourName(-1), "");
}

} // namespace
