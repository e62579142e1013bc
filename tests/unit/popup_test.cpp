// Popup windows and the list picker without the console: the highlight colour, the text
// layout inside the frame, the scroll-bar thumb, the page position and deleting an entry
// from a history list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shell/console/popup.h"
#include "shell/input/history.h"
#include "shell/input/popup_select.h"
#include "shell/vars/lists.h"

namespace {

TEST(PopupTest, HighlightExchangesTheColoursWithoutIntensityOrBlink) {
    struct Case {
        int colour, highlight;
    } cases[] = {{0x1F, 0x71}, {0x70, 0x07}, {0xCE, 0x64}, {0x07, 0x70}, {0x88, 0x00}};
    for (const Case& c : cases) EXPECT_EQ(HighlightOf(c.colour), c.highlight) << c.colour;
}

TEST(PopupTest, TextLayoutShiftsClipsAndExpandsTabs) {
    struct Case {
        const char* text;
        int col, hshift, width;
        const char* shown;
    } cases[] = {
        {"abc", 0, 0, 10, "abc"},
        {"abcdef", 0, 2, 3, "cde"},
        {"abcdef", 0, 0, 4, "abcd"},
        {"a\tb", 0, 0, 20, "a       b"},
        {"a\tb", 0, 4, 20, "    b"},
        {"\tx", 3, 0, 20, "     x"}, // tab stops count from the inner area's left
        {"abc", 0, 8, 10, ""},
        {"abcdef", 2, 0, 5, "abc"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(LayoutPopupText(c.text, c.col, c.hshift, c.width, out), c.col);
        EXPECT_EQ(out, c.shown) << c.text << " col " << c.col << " shift " << c.hshift;
    }
}

TEST(PopupTest, ScrollThumbPosition) {
    struct Case {
        int selected, count, track, cell;
    } cases[] = {
        {1, 100, 8, 1}, {2, 100, 8, 2}, {50, 100, 8, 4}, {99, 100, 8, 7}, {100, 100, 8, 8},
        {1, 5, 1, 1},   {5, 5, 1, 1},   {3, 4, 2, 1},    {2000000, 2000000, 2000, 2000},
    };
    for (const Case& c : cases) EXPECT_EQ(ScrollThumbCell(c.selected, c.count, c.track), c.cell) << c.selected << "/" << c.count;
}

TEST(PopupTest, PageMovesJustEnoughToShowTheSelection) {
    struct Case {
        int first, selected, height, result;
    } cases[] = {{0, 5, 10, 0}, {0, 10, 10, 1}, {0, 25, 10, 16}, {10, 9, 10, 9}, {10, 0, 10, 0}, {3, 3, 1, 3}, {3, 4, 0, 4}};
    for (const Case& c : cases) EXPECT_EQ(PageFirst(c.first, c.selected, c.height), c.result) << c.first << " " << c.selected;
}

TEST(PopupTest, ListWindowsAreMovedOntoTheScreenAndShortenedToTheirEntries) {
    struct Case {
        int top, left, height, width, count;
        BoxRect frame;
    } cases[] = {
        {20, 40, 12, 36, 100, {10, 40, 23, 77}}, // 25 rows: the frame ends on row 23, the shadow on 24
        {1, 40, 12, 36, 3, {1, 40, 5, 77}},      // three entries: three inner rows
        {1, 60, 5, 36, 10, {1, 40, 7, 77}},      // moved left to leave two columns for the shadow
        {1, 10, 5, 100, 10, {1, 0, 7, 77}},      // wider than the screen: cut
        {5, 10, 40, 10, 100, {0, 10, 23, 21}},   // taller than the screen: cut
        {-5, -3, 2, 2, 5, {0, 0, 3, 3}},
        {1, 1, 0, 0, 5, {1, 1, 3, 3}},           // at least one inner row and column
    };
    for (const Case& c : cases) {
        const BoxRect f = PlacePopup(c.top, c.left, c.height, c.width, c.count, 24, 80);
        EXPECT_EQ(f.top, c.frame.top) << c.top << "," << c.left;
        EXPECT_EQ(f.left, c.frame.left) << c.top << "," << c.left;
        EXPECT_EQ(f.bottom, c.frame.bottom) << c.top << "," << c.left;
        EXPECT_EQ(f.right, c.frame.right) << c.top << "," << c.left;
    }
}

// A private history list for one test, put back afterwards.
struct HistoryFixture {
    VarList saved = Lists.HistoryList;
    int savedPosition = Recall.HistoryPosition;
    char block[64] = {};
    explicit HistoryFixture(std::initializer_list<const char*> lines) {
        size_t at = 0;
        for (const char* l : lines) {
            std::memcpy(block + at, l, std::strlen(l) + 1);
            at += std::strlen(l) + 1;
        }
        Lists.HistoryList = VarList{};
        Lists.HistoryList.start = block;
        Lists.HistoryList.capacity = sizeof block;
        Lists.HistoryList.limit = sizeof block;
    }
    ~HistoryFixture() {
        Lists.HistoryList = saved;
        Recall.HistoryPosition = savedPosition;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const char* p = block; *p != '\0'; p += std::strlen(p) + 1) out.emplace_back(p);
        return out;
    }
};

TEST(PopupTest, DeletingAHistoryEntryRemovesItFromTheListAndTheWindow) {
    HistoryFixture history{"dir", "echo one", "type x", "echo two"};
    // The window shows the lines beginning with "echo" and the last one.
    const char* entries[] = {history.block + 4, history.block + 20, history.block + 13};
    std::sort(entries, entries + 3);
    int count = 3;
    Recall.HistoryPosition = 20; // "echo two", after the deleted line
    ASSERT_TRUE(DeleteListEntry(entries, count, 0));
    EXPECT_EQ(history.Lines(), (std::vector<std::string>{"dir", "type x", "echo two"}));
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(entries[0], "type x");
    EXPECT_STREQ(entries[1], "echo two");
    EXPECT_EQ(Recall.HistoryPosition, 11);
    // Deleting the recalled line forgets the recall position.
    ASSERT_TRUE(DeleteListEntry(entries, count, 1));
    EXPECT_EQ(history.Lines(), (std::vector<std::string>{"dir", "type x"}));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Recall.HistoryPosition, -1);
}

TEST(PopupTest, EntriesOutsideTheHistoriesAreNotDeleted) {
    HistoryFixture history{"dir"};
    const char* name = "file.txt";
    const char* entries[] = {name};
    int count = 1;
    EXPECT_FALSE(DeleteListEntry(entries, count, 0));
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(DeleteListEntry(entries, count, 1)); // past the end
    EXPECT_EQ(history.Lines(), (std::vector<std::string>{"dir"}));
}

} // namespace
