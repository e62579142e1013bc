// The line editor's pure logic: insert and overstrike against the length limit, digits-only
// input, deletions and replacements, the word-movement rule, and the plain-line history
// blocks (stepping, prefix search with wrapping, recording with eviction, the directory
// history's single newest entry).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/input/editbuf.h"

namespace {

struct Line {
    char buf[64] = {};
    EditText e{};
    Line(const char* text, int max, bool insert) {
        std::strcpy(buf, text);
        e = EditText{buf, static_cast<int>(std::strlen(buf)), max, static_cast<int>(std::strlen(buf)), insert};
    }
};

TEST(EditText, InsertAndOverstrikeAtTheLimit) {
    Line full("abc", 3, true);
    EXPECT_FALSE(EditInsertChar(full.e, 'x', false)); // the 4th character is refused
    full.e.cursor = 1;
    EXPECT_FALSE(EditInsertChar(full.e, 'x', false)); // inserting anywhere is refused
    full.e.insert = false;
    EXPECT_TRUE(EditInsertChar(full.e, 'x', false)); // replacing is not
    EXPECT_STREQ(full.buf, "axc");
    EXPECT_EQ(full.e.cursor, 2);
    full.e.cursor = 3;
    EXPECT_FALSE(EditInsertChar(full.e, 'y', false)); // overstrike at the end appends

    Line ins("ac", 10, true);
    ins.e.cursor = 1;
    EXPECT_TRUE(EditInsertChar(ins.e, 'b', false));
    EXPECT_STREQ(ins.buf, "abc");
    EXPECT_EQ(ins.e.length, 3);
    EXPECT_EQ(ins.e.cursor, 2);
}

TEST(EditText, DigitsOnly) {
    Line l("", 10, true);
    EXPECT_TRUE(EditInsertChar(l.e, '7', true));
    EXPECT_FALSE(EditInsertChar(l.e, 'a', true));
    EXPECT_FALSE(EditInsertChar(l.e, ' ', true));
    EXPECT_STREQ(l.buf, "7");
}

TEST(EditText, DeleteAndReplace) {
    Line l("hello world", 20, true);
    EditDeleteRange(l.e, 5, 11);
    EXPECT_STREQ(l.buf, "hello");
    EXPECT_EQ(l.e.cursor, 5);
    EditDeleteRange(l.e, 3, 99); // clipped to the text
    EXPECT_STREQ(l.buf, "hel");
    EXPECT_EQ(l.e.length, 3);

    EditReplaceFrom(l.e, 1, "ong text that is too long for twenty");
    EXPECT_EQ(l.e.length, 20);
    EXPECT_EQ(std::string(l.buf), "hong text that is to");

    Line r("copy a.t b", 20, true);
    EXPECT_TRUE(EditReplaceRange(r.e, 5, 8, "alpha.txt"));
    EXPECT_STREQ(r.buf, "copy alpha.txt b");
    EXPECT_EQ(r.e.cursor, 14);
    EXPECT_FALSE(EditReplaceRange(r.e, 5, 14, "a_much_longer_name.txt")); // would reach max
    EXPECT_STREQ(r.buf, "copy alpha.txt b");
    Line edge("abc", 5, true);
    EXPECT_FALSE(EditReplaceRange(edge.e, 3, 3, "de")); // reaching max exactly is refused
    EXPECT_TRUE(EditReplaceRange(edge.e, 3, 3, "d"));
}

TEST(WordMovement, LeftAndRight) {
    const char* t = "ab.cd ef";
    const int len = 8;
    // Ctrl+Left from the end stops before e, then c, then a.
    std::vector<int> left;
    for (int p = len; p > 0;) left.push_back(p = WordLeftPos(t, p));
    EXPECT_EQ(left, (std::vector<int>{6, 3, 0}));
    std::vector<int> right;
    for (int p = 0; p < len;) right.push_back(p = WordRightPos(t, len, p));
    EXPECT_EQ(right, (std::vector<int>{3, 6, 8}));

    EXPECT_EQ(WordLeftPos("a   b", 4), 0);      // runs of blanks are passed
    EXPECT_EQ(WordRightPos("a   b", 5, 0), 4);  // and stop only before the next word
    EXPECT_EQ(WordLeftPos("x\tyz", 4), 2);      // a tab is a blank
    EXPECT_EQ(WordLeftPos("", 0), 0);
    EXPECT_EQ(WordRightPos("ab", 2, 2), 2);
    EXPECT_EQ(WordLeftPos("caf\xe9 x", 5), 0);  // characters above 127 are word characters
}

TEST(WordMovement, Punctuation) {
    const std::string punct = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    for (char c : punct) EXPECT_TRUE(IsEditPunct(static_cast<unsigned char>(c))) << c;
    for (char c : std::string("aZ09 \t")) EXPECT_FALSE(IsEditPunct(static_cast<unsigned char>(c))) << c;
    EXPECT_FALSE(IsEditPunct(0xE9));
}

// A block of the given lines, terminator included, in a zero-filled buffer.
std::vector<char> Block(std::initializer_list<const char*> lines, size_t capacity = 256) {
    std::vector<char> b(capacity, '\0');
    size_t at = 0;
    for (const char* l : lines) {
        std::strcpy(b.data() + at, l);
        at += std::strlen(l) + 1;
    }
    return b;
}

std::vector<std::string> Entries(const std::vector<char>& b) {
    std::vector<std::string> out;
    for (const char* p = b.data(); *p != '\0'; p += std::strlen(p) + 1) out.emplace_back(p);
    return out;
}

TEST(HistoryBlock, Stepping) {
    auto b = Block({"one", "two", "three"});
    const char* s = b.data();
    EXPECT_STREQ(s + PrevHistoryEntry(s, -1), "three");
    EXPECT_STREQ(s + PrevHistoryEntry(s, 4), "one");
    EXPECT_STREQ(s + PrevHistoryEntry(s, 0), "three"); // wraps from the oldest
    EXPECT_STREQ(s + PrevHistoryEntry(s, 5), "two");   // inside an entry: that entry
    EXPECT_STREQ(s + NextHistoryEntry(s, -1), "one");
    EXPECT_STREQ(s + NextHistoryEntry(s, 5), "three");
    EXPECT_STREQ(s + NextHistoryEntry(s, 8), "one");   // wraps from the newest
    auto empty = Block({});
    EXPECT_EQ(PrevHistoryEntry(empty.data(), -1), 0);
    EXPECT_EQ(NextHistoryEntry(empty.data(), -1), 0);
}

TEST(HistoryBlock, PrefixSearch) {
    auto b = Block({"dir /w", "copy a b", "DIR c:", "echo hi"});
    const char* s = b.data();
    int p = SearchHistory(s, -1, "dir", true);
    ASSERT_GE(p, 0);
    EXPECT_STREQ(s + p, "DIR c:");
    p = SearchHistory(s, p, "dir", true);
    EXPECT_STREQ(s + p, "dir /w");
    p = SearchHistory(s, p, "dir", true); // wraps to the newest match
    EXPECT_STREQ(s + p, "DIR c:");
    EXPECT_EQ(SearchHistory(s, -1, "xcopy", true), -1);

    // An empty prefix walks every entry, newest first, and wraps.
    std::vector<std::string> seen;
    p = -1;
    for (int i = 0; i < 5; ++i) seen.emplace_back(s + (p = SearchHistory(s, p, "", true)));
    EXPECT_EQ(seen, (std::vector<std::string>{"echo hi", "DIR c:", "copy a b", "dir /w", "echo hi"}));
    // Down goes forwards from the oldest.
    EXPECT_STREQ(s + SearchHistory(s, -1, "", false), "dir /w");
    EXPECT_STREQ(s + SearchHistory(s, 0, "", false), "copy a b");
    // An unchanged recall leaves the position one into the entry; Up shows it again.
    const int copy = SearchHistory(s, -1, "copy", true);
    EXPECT_STREQ(s + SearchHistory(s, copy + 1, "", true), "copy a b");
    auto empty = Block({});
    EXPECT_EQ(SearchHistory(empty.data(), -1, "", true), -1);
}

TEST(HistoryBlock, RecordingAndEviction) {
    auto b = Block({"aaaa", "bbbb", "cccc"}, 256);
    EXPECT_FALSE(AddLineToBlock(b.data(), 256, std::string(254, 'x'), 0)); // can never fit
    EXPECT_EQ(Entries(b).size(), 3u);
    EXPECT_TRUE(AddLineToBlock(b.data(), 256, std::string(253, 'y'), 0)); // evicts everything older
    EXPECT_EQ(Entries(b), (std::vector<std::string>{std::string(253, 'y')}));

    auto c = Block({"11111", "22222", "33333"}, 24);
    // used 18 + 4 + 2 = 24 is not below 24: only the oldest goes.
    EXPECT_TRUE(AddLineToBlock(c.data(), 24, "abcd", 0));
    EXPECT_EQ(Entries(c), (std::vector<std::string>{"22222", "33333", "abcd"}));

    const struct {
        const char* line;
        uint32_t minLength;
    } refused[] = {{"", 0}, {"@echo off", 0}, {"dir", 4}};
    for (const auto& r : refused) {
        auto d = Block({"keep"});
        EXPECT_FALSE(AddLineToBlock(d.data(), 256, r.line, r.minLength)) << r.line;
        EXPECT_EQ(Entries(d), (std::vector<std::string>{"keep"}));
    }
    auto dup = Block({"x1"});
    EXPECT_TRUE(AddLineToBlock(dup.data(), 256, "x1", 0)); // duplicates are allowed
    EXPECT_EQ(Entries(dup).size(), 2u);
}

TEST(HistoryBlock, DirectoryHistory) {
    // Starting in D:\, CD D:\A, CD D:\B, CD D:\A, CD D:\ each record the directory left.
    auto b = Block({}, 256);
    for (const char* left : {"D:\\", "D:\\A", "D:\\B", "d:\\a"}) EXPECT_TRUE(AddDirToBlock(b.data(), 256, left));
    EXPECT_EQ(Entries(b), (std::vector<std::string>{"D:\\", "D:\\B", "d:\\a"}));

    auto small = Block({"C:\\ONE", "C:\\TWO"}, 20);
    EXPECT_TRUE(AddDirToBlock(small.data(), 20, "C:\\THREE"));
    EXPECT_EQ(Entries(small), (std::vector<std::string>{"C:\\TWO", "C:\\THREE"}));
    EXPECT_FALSE(AddDirToBlock(small.data(), 20, std::string(18, 'z')));

    auto r = Block({"a", "bb", "c"});
    RemoveHistoryEntry(r.data(), 3); // inside "bb"
    EXPECT_EQ(Entries(r), (std::vector<std::string>{"a", "c"}));
}

TEST(HistoryBlock, StalePositions) {
    // A shared list emptied or shortened by another shell leaves old text behind its
    // terminator; a position kept from before must not reach it.
    auto b = Block({"first", "second"});
    b[0] = '\0'; // emptied: "irst" and "second" remain as stale bytes
    EXPECT_FALSE(ValidHistoryPosition(b.data(), 6));
    EXPECT_EQ(SearchHistory(b.data(), 6, "", true), -1);
    RemoveHistoryEntry(b.data(), 6);
    EXPECT_EQ(b[0], '\0');
    EXPECT_STREQ(b.data() + 6, "second");

    auto c = Block({"one", "two", "three"});
    RemoveHistoryEntry(c.data(), 8); // now "one", "two"; offset 8 lies past the end
    EXPECT_FALSE(ValidHistoryPosition(c.data(), 8));
    EXPECT_TRUE(ValidHistoryPosition(c.data(), 5));
    EXPECT_STREQ(c.data() + SearchHistory(c.data(), 8, "", true), "two"); // searched from the newest
}

} // namespace
