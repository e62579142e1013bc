// DIR's pure pieces: name comparison with number runs, sort letters and the entry order they
// give, time packing, four-column sizes, description wrapping, the "/V" slot order, the
// footer text, justified short names, attribute letters, the colour list and the
// description file lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/files/descriptions.h"
#include "shell/files/dir.h"
#include "shell/text/format.h"

namespace {

// Checks the directory listing helpers, mostly with tables: a case pairs an input with its
// expected result, and a loop passes it to the function under test. The sorting tests go through
// two helpers. Entry builds a listing record from a few chosen fields, and Order sorts a copy of
// the records and joins their names into one string that is easy to compare. Sign reduces a
// comparison result to -1, 0 or 1, so the tests depend on its direction and not on its size.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// With plain off, a run of digits counts as one number: 2 is below 10, and "007" equals "7". With
// plain on, characters are compared one by one, so '2' against '1' puts "file2" after "file10".
TEST(DirCompareNames, NumberRunsAndCase) {
    struct Case {
        const char* a;
        const char* b;
        bool plain;
        int sign;
    } cases[] = {
        {"file2", "file10", false, -1}, {"file2", "file10", true, 1},  {"ABC", "abc", false, 0},
        {"a", "ab", false, -1},         {"x10y2", "x10y03", false, -1}, {"007", "7", false, 0},
        {"b", "A", false, 1},           {"", "", false, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Sign(CompareNames(c.a, c.b, c.plain)), c.sign) << c.a << " " << c.b;
}

TEST(DirSortOrder, ReadsAllowedLettersLowerCased) {
    struct Case {
        const char* text;
        const char* letters;
        const char* rest;
    } cases[] = {
        {":-SN", "-sn", ""}, {"dx", "d", "x"}, {"", "", ""}, {":", "", ""},
        {"acdeginsurtzacdeg", "acdeginsurtzac", "deg"}, {"E/B", "e", "/B"},
    };
    for (const auto& c : cases) {
        // Room for 14 letters and the terminator. The 17-letter case fills it exactly: 14 letters
        // are stored and "deg" is handed back as the unread rest.
        char letters[15] = {};
        const char* rest = ParseSortOrder(c.text, letters);
        EXPECT_STREQ(letters, c.letters) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
}

DirListEntry Entry(const char* name, uint64_t size, bool dir = false, uint16_t date = 0, uint16_t time = 0,
                   char amPm = ' ', const char* description = "") {
    DirListEntry e;
    e.longName = name;
    // The short name is cut to its array if the name is longer; snprintf still terminates it.
    std::snprintf(e.shortName, sizeof e.shortName, "%s", name);
    e.size = size;
    // 0x10 is the Windows directory attribute and 0x20 the archive attribute, so an entry is told
    // apart as directory or file by this field alone.
    e.attributes = dir ? 0x10 : 0x20;
    e.date = date;
    e.time = time;
    e.amPm = amPm;
    e.description = description;
    return e;
}

// The vector is taken by value, so the caller's set stays unsorted and can be used again for the
// next case.
std::string Order(std::vector<DirListEntry> v, const char* letters, bool longLayout = true) {
    SortDirListing(v, letters, longLayout);
    std::string out;
    for (const auto& e : v) {
        if (!out.empty()) out += ' ';
        out += e.longName;
    }
    return out;
}

TEST(DirSort, LettersGiveTheOrder) {
    const std::vector<DirListEntry> set = {
        Entry("b10.txt", 300), Entry("b2.txt", 10), Entry("zdir", 0, true), Entry("empty.c", 0),
        Entry("adir", 0, true), Entry("a.tar.gz", 10),
    };
    // A minus turns round one key, while "r" turns round the whole order, ties included. The two
    // files of size 10 show it: "-s" still lists a.tar.gz before b2.txt, but "sr" lists b2.txt
    // first. Directories lead by default and in "s" and "e", mix with the files under "n", and go
    // last under "-g".
    struct Case {
        const char* letters;
        const char* order;
    } cases[] = {
        {"", "adir zdir a.tar.gz b2.txt b10.txt empty.c"},
        {"n", "a.tar.gz adir b2.txt b10.txt empty.c zdir"},
        {"an", "a.tar.gz adir b10.txt b2.txt empty.c zdir"},
        {"-n", "zdir empty.c b10.txt b2.txt adir a.tar.gz"},
        {"-s", "b10.txt a.tar.gz b2.txt adir zdir empty.c"},
        {"s", "adir zdir empty.c a.tar.gz b2.txt b10.txt"},
        {"e", "adir zdir empty.c a.tar.gz b2.txt b10.txt"},
        {"r", "empty.c b10.txt b2.txt a.tar.gz zdir adir"},
        {"-g", "a.tar.gz b2.txt b10.txt empty.c adir zdir"},
        {"sr", "b10.txt b2.txt a.tar.gz empty.c zdir adir"},
        {"c", "adir zdir a.tar.gz b2.txt b10.txt empty.c"},
    };
    for (const auto& c : cases) EXPECT_EQ(Order(set, c.letters), c.order) << c.letters;
}

TEST(DirSort, ExtensionByLayoutAndTwelveHourTimes) {
    // Short names take the text after the first dot, long names after the last.
    const std::vector<DirListEntry> names = {Entry("x.b.a", 0), Entry("y.a.c", 0), Entry(".z", 0)};
    EXPECT_EQ(Order(names, "e", true), ".z x.b.a y.a.c"); // after its leading dot ".z" has none
    // In the short layout the compared texts are "b.a" and "a.c", so y.a.c comes first. In the
    // long layout they are "a" and "c", which gives the opposite order.
    EXPECT_EQ(Order(names, "e", false), ".z y.a.c x.b.a");
    // 12:30a comes before 1:00a, which comes before 12:10p on the same day.
    const uint16_t day = (10 << 9) | (5 << 5) | 3;
    // The packed hour alone would mislead: 12 is a larger number than 1, yet 12:30a is the earlier
    // time. The sort has to count hour 12 as 0 and take the am/pm letter into account.
    const std::vector<DirListEntry> times = {
        Entry("noon", 0, false, day, (12 << 11) | (10 << 5), 'p'),
        Entry("one", 0, false, day, (1 << 11), 'a'),
        Entry("half", 0, false, day, (12 << 11) | (30 << 5), 'a'),
        Entry("older", 0, false, day - 1, (11 << 11), 'p'),
    };
    EXPECT_EQ(Order(times, "d"), "older half one noon");
    // The date counts under "t" as well. "older" has the latest clock time, 11 p.m., but lies a
    // day earlier and so ends up last in the descending order.
    EXPECT_EQ(Order(times, "-t"), "noon one half older");
    const std::vector<DirListEntry> described = {Entry("a", 0, false, 0, 0, ' ', "zeta"),
                                                 Entry("b", 0, false, 0, 0, ' ', "alpha")};
    EXPECT_EQ(Order(described, "i"), "b a");
    EXPECT_EQ(Order(described, "u"), "a b"); // "u" orders nothing; the reader skips the sort
}

std::string Numbered(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "f%d", i);
    return buf;
}

TEST(DirSort, LargeListingStaysOrdered) {
    std::vector<std::string> names;
    // 7919 shares no factor with 20000, so the products modulo 20000 give every number from 0 to
    // 19999 once, in scattered order. The largest product, about 158 million, still fits an int.
    for (int i = 0; i < 20000; ++i) names.push_back(Numbered((i * 7919) % 20000));
    std::vector<DirListEntry> v;
    // All names are stored before the first c_str() is taken, because a growing vector may move
    // its strings. The names also outlive the entries built from them.
    for (const auto& n : names) v.push_back(Entry(n.c_str(), 0));
    SortDirListing(v, "", true);
    // Numbers are compared by value, so position i must hold "f" followed by i. ASSERT stops at
    // the first mismatch instead of reporting thousands.
    for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(std::string(v[i].longName), Numbered(static_cast<int>(i)));
}

// On the 12-hour clock, hour 0 becomes 12 with 'a' and hour 23 becomes 11 with 'p'. On the 24-hour
// clock the hour is kept and the letter is a blank.
TEST(DirPackTime, TwelveAndTwentyFourHours) {
    struct Case {
        unsigned hour;
        bool hour24;
        unsigned packedHour;
        char amPm;
    } cases[] = {{0, false, 12, 'a'}, {11, false, 11, 'a'}, {12, false, 12, 'p'}, {23, false, 11, 'p'},
                 {0, true, 0, ' '},   {23, true, 23, ' '}};
    for (const auto& c : cases) {
        uint16_t date = 0, time = 0;
        char amPm = 0;
        PackDirTime(2026, 12, 21, c.hour, 59, 31, c.hour24, date, time, amPm);
        EXPECT_EQ(time >> 11, c.packedHour) << c.hour;
        EXPECT_EQ((time >> 5) & 0x3F, 59u);
        // Seconds are stored in steps of two, so 31 becomes 15.
        EXPECT_EQ(time & 0x1F, 15u);
        EXPECT_EQ(amPm, c.amPm);
        // The year is counted from 1980: 2026 gives 46, above four bits of month and five bits of
        // day.
        EXPECT_EQ(date, (46 << 9) | (12 << 5) | 21);
    }
}

// A number of at most three digits is kept. 1000 no longer fits and becomes 1K, rounded up from
// less than one unit; 1025 becomes 2K. 1023 * 1024 would be 1023K, four digits again, so it moves
// on to 1M.
TEST(DirSizeUnits, RoundsUpBy1024) {
    struct Case {
        uint64_t size;
        uint32_t value;
        char unit;
    } cases[] = {{0, 0, ' '}, {999, 999, ' '}, {1000, 1, 'K'}, {1025, 2, 'K'}, {1023 * 1024, 1023 > 999 ? 1 : 0, 'M'},
                 {999 * 1024, 999, 'K'}, {5ull << 30, 5, 'G'}};
    for (const auto& c : cases) {
        uint32_t v = 0;
        char u = 0;
        SizeInUnits(c.size, v, u);
        EXPECT_EQ(v, c.value) << c.size;
        EXPECT_EQ(u, c.unit) << c.size;
    }
}

// At width 80 the blank at 85 is out of reach and the tab at 70 wins. The blank at 40 lies too far
// left to be used, so that line is cut hard at width - 1, and no character is dropped there.
TEST(DirWrap, LastBlankFromColumn51) {
    std::string withBlank(100, 'x');
    withBlank[60] = ' ';
    withBlank[70] = '\t';
    withBlank[85] = ' ';
    std::string early(100, 'x');
    early[40] = ' ';
    struct Case {
        std::string line;
        int width;
        size_t cut;
        bool drop;
    } cases[] = {{withBlank, 80, 70, true}, {withBlank, 61, 60, true}, {early, 80, 79, false}, {std::string(100, 'y'), 80, 79, false}};
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if the call leaves it
        // unwritten.
        bool drop = !c.drop;
        EXPECT_EQ(DescriptionWrapPoint(c.line, c.width, drop), c.cut) << c.width;
        EXPECT_EQ(drop, c.drop);
    }
}

// When the entries don't divide evenly, the first columns take one more each: 7 entries in 3
// columns make columns of 3, 2 and 2, which read across as "0 3 5", "1 4 6" and "2".
TEST(DirVertical, ColumnsFillTopToBottom) {
    struct Case {
        long count;
        int columns;
        const char* rows;
    } cases[] = {
        {7, 3, "0 3 5|1 4 6|2"}, {6, 3, "0 2 4|1 3 5"}, {5, 2, "0 3|1 4|2"}, {1, 4, "0"}, {8, 3, "0 3 6|1 4 7|2 5"},
    };
    for (const auto& c : cases) {
        const long rows = (c.count + c.columns - 1) / c.columns;
        std::string out;
        for (long r = 0; r < rows; ++r) {
            if (r) out += "|";
            bool first = true;
            for (int col = 0; col < c.columns; ++col) {
                const long i = VerticalSlot(c.count, c.columns, r, col);
                // A negative index marks an empty slot. The slots to its right are empty too, so
                // the row ends here.
                if (i < 0) break;
                if (!first) out += ' ';
                out += std::to_string(i);
                first = false;
            }
        }
        EXPECT_EQ(out, c.rows) << c.count << "/" << c.columns;
    }
}

TEST(DirFooter, SingularAndGrouping) {
    SetThousandsSeparator(',');
    EXPECT_EQ(DirFooterLine(0, 0, 0), "             0 bytes in 0 files and 0 dirs");
    EXPECT_EQ(DirFooterLine(1234567, 1, 1), "     1,234,567 bytes in 1 file and 1 dir");
    // 5 << 32 needs more than 32 bits, and its grouped form fills the 14-character number field
    // exactly.
    EXPECT_EQ(DirFooterLine(5ull << 32, 2, 1000), "21,474,836,480 bytes in 2 files and 1,000 dirs");
    EXPECT_EQ(DirNumber(999, true), "999");
    EXPECT_EQ(DirNumber(1000, false), "1000");
}

TEST(DirNames, JustifiedAndAttributeLetters) {
    // The name is padded to eight characters and a blank stands in for the dot, so extensions line
    // up. Names without an extension and ".." are left unpadded.
    EXPECT_EQ(JustifyShortName("AB.C"), "AB       C");
    EXPECT_EQ(JustifyShortName("ABCDEFGH.TXT"), "ABCDEFGH TXT");
    EXPECT_EQ(JustifyShortName("NOEXT"), "NOEXT");
    EXPECT_EQ(JustifyShortName(".."), "..");
    EXPECT_EQ(AttributeLetters(0x00), "_____");
    // The letters stand in a fixed order that is not the bit order: 0x01, 0x02, 0x04, 0x20, then
    // 0x10. A clear bit shows as an underscore.
    EXPECT_EQ(AttributeLetters(0x37), "RHSAD");
    EXPECT_EQ(AttributeLetters(0x21), "R__A_");
}

TEST(DirColours, PatternsWordsAndFirstMatch) {
    const auto rules = ParseDirColours("exe com:bri red; txt : green on blue;dirs:yellow; *:cyan", 0x17);
    // "exe com" counts as two rules, which makes five. The low four bits hold the text colour and
    // the next ones the background: "bri red" on the base 0x17 keeps background 1 and gives 0x1C.
    ASSERT_EQ(rules.size(), 5u);
    struct Case {
        const char* name;
        bool dir;
        int colour;
    } cases[] = {
        {"run.exe", false, 0x1C}, {"x.COM", false, 0x1C}, {"read.me.txt", false, 0x12},
        {"folder", true, 0x16},   {"plain.c", false, 0x13}, {"noext", false, 0x13},
    };
    for (const auto& c : cases) {
        DirListEntry e = Entry(c.name, 0, c.dir);
        EXPECT_EQ(DirEntryColour(rules, e, true), c.colour) << c.name;
    }
    EXPECT_TRUE(ParseDirColours("", 7).empty());
    const auto hidden = ParseDirColours("hidden:red", 0x07);
    DirListEntry h = Entry("secret.txt", 0);
    // No rule fits an entry without the hidden bit 0x02, and -1 reports that.
    EXPECT_EQ(DirEntryColour(hidden, h, true), -1);
    h.attributes |= 0x02;
    EXPECT_EQ(DirEntryColour(hidden, h, true), 0x04);
}

TEST(DirDescriptions, FileLines) {
    // Keys are upper-cased, the first line for a name wins, character 4 ends a description and
    // character 26 ends the whole file. The literal is split after \x1a because the following 'c'
    // would otherwise be read as another hex digit.
    const auto table = ParseDescriptionFile("a.txt First file\r\n\"two words.txt\" Quoted\x04hidden ext\r\n"
                                            "nodesc\r\nA.TXT second line loses\nb.txt   padded\n\x1a" "c.txt after end\r\n");
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.at("A.TXT"), "First file");
    EXPECT_EQ(table.at("TWO WORDS.TXT"), "Quoted");
    EXPECT_EQ(table.at("B.TXT"), "padded");
    EXPECT_EQ(table.count("C.TXT"), 0u);
    // A description is cut to 512 characters.
    EXPECT_EQ(ParseDescriptionFile(std::string("x ") + std::string(600, 'd')).at("X").size(), 512u);
}

} // namespace
