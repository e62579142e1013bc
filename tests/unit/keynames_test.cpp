// Key names, the keystroke substitution table and TranslateKey.
#include <gtest/gtest.h>

#include <string>

#include "shell/config/config.h"
#include "shell/input/keymap.h"
#include "shell/input/keynames.h"

namespace {

// A plain number is the code itself ("65"), while "@" adds 256 to it ("@59" is 315). Single
// letters are upper-cased, and Ctrl with a letter gives its position in the alphabet. A blank
// works like the dash after a modifier, and a semicolon ends the name. Refused names give -1,
// which differs from the 0 that "Ctrl-Esc" yields as an accepted name.
TEST(KeyNamesTest, NamesGiveTheirCodes) {
    struct Case {
        const char* name;
        KeyCode code;
    } cases[] = {
        {"F1", 315},          {"f10", 324},        {"F11", 389},        {"F12", 390},
        {"Shift-F1", 340},    {"Ctrl-F1", 350},    {"Alt-F1", 360},     {"Alt-F12", 396},
        {"Shift-F12", 392},   {"Ctrl F11", 393},   {"F13", 391},        {"@59", 315},
        {"65", 65},           {"a", 65},           {"Z", 90},           {"Alt-A", 286},
        {"alt-x", 301},       {"Ctrl-A", 1},       {"ctrl-d", 4},       {"Alt-1", 258},
        {"Alt-0", 267},       {"Shift-Tab", 271},  {"Ctrl-Tab", 404},   {"Tab", 9},
        {"Ctrl-Bksp", 127},   {"Alt-Bksp", 270},   {"Bksp", 8},         {"Enter", 13},
        {"Ctrl-Enter", 10},   {"Esc", 27},         {"Ctrl-Esc", 0},     {"Up", 328},
        {"Ctrl-Up", 397},     {"Ctrl-Down", 401},  {"Ctrl-Left", 371},  {"Ctrl-Right", 372},
        {"PgUp", 329},        {"Ctrl-PgUp", 388},  {"Ctrl-PgDn", 374},  {"Home", 327},
        {"Ctrl-Home", 375},   {"Ctrl-End", 373},   {"Ins", 338},        {"Ctrl-Ins", 402},
        {"Ctrl-Del", 403},    {" -F2", 316},       {"F3;comment", 317}, {"Ctrl-[", '['},
        {"~", '~'},           {"255", 255},        {"@300", 556},
        // Refused names.
        {"Alt-Tab", -1},      {"Shift-Bksp", -1},  {"Shift-A", -1},     {"Ctrl-1", -1},
        {"Shift-Up", -1},     {"Alt-Enter", -1},   {"F14", -1},         {"F0", -1},
        {"Fx", -1},           {"Banana", -1},      {"X-Y", -1},         {"Ctrl", -1},
        {"", -1},             {"  ", -1},          {"@", -1},           {"Ctrl-Shift-A", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseKeyName(c.name), c.code) << c.name;
}

TEST(KeyNamesTest, OnlyTenCharactersCountAndLengthIsHonoured) {
    EXPECT_EQ(ParseKeyName("Ctrl-Right"), 372);
    // Five blanks and "Ctrl-" use up the ten characters, leaving a modifier without a key.
    // "Ctrl-Right" alone is exactly ten long and still fits.
    EXPECT_EQ(ParseKeyName("     Ctrl-Right"), -1); // the key word falls outside the ten
    EXPECT_EQ(ParseKeyName("F12", 2), 315);         // only "F1" is given
    // The length is given explicitly because a view made from the bare literal would stop at the
    // NUL by itself. The parser has to stop there, so only "F5" counts: 256 + 63 = 319.
    EXPECT_EQ(ParseKeyName(std::string_view("F5\0F6", 5)), 319);
}

// One "@" marks a keystroke alias and a second makes it immediate. The mark still acts as the
// prefix of a number, so "@59" and "@@59" both mean 256 + 59 = 315, not 59.
TEST(KeyNamesTest, KeystrokeAliasNames) {
    struct Case {
        const char* alias;
        KeyCode key;
        bool immediate;
    } cases[] = {
        {"@F5", 319, false}, {"@@F5", 319, true}, {"@59", 315, false}, {"@@59", 315, true},
        {"@Alt-X", 301, false}, {"F5", -1, false}, {"@", -1, false}, {"@@", -1, false},
        {"@Nothing", -1, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a call that leaves the flag unwritten
        // fails, also for refused names, where it must become false.
        bool immediate = !c.immediate;
        EXPECT_EQ(KeystrokeAliasKey(c.alias, &immediate), c.key) << c.alias;
        EXPECT_EQ(immediate, c.immediate) << c.alias;
    }
}

// Letters in the mask match without regard to case, and brackets hold a key name. The text in
// brackets is not a set of letters, so "[F1]" refuses 'F'. The closing quote ends the mask, which
// is why the N behind "Y" is not accepted. A missing closing bracket is tolerated.
TEST(KeyNamesTest, InkeyMasks) {
    struct Case {
        const char* mask;
        KeyCode key;
        bool accepted;
    } cases[] = {
        {"\"YN\"", 'y', true},         {"\"YN\"", 'N', true},        {"\"YN\"", 'x', false},
        {"\"YN\"", 13, false},         {"\"YN[Enter]\"", 13, true},  {"\"[F1][Esc]\"", 315, true},
        {"\"[F1][Esc]\"", 27, true},   {"\"[F1][Esc]\"", 'F', false}, {"\"Y\"N", 'N', false},
        {"\"[Alt-X]a\"", 'A', true},   {"\"[F1\"", 315, true},       {"\"", 'Y', false},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyMaskAccepts(c.mask, c.key), c.accepted) << c.mask << " " << c.key;
}

class KeyMapTest : public ::testing::Test {
protected:
    // TranslateKey reads the global Config, so the default table is loaded before each test and
    // mappings added by one test do not reach the next.
    void SetUp() override { LoadDefaults(Config); }
};

// The result is a key code again: Tab becomes 0x143 = 323, the code of F9, but only where the
// context of its entry applies. A key without a matching entry comes back as itself, upper-cased
// if it is a letter.
TEST_F(KeyMapTest, BuiltInEntriesTranslateInTheirContexts) {
    struct Case {
        KeyCode key;
        int contexts;
        KeyCode result;
    } cases[] = {
        {KeyTab, ContextsLineEditor, 0x143},     // next file
        {KeyShiftTab, ContextsLineEditor, 0x142},
        {KeyCtrlTab, ContextsLineEditor, 0x141},
        {KeyCtrlBackspace, ContextsInput, 0x012}, // delete word right, in any input
        {KeyTab, ContextsInput, KeyTab},          // file completion is for the command line only
        {KeyTab, ContextsPopup, KeyTab},
        {'x', ContextsLineEditor, 'X'},           // unmapped letters come back upper-cased
        {KeyF1, ContextsLineEditor, KeyF1},
    };
    for (const Case& c : cases) EXPECT_EQ(TranslateKey(c.key, c.contexts), c.result) << c.key << "/" << c.contexts;
}

TEST_F(KeyMapTest, SameContextReplacesOtherContextAdds) {
    // The low nine bits of a mapping are the resulting key and the higher bits its contexts: 0x53b
    // is 0x400 for the command line plus 0x13b = 315, which is F1.
    ASSERT_EQ(AddKeyMapping(Config, KeyF2, 0x53b), KeyMapDone); // Help on F2
    ASSERT_EQ(AddKeyMapping(Config, KeyF2, 0x541), KeyMapDone); // F2 now opens the file popup instead
    // Four built-in entries plus one: the second mapping has the same key and context as the first
    // and took over its slot.
    EXPECT_EQ(Config.keyMapCount, 5u);
    EXPECT_EQ(TranslateKey(KeyF2, ContextsLineEditor), KeyF7);

    // 0x80d is context 0x800 plus 13 for Enter. The context differs from that of the existing F2
    // entry, so this one is added beside it.
    ASSERT_EQ(AddKeyMapping(Config, KeyF2, 0x80d), KeyMapDone); // and executes in popup windows
    EXPECT_EQ(Config.keyMapCount, 6u);
    EXPECT_EQ(TranslateKey(KeyF2, ContextsPopup), KeyEnter);
    EXPECT_EQ(TranslateKey(KeyF2, ContextsLineEditor), KeyF7);
    EXPECT_EQ(TranslateKey(KeyF2, ContextsList), KeyF2);

    // An all-input entry and a command-line entry for one key: the first in table order wins
    // where both apply.
    ASSERT_EQ(AddKeyMapping(Config, KeyF3, 0x34b), KeyMapDone); // Left, any input
    ASSERT_EQ(AddKeyMapping(Config, KeyF3, 0x548), KeyMapDone); // PrevHistory, command line
    EXPECT_EQ(TranslateKey(KeyF3, ContextsLineEditor), KeyLeft);
    EXPECT_EQ(TranslateKey(KeyF3, ContextsPopup), KeyLeft);
}

TEST_F(KeyMapTest, NormalKeyMakesAFunctionKeyACharacter) {
    // 0x8000 in a mapping marks the key as a normal character and 0x200 is the context. The key
    // keeps its code and gains the KeyNormalCharacter bit.
    ASSERT_EQ(AddKeyMapping(Config, KeyCtrlLetter('D'), 0x8200), KeyMapDone);
    EXPECT_EQ(TranslateKey(4, ContextsLineEditor), 4 | KeyNormalCharacter);
    EXPECT_EQ(TranslateKey(4, ContextsList), 4 | KeyNormalCharacter); // every line input has bit 0x200
    ASSERT_EQ(AddKeyMapping(Config, 'Q', 0x9000), KeyMapDone);
    // The letter is upper-cased before the lookup, so 'q' finds the entry made for 'Q'.
    EXPECT_EQ(TranslateKey('q', ContextsList), 'Q' | KeyNormalCharacter);
    // Context 4 shares no bit with 0x9000, so only the upper-casing remains.
    EXPECT_EQ(TranslateKey('q', 4), 'Q');
}

TEST_F(KeyMapTest, FullTableRefusesAndClearEmptiesIt) {
    for (KeyCode k = 0; Config.keyMapCount < KeyMapCapacity; ++k) {
        // Each key is new, so every call takes a fresh slot until the table is full.
        ASSERT_EQ(AddKeyMapping(Config, 1000 + k, 0x208), KeyMapDone);
    }
    EXPECT_EQ(AddKeyMapping(Config, 999, 0x208), KeyMapFull);
    EXPECT_EQ(Config.keyMapCount, KeyMapCapacity);
    // Key 1000 already has an entry for context 0x200, so this needs no free slot. The existing
    // entry must be looked for before the table is declared full.
    EXPECT_EQ(AddKeyMapping(Config, 1000, 0x20d), KeyMapDone); // replacing still works when full
    EXPECT_EQ(TranslateKey(1000, ContextsInput), KeyEnter);

    // Clearing removes the built-in entries as well as the added ones.
    ClearKeyMap(Config);
    EXPECT_EQ(Config.keyMapCount, 0u);
    EXPECT_EQ(TranslateKey(KeyTab, ContextsLineEditor), KeyTab); // no more file completion
}

} // namespace
