// The configuration record: table-driven defaults, the directive table itself, and the
// string area's replace rule.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "shell/config/config.h"
#include "shell/config/directives.h"

namespace {

class ConfigTest : public ::testing::Test {
protected:
    // Config is global and the tests change it in place. Reloading the defaults also empties the
    // string area, which the exact offsets expected below depend on.
    void SetUp() override { LoadDefaults(Config); }
};

// Values are first read through their directive entries, as int64_t so that unsigned numbers and
// -1 both fit. A string directive holds an offset into the string area, and -1 means unset. The
// names "" and " " reach the two unnamed entries. Reading some fields directly afterwards would
// expose an entry tied to the wrong field.
TEST_F(ConfigTest, DefaultsComeFromTheTable) {
    struct Case {
        const char* directive;
        int64_t value;
    } cases[] = {
        {"AmPm", 2},          {"BatchEcho", 1},      {"BeepFreq", 440},     {"BeepLength", 2},
        {"DescriptionMax", 512}, {"Descriptions", 1}, {"DirHistory", 256},  {"EvalMax", 8},
        {"EvalMin", 0},       {"History", 1024},     {"HistWinHeight", 12}, {"HistWinTop", 1},
        {"HistWinLeft", 40},  {"HistWinWidth", 36},  {"CursorIns", 100},    {"CursorOver", 15},
        {"EditMode", 0},      {"PauseOnError", 1},   {"CommandSep", '&'},   {"EscapeChar", '^'},
        {"ParameterChar", '$'}, {"", '/'},           {"StdColors", 0},      {"LogOn", 0},
        {"ColorDir", -1},     {"LogName", -1},       {"NextINIFile", -1},   {" ", -1},
    };
    for (const Case& c : cases) {
        const Directive* d = FindDirective(c.directive);
        ASSERT_NE(d, nullptr) << c.directive;
        EXPECT_EQ(GetDirectiveField(Config, *d), c.value) << c.directive;
    }
    // The same defaults seen through the record's own fields.
    EXPECT_EQ(Config.BeepFreq, 440u);
    EXPECT_EQ(Config.CursorOver, 15);
    EXPECT_EQ(Config.SwitchChar, '/');
    EXPECT_EQ(Config.IniFileName, -1);
    EXPECT_EQ(Config.stringAreaUsed, 0u);
    EXPECT_EQ(Config.recordMark, ConfigRecordMark);
}

TEST_F(ConfigTest, DefaultKeyMapHoldsTheFourBuiltIns) {
    ASSERT_EQ(Config.keyMapCount, 4u);
    const uint32_t keys[] = {127, 9, 271, 404};
    const uint32_t codes[] = {0x212, 0x543, 0x542, 0x541};
    // The two arrays run in parallel: keys[i] is mapped to codes[i], so key 9 has code 0x543. The
    // count is asserted first.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Config.keyMap->keys[i], keys[i]);
        EXPECT_EQ(Config.keyMap->codes[i], codes[i]);
    }
}

TEST_F(ConfigTest, TableHasEveryDirectiveOnce) {
    std::set<std::string> names;
    int keys = 0;
    for (const Directive& d : DirectiveTable()) {
        std::string upper(d.name);
        // Names are folded to upper case because FindDirective ignores case, so two spellings of
        // one name would clash. The cast keeps toupper away from negative values.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(names.insert(upper).second) << "duplicate " << d.name;
        if (d.type == DirKey) ++keys;
        // Only the numeric types have their default checked against the minimum and maximum.
        if (d.type == DirUnsigned || d.type == DirSigned) {
            EXPECT_LE(d.minimum, d.defaultValue) << d.name;
            EXPECT_GE(d.maximum, d.defaultValue) << d.name;
        }
    }
    EXPECT_EQ(keys, 48);
    EXPECT_EQ(DirectiveTable().size(), 105u); // with the two unnamed entries
    EXPECT_NE(FindDirective("histwinheight"), nullptr);
    // A prefix is not enough, although several directives begin with HistWin. SwitchChar is a
    // field of the record, but no directive carries that name.
    EXPECT_EQ(FindDirective("HistWin"), nullptr);
    EXPECT_EQ(FindDirective("SwitchChar"), nullptr);
}

// The result is the position in the directive's list of choices, or -1. "NO" gives 2, the value
// AmPm holds by default, while the shortened "N" and an empty text match nothing.
TEST_F(ConfigTest, ChoicesMatchIgnoringCase) {
    const Directive* ampm = FindDirective("AmPm");
    const Directive* window = FindDirective("WindowState");
    ASSERT_TRUE(ampm && window);
    EXPECT_EQ(ChoiceIndex(*ampm, "auto"), 0);
    EXPECT_EQ(ChoiceIndex(*ampm, "NO"), 2);
    EXPECT_EQ(ChoiceIndex(*ampm, "N"), -1);
    EXPECT_EQ(ChoiceIndex(*window, "custom"), 3);
    EXPECT_EQ(ChoiceIndex(*window, ""), -1);
}

// An unset field yields a null pointer, from which a std::string must not be built, so it is shown
// as a visible marker.
std::string Value(int32_t field) {
    const char* s = ConfigString(field);
    return s ? s : "<unset>";
}

// Each value takes its length plus a terminator, and the field stores where it starts: "aaa" fills
// 0 to 3, "bb" starts at 4, "c" at 7, and 9 bytes are used.
TEST_F(ConfigTest, ReplacingAStringMovesTheLaterOnesDown) {
    ASSERT_EQ(SetConfigString(Config, Config.Printer, "aaa"), ConfigStringDone);
    ASSERT_EQ(SetConfigString(Config, Config.ColorDir, "bb"), ConfigStringDone);
    ASSERT_EQ(SetConfigString(Config, Config.NextINIFile, "c"), ConfigStringDone);
    EXPECT_EQ(Config.Printer, 0);
    EXPECT_EQ(Config.ColorDir, 4);
    EXPECT_EQ(Config.NextINIFile, 7);
    EXPECT_EQ(Config.stringAreaUsed, 9u);

    // The old 4 bytes are taken out, the later values move down by 4, and the new value goes to
    // the end at 5. That makes 9 - 4 + 6 = 11 bytes used. The offsets in the other fields must
    // follow the move.
    ASSERT_EQ(SetConfigString(Config, Config.Printer, "xxxxx"), ConfigStringDone);
    EXPECT_EQ(Config.ColorDir, 0);
    EXPECT_EQ(Config.NextINIFile, 3);
    EXPECT_EQ(Config.Printer, 5);
    EXPECT_EQ(Config.stringAreaUsed, 11u);
    EXPECT_EQ(Value(Config.Printer), "xxxxx");
    EXPECT_EQ(Value(Config.ColorDir), "bb");
    EXPECT_EQ(Value(Config.NextINIFile), "c");

    // An empty value removes the old one and leaves the field unset.
    ASSERT_EQ(SetConfigString(Config, Config.ColorDir, ""), ConfigStringDone);
    // Removing "bb" frees 3 bytes, so the offsets behind it drop from 3 to 0 and from 5 to 2, and
    // the used size from 11 to 8.
    EXPECT_EQ(Config.ColorDir, -1);
    EXPECT_EQ(Config.NextINIFile, 0);
    EXPECT_EQ(Config.Printer, 2);
    EXPECT_EQ(Config.stringAreaUsed, 8u);
    EXPECT_EQ(Value(Config.Printer), "xxxxx");
}

TEST_F(ConfigTest, OverflowLeavesTheAreaUnchanged) {
    // With its terminator this leaves 9 bytes, exactly what "12345678" needs.
    std::string big(StringAreaCapacity - 10, 'p');
    ASSERT_EQ(SetConfigString(Config, Config.Printer, big), ConfigStringDone);
    ASSERT_EQ(SetConfigString(Config, Config.ColorDir, "12345678"), ConfigStringDone); // exactly full
    EXPECT_EQ(Config.stringAreaUsed, StringAreaCapacity);
    EXPECT_EQ(SetConfigString(Config, Config.NextINIFile, "x"), ConfigStringOverflow);
    EXPECT_EQ(Config.NextINIFile, -1);
    // Growing a value beyond the room is refused and the old value stays.
    EXPECT_EQ(SetConfigString(Config, Config.ColorDir, "123456789"), ConfigStringOverflow);
    EXPECT_EQ(Value(Config.ColorDir), "12345678");
    // Replacing with something shorter still fits.
    EXPECT_EQ(SetConfigString(Config, Config.Printer, "short"), ConfigStringDone);
    EXPECT_EQ(Value(Config.Printer), "short");
    EXPECT_EQ(Value(Config.ColorDir), "12345678");
    // This value needs one byte more than the whole area for its terminator, so freeing the old
    // one cannot make it fit.
    EXPECT_EQ(SetConfigString(Config, Config.Printer, std::string(StringAreaCapacity, 'q')), ConfigStringOverflow);
}

// A short log name occupies LogNameReserve bytes whatever its length, so the next value starts
// right behind the reserve. "LPT1" adds 5 bytes.
TEST_F(ConfigTest, LogNamesReserveRoomAndAreReplacedInPlace) {
    ASSERT_EQ(SetConfigString(Config, Config.LogName, "C:\\KIVLOG"), ConfigStringDone);
    ASSERT_EQ(SetConfigString(Config, Config.Printer, "LPT1"), ConfigStringDone);
    EXPECT_EQ(Config.LogName, 0);
    EXPECT_EQ(Config.Printer, static_cast<int32_t>(LogNameReserve));
    EXPECT_EQ(Config.stringAreaUsed, LogNameReserve + 5);

    // 200 characters still fit the reserve, so the name is overwritten where it is and Printer
    // keeps its offset.
    std::string longer(200, 'n');
    ASSERT_EQ(SetConfigString(Config, Config.LogName, longer), ConfigStringDone);
    EXPECT_EQ(Config.LogName, 0);
    EXPECT_EQ(Config.Printer, static_cast<int32_t>(LogNameReserve));
    EXPECT_EQ(Value(Config.LogName), longer);
    EXPECT_EQ(Value(Config.Printer), "LPT1");

    // Too long for the reserve: it moves to the end like any other value.
    std::string huge(300, 'h');
    ASSERT_EQ(SetConfigString(Config, Config.LogName, huge), ConfigStringDone);
    // The whole reserve is released, which brings "LPT1" down to 0, and the long name follows at 5
    // with 300 characters and a terminator.
    EXPECT_EQ(Config.Printer, 0);
    EXPECT_EQ(Config.LogName, 5);
    EXPECT_EQ(Value(Config.LogName), huge);
    EXPECT_EQ(Config.stringAreaUsed, 5u + 301u);
    // And back to a short one: the reserve comes back.
    ASSERT_EQ(SetConfigString(Config, Config.LogName, "x"), ConfigStringDone);
    // The 301 bytes are freed and a full reserve is taken behind "LPT1", although "x" needs only 2
    // bytes.
    EXPECT_EQ(Config.stringAreaUsed, 5u + LogNameReserve);
    EXPECT_EQ(Value(Config.LogName), "x");
}

} // namespace
