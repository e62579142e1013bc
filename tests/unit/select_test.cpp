// SELECT's pure pieces: splitting the command text, the marking keys and the order they
// give, moving through pages, the computed command length, the built lines with their
// quotes, and the texts of the list rows and the two status rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/files/dates.h"
#include "shell/files/dir.h"
#include "shell/tools/select.h"

namespace {

TEST(SelectSplit, PrefixListSuffix) {
    struct Case {
        const char* text;
        bool ok;
        const char* prefix;
        const char* list;
        const char* suffix;
        char open;
    } cases[] = {
        {"copy (*.txt) a:", true, "copy ", "*.txt", " a:", '('},
        {"del [*.bak]", true, "del ", "*.bak", "", '['},
        {"(*.bat)", true, "", "*.bat", "", '('},
        // Brackets of the same kind nest; back-quotes and "[...]" hide a closing bracket.
        {"echo (a(1).txt b.txt) x", true, "echo ", "a(1).txt b.txt", " x", '('},
        {"echo (`a)b` c) d", true, "echo ", "`a)b` c", " d", '('},
        {"echo (%@lower[X)Y].txt) z", true, "echo ", "%@lower[X)Y].txt", " z", '('},
        {"type [a[1].txt] | more", true, "type ", "a[1].txt", " | more", '['},
        {"echo [(x] y)", true, "echo ", "(x", " y)", '['},
        {"copy *.txt a:", false, "", "", "", '('},
        {"copy (*.txt a:", false, "", "", "", '('},
        {"copy (`*.txt) a:", false, "", "", "", '('},
        {"del [*.bak", false, "", "", "", '('},
    };
    for (const auto& c : cases) {
        SelectParts parts;
        ASSERT_EQ(SplitSelectText(c.text, parts), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(parts.prefix, c.prefix) << c.text;
        EXPECT_EQ(parts.list, c.list) << c.text;
        EXPECT_EQ(parts.suffix, c.suffix) << c.text;
        EXPECT_EQ(parts.open, c.open) << c.text;
    }
}

// A table of files (and directories, names ending in "\") with sizes.
struct Fixture {
    std::vector<std::string> names;
    std::vector<DirListEntry> entries;
    explicit Fixture(std::vector<std::string> list, uint64_t size = 100) : names(std::move(list)) {
        for (auto& n : names) {
            DirListEntry e;
            if (!n.empty() && n.back() == '\\') {
                n.pop_back();
                e.attributes = 0x10;
            } else {
                e.attributes = 0x20;
                e.size = size;
            }
            entries.push_back(e);
        }
        for (size_t i = 0; i < names.size(); ++i) {
            entries[i].longName = names[i].c_str();
            std::snprintf(entries[i].shortName, sizeof entries[i].shortName, "%s", names[i].c_str());
        }
    }
};

// Keys as letters: v Down, ^ Up, d PgDn, u PgUp, h Home, e End, < Left, > Right, x Esc,
// \r Enter; anything else is the character itself.
KeyCode KeyOf(char c) {
    switch (c) {
    case 'v': return KeyDown;
    case '^': return KeyUp;
    case 'd': return KeyPgDn;
    case 'u': return KeyPgUp;
    case 'h': return KeyHome;
    case 'e': return KeyEnd;
    case '<': return KeyLeft;
    case '>': return KeyRight;
    case 'x': return KeyEsc;
    default: return static_cast<unsigned char>(c);
    }
}

// The results of the keys, one letter each: . go on, B beep, F finish, C cancel, O other.
std::string Press(SelectPicker& p, const char* keys) {
    std::string out;
    for (const char* k = keys; *k; ++k) out += ".BFCO"[PickerKey(p, KeyOf(*k))];
    return out;
}

std::string MarkedNames(const Fixture& f) {
    std::string out;
    for (size_t i : MarkedInOrder(f.entries)) out += f.names[i] + " ";
    return out;
}

SelectParts Parts(const char* text) {
    SelectParts parts;
    SplitSelectText(text, parts);
    return parts;
}

TEST(SelectPicker, MarkingKeysAndRunOrder) {
    struct Case {
        const char* keys;
        const char* results;
        const char* marked; // in mark order
        uint16_t highest;
    } cases[] = {
        {"\r", "F", "a ", 1},                      // Enter alone takes the highlighted file
        {"vv\r", "..F", "c ", 1},
        {"vv ^^^  \r", "........F", "c a b ", 3}, // c, then a, then b: run in that order
        {"^", "B", "", 0},
        {" ^ \r", "...F", "", 1},                  // a mark was given, so Enter adds none
        {"v*\r", "..F", "c d e ", 3},              // "*" passes over the directories a and b
        {"vvv *\r", ".....F", "c e ", 3},          // d marked, then "*" clears it
        {"vvvv+-\r", "......F", "", 1},            // at the last entry "-" stays, no beep
        {"  /\r", "...F", "c ", 1},               // "/" starts the numbers again
        {"  x", "..C", "", 2},                     // Esc leaves nothing marked
        {"q", "O", "", 0},
    };
    for (const auto& c : cases) {
        Fixture f({"a", "b", "c", "d", "e"});
        // Directories for the "*" cases: a and b.
        f.entries[0].attributes = f.entries[1].attributes = 0x10;
        if (std::string(c.keys).find('*') == std::string::npos) f.entries[0].attributes = f.entries[1].attributes = 0x20;
        SelectPicker p;
        OpenPicker(p, f.entries, 3, Parts("echo (*)"), 3, true);
        EXPECT_EQ(Press(p, c.keys), c.results) << c.keys;
        EXPECT_EQ(MarkedNames(f), c.marked) << c.keys;
        EXPECT_EQ(p.highestMark, c.highest) << c.keys;
        EXPECT_EQ(p.marked, static_cast<long>(MarkedInOrder(f.entries).size())) << c.keys;
    }
}

TEST(SelectPicker, StarClearsTheMarkedAndNumbersTheRest) {
    Fixture f({"a", "b", "c"});
    SelectPicker p;
    OpenPicker(p, f.entries, 10, Parts("echo (*)"), 3, true);
    Press(p, "v *");
    EXPECT_EQ(f.entries[0].mark, 2);
    EXPECT_EQ(f.entries[1].mark, 0);
    EXPECT_EQ(f.entries[2].mark, 3);
    EXPECT_EQ(MarkedNames(f), "a c ");
}

TEST(SelectPicker, MovingThroughPages) {
    struct Case {
        const char* keys;
        long current, first;
        const char* results;
    } cases[] = {
        {"^", 0, 0, "B"},
        {"vvvv", 4, 2, "...."},    // the list scrolls by one row
        {"d", 3, 3, "."},
        {"dd", 6, 6, ".."},
        {"ddd", 9, 9, "..."},
        {"dddd", 9, 9, "...."},    // not past the last entry
        {"ddu", 3, 3, "..."},
        {"du", 0, 0, ".."},
        {"e", 9, 7, "."},
        {"ev", 9, 7, ".B"},
        {"e^^^^", 5, 5, "....."},
        {"eh", 0, 0, ".."},
        {"vvvvvvvv          ", 9, 7, ".................."},
    };
    for (const auto& c : cases) {
        Fixture f({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
        SelectPicker p;
        OpenPicker(p, f.entries, 3, Parts("echo (*)"), 3, true);
        EXPECT_EQ(Press(p, c.keys), c.results) << c.keys;
        EXPECT_EQ(p.current, c.current) << c.keys;
        EXPECT_EQ(p.first, c.first) << c.keys;
    }
}

TEST(SelectPicker, DescriptionShiftStaysInRange) {
    Fixture f({"a"});
    SelectPicker p;
    OpenPicker(p, f.entries, 3, Parts("echo (*)"), 3, true);
    Press(p, "<");
    EXPECT_EQ(p.shift, 0);
    Press(p, ">>");
    EXPECT_EQ(p.shift, 16);
    for (int i = 0; i < 100; ++i) Press(p, ">");
    EXPECT_EQ(p.shift, 512);
    Press(p, "h");
    EXPECT_EQ(p.shift, 0);
}

TEST(SelectPicker, PagesOfTwentyThreeEntries) {
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i) names.push_back(std::to_string(100 + i));
    Fixture f(names);
    SelectPicker p;
    OpenPicker(p, f.entries, 25 - 2, Parts("echo (*)"), 3, true);
    long page = 0, pages = 0;
    PickerPage(p, page, pages);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(pages, 2);
    Press(p, "e");
    PickerPage(p, page, pages);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(pages, 2);
}

TEST(SelectPicker, ComputedLengthAndKilobytes) {
    // "[" form: each mark adds directory part + name + 1; "(" form: a fixed length.
    Fixture f({"one.txt", "three.txt", "dir\\"}, 1025);
    SelectPicker p;
    OpenPicker(p, f.entries, 10, Parts("del [*] /q"), 6, true);
    EXPECT_EQ(p.length, 7u); // "del " + " /q"
    Press(p, " ");
    EXPECT_EQ(p.length, 7u + 6 + 7 + 1);
    EXPECT_EQ(p.markedKilobytes, 2u); // 1025 bytes round up to 2K
    Press(p, " ");
    EXPECT_EQ(p.length, 7u + 6 + 7 + 1 + 6 + 9 + 1);
    Press(p, " ");
    EXPECT_EQ(p.markedKilobytes, 4u); // a directory adds 0K
    Press(p, "/");
    EXPECT_EQ(p.length, 7u);
    EXPECT_EQ(p.marked, 0);
    EXPECT_EQ(p.markedKilobytes, 0u);

    OpenPicker(p, f.entries, 10, Parts("copy (*) a:"), 6, true);
    EXPECT_EQ(p.length, 5u + 3 + 6 + 13);
    Press(p, "  ");
    EXPECT_EQ(p.length, 5u + 3 + 6 + 13);

    // The short names go in outside the long-name layout.
    std::snprintf(f.entries[0].shortName, sizeof f.entries[0].shortName, "ONE~1.TXT");
    OpenPicker(p, f.entries, 10, Parts("del [*]"), 6, false);
    Press(p, " ");
    EXPECT_EQ(p.length, 4u + 6 + 9 + 1);
}

TEST(SelectPicker, LongSelectionReachesTheLimit) {
    // 60 names of 10 characters in a directory part of 6: 60 * 17 + 4 = 1024.
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) names.push_back("file" + std::to_string(100000 + i));
    Fixture f(names);
    SelectPicker p;
    OpenPicker(p, f.entries, 10, Parts("del [*]"), 6, true);
    Press(p, "*");
    EXPECT_EQ(p.length, 1024u);
    Press(p, "e-");
    EXPECT_EQ(p.length, 1007u);
}

TEST(SelectLines, PerFileAndAllTogetherWithQuotes) {
    struct Case {
        const char* command;
        const char* dir;
        std::vector<std::string> names;
        std::vector<std::string> lines;
    } cases[] = {
        {"copy (*.txt) a:", "C:\\d\\", {"x.txt", "y.txt"}, {"copy C:\\d\\x.txt a:", "copy C:\\d\\y.txt a:"}},
        {"del [*.bak]", "C:\\d\\", {"x.bak", "y.bak"}, {"del C:\\d\\x.bak C:\\d\\y.bak "}},
        {"copy [*] a:", "C:\\", {"x"}, {"copy C:\\x  a:"}},
        {"type (*)", "C:\\d\\", {"my file.txt", "a+b.txt", "a,b", "a=b"},
         {"type \"C:\\d\\my file.txt\"", "type \"C:\\d\\a+b.txt\"", "type \"C:\\d\\a,b\"", "type \"C:\\d\\a=b\""}},
        // One run for all: blanks, tabs and commas need quotes, "+" and "=" do not.
        {"del [*]", "C:\\d\\", {"my file", "a+b", "a=b"}, {"del \"C:\\d\\my file\" C:\\d\\a+b C:\\d\\a=b "}},
        // A blank in the directory part quotes the whole name too.
        {"type (*)", "C:\\my dir\\", {"x"}, {"type \"C:\\my dir\\x\""}},
        {"del [*]", "C:\\my dir\\", {"x"}, {"del \"C:\\my dir\\x\" "}},
        {"echo (*)", "C:\\d\\", {}, {}},
    };
    for (const auto& c : cases) {
        Fixture f(c.names);
        SelectPicker p;
        OpenPicker(p, f.entries, 10, Parts(c.command), std::strlen(c.dir), true);
        for (size_t i = 0; i < c.names.size(); ++i) Press(p, " ");
        EXPECT_EQ(BuildSelectLines(Parts(c.command), c.dir, f.entries, true), c.lines) << c.command;
    }
}

TEST(SelectLines, NothingMarkedRunsNothing) {
    Fixture f({"a", "b"});
    SelectPicker p;
    OpenPicker(p, f.entries, 10, Parts("del [*]"), 3, true);
    Press(p, " x");
    EXPECT_TRUE(BuildSelectLines(Parts("del [*]"), "C:\\", f.entries, true).empty());
}

TEST(SelectRows, ShortAndLongLayouts) {
    Fixture f({"report.txt", "sub\\"}, 1234567);
    DirListEntry& file = f.entries[0];
    file.date = static_cast<uint16_t>(((2024 - 1980) << 9) | (3 << 5) | 7);
    file.time = static_cast<uint16_t>((9 << 11) | (5 << 5));
    file.amPm = 'a';
    file.mark = 1;
    file.description = "Quarterly figures";
    char dateText[16] = {};
    FormatDate(dateText, 3, 7, 2024);
    const std::string date = dateText;
    ASSERT_EQ(date.size(), 8u);

    const std::string shortRow = SelectEntryRow(file, true, 80, 0, false, ':');
    ASSERT_EQ(shortRow.size(), 80u);
    EXPECT_EQ(shortRow.substr(0, 39), "\x10report.txt    1234567  " + date + "  9:05a");
    EXPECT_EQ(shortRow.substr(39), " Quarterly figures" + std::string(80 - 57, ' '));
    // 24-hour times; the description shown from the shift on.
    EXPECT_EQ(SelectEntryRow(file, true, 80, 8, true, ':').substr(22, 27), "  " + date + "   9:05 y figures");

    // A description longer than width - 40 is cut to width - 41 and marked.
    file.description = "0123456789012345678901234567890123456789ABCDEF";
    EXPECT_EQ(SelectEntryRow(file, true, 80, 0, true, ':').substr(39), " 012345678901234567890123456789012345678\x10");
    EXPECT_EQ(SelectEntryRow(file, true, 80, 8, true, ':').substr(39),
              " 89012345678901234567890123456789ABCDEF" + std::string(2, ' '));

    const std::string longRow = SelectEntryRow(file, false, 80, 0, false, ':');
    ASSERT_EQ(longRow.size(), 80u);
    EXPECT_EQ(longRow.substr(0, 46), "\x10report.txt" + std::string(35, ' '));
    const std::string size = DirNumber(1234567, true);
    EXPECT_EQ(longRow.substr(46), std::string(15 - size.size(), ' ') + size + "  " + date + "   9:05a ");

    const std::string dirRow = SelectEntryRow(f.entries[1], false, 80, 0, true, ':');
    EXPECT_EQ(dirRow.substr(0, 46), " sub" + std::string(42, ' '));
    EXPECT_EQ(dirRow.substr(46, 15), "        <DIR>  ");
    EXPECT_EQ(SelectEntryRow(f.entries[1], true, 80, 0, true, ':').substr(0, 22), " sub" + std::string(9, ' ') + " <DIR>   ");
}

TEST(SelectRows, StatusAndCommandRows) {
    const std::string status = SelectStatusRow(80, 41, 2, 3);
    ASSERT_EQ(status.size(), 80u);
    EXPECT_EQ(status.substr(0, 24), "  41 chars \xB3 Cursor keys");
    EXPECT_EQ(status.substr(66), "Page  2 of  3 ");

    SelectParts parts = Parts("copy (*.txt b*.txt) a:");
    const std::string command = SelectCommandRow(80, parts, 12, 1234);
    ASSERT_EQ(command.size(), 80u);
    EXPECT_EQ(command.substr(0, 22), "copy (*.txt b*.txt) a:");
    const std::string kilobytes = DirNumber(1234, true);
    EXPECT_EQ(command.substr(52), "  Marked:   12 files " + std::string(6 - kilobytes.size(), ' ') + kilobytes + "K");
}

} // namespace
