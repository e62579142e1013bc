// The view buffer over real temporary files: the display-line model (line ends, tabs, the
// width limit), moving and counting lines, hexadecimal lines, the search patterns, and the
// block sliding by halves over a file larger than the block.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/text/handles.h"
#include "shell/tools/view_buffer.h"
#include "std_streams.h"

namespace {

// A temporary file opened in a fresh view buffer; both go when the object does.
class ViewedFile {
public:
    // The data goes to disk byte for byte, then the view is allocated, set up and opened, so a
    // test starts with the first block loaded. The checks are EXPECT because ASSERT returns from
    // the function, which a constructor does not allow.
    explicit ViewedFile(const std::string& data, int limit = ViewMaxLineWidth, bool hex = false) {
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        char name[MAX_PATH];
        // With 0 as the number, Windows picks a unique name and creates the file, so the
        // CREATE_ALWAYS below opens an existing empty file.
        GetTempFileNameA(dir, "kvb", 0, name);
        path_ = name;
        HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &done, nullptr);
        // The handle was opened without sharing, so it must be closed before OpenView can open the
        // same file.
        CloseHandle(h);
        EXPECT_EQ(AllocateView(v), 0);
        v.lineLimit = limit;
        v.hex = hex;
        EXPECT_EQ(OpenView(v, name), 0);
    }
    // The view is closed before the file is deleted, since an open handle can keep Windows from
    // removing it.
    ~ViewedFile() {
        CloseView(v);
        ReleaseView(v);
        DeleteFileA(path_.c_str());
    }
    // A copy would release the same block and delete the same file a second time.
    ViewedFile(const ViewedFile&) = delete;
    ViewedFile& operator=(const ViewedFile&) = delete;

    // Every display line from offset 0 as FormatLine shows it (tabs expanded).
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        int64_t offset = 0;
        for (;;) {
            // FormatLine reads from the current position, and the offset passed to it does not
            // move the view, so each round seeks first.
            SeekView(v, offset);
            char buf[ViewLineBufferSize];
            int consumed = 0;
            FormatLine(v, buf, offset, consumed, true);
            // consumed counts file bytes, line end included, not columns: "a\tb\n" consumes 4
            // bytes and shows 9 columns. Zero means the end of the file, whereas an empty line
            // still consumes its line end.
            if (consumed == 0) break;
            lines.emplace_back(buf);
            offset += consumed;
        }
        return lines;
    }

    ViewBuffer v;

private:
    std::string path_;
};

using Lines = std::vector<std::string>;

TEST(ViewBufferTest, DisplayLinesFollowTheLineModel) {
    struct Case {
        const char* what;
        std::string data;
        int limit;
        Lines lines;
    } cases[] = {
        {"LF ends lines", "ab\ncd\n", 511, {"ab", "cd"}},
        {"CR LF is not shown", "ab\r\ncd", 511, {"ab", "cd"}},
        {"a lone CR ends a line", "a\rb\r", 511, {"a", "b"}},
        {"empty lines", "\n\nx", 511, {"", "", "x"}},
        {"tabs widen to multiples of 8", "a\tb\n\tc", 511, {"a       b", "        c"}},
        {"the width limit splits long lines", "abcdefghij\nxy", 4, {"abcd", "efgh", "ij", "xy"}},
        {"a line end at the limit stays on its line", "abcd\nefgh\r\nij", 4, {"abcd", "efgh", "ij"}},
        {"a tab past the limit starts the next line", "abc\tx", 4, {"abc ", "x"}},
        {"control characters show as they are", std::string("a\0b\x1b", 4), 511, {std::string("a\0b\x1b", 4)}},
    };
    // The limit counts columns. In "abc\tx" with limit 4 the tab would reach column 8 but is cut
    // to one blank, and "x" opens the next line. A line end right after a full segment is consumed
    // with it; otherwise an empty line would follow "abcd".
    for (const Case& c : cases) {
        ViewedFile f(c.data, c.limit);
        // The string compare stops at an embedded NUL; compare widths through size too.
        const Lines got = f.Lines();
        // The sizes must agree before the loop below indexes both lists.
        ASSERT_EQ(got.size(), c.lines.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.lines[i].substr(0, c.lines[i].find('\0'))) << c.what << " line " << i;
        // CountLines counts finished lines only, so a last line that runs into the end of the file
        // is shown but not counted: "ab\r\ncd" shows two lines and counts one.
        EXPECT_EQ(CountLines(f.v, 0, static_cast<int64_t>(c.data.size())),
                  static_cast<int64_t>(c.lines.size()) - (c.data.back() == '\n' || c.data.back() == '\r' ? 0 : 1))
            << c.what;
    }
}

TEST(ViewBufferTest, HighBitFilterClearsBitSeven) {
    ViewedFile f("\xC1\xE2z\n");
    // 0xC1 becomes 0x41, "A", and 0xE2 becomes 0x62, "b"; "z" has no high bit and stays.
    f.v.highBit = true;
    EXPECT_EQ(f.Lines(), Lines{"Abz"});
}

// A line is finished by a line end or by reaching the width limit. A line cut off by the end of
// the file adds neither to the count nor to the distance: from 0 in "l0\nl1\nl2" a move by 5 gives
// 6 bytes and 2 lines, stopping before "l2".
TEST(ViewBufferTest, MoveLinesDownCountsOnlyFinishedLines) {
    struct Case {
        const char* what;
        std::string data;
        int limit;
        int64_t from, n;
        LineMove want;
    } cases[] = {
        {"three of four lines", "l0\nl1\nl2\nl3\n", 511, 0, 3, {9, 3}},
        {"onto the empty position after a final LF", "l0\nl1\n", 511, 3, 1, {3, 1}},
        {"nothing after the final LF", "l0\nl1\n", 511, 6, 1, {0, 0}},
        {"a last line without LF is not counted", "l0\nl1", 511, 3, 1, {0, 0}},
        {"only the lines that exist", "l0\nl1\nl2", 511, 0, 5, {6, 2}},
        {"wrapped segments count", "abcdefghij\n", 4, 0, 2, {8, 2}},
        {"a segment ended by the file end is not counted", "abcdefghij", 4, 8, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        ViewedFile f(c.data, c.limit);
        const LineMove m = MoveLines(f.v, c.from, c.n);
        EXPECT_EQ(m.distance, c.want.distance) << c.what;
        EXPECT_EQ(m.lines, c.want.lines) << c.what;
    }
}

// Distance and count are both negative going up. Segments are measured from the start of their
// line, not back from the position: from "xy" at 11, one step up lands on "ij" at 8, since the
// segments start at 0, 4 and 8. Stepping back by the limit would give a wrong start.
TEST(ViewBufferTest, MoveLinesUpFindsTheSegmentAbove) {
    struct Case {
        const char* what;
        std::string data;
        int limit;
        int64_t from, n;
        LineMove want;
    } cases[] = {
        {"over LF", "l0\nl1\nl2\n", 511, 6, -1, {-3, -1}},
        {"over CR LF", "l0\r\nl1\r\nl2", 511, 8, -2, {-8, -2}},
        {"over a lone CR", "ab\rcd", 511, 3, -1, {-3, -1}},
        {"from the end after a final LF", "l0\nl1\n", 511, 6, -1, {-3, -1}},
        {"stops at the file start", "l0\nl1\n", 511, 3, -5, {-3, -1}},
        {"at the start nothing moves", "l0\n", 511, 0, -1, {0, 0}},
        {"into the last segment of a wrapped line", "abcdefghij\nxy\n", 4, 11, -1, {-3, -1}},
        {"through wrapped segments", "abcdefghij\nxy\n", 4, 11, -3, {-11, -3}},
        {"between segments of one line", "abcdefghij\n", 4, 8, -1, {-4, -1}},
        {"an empty line", "a\n\nb", 511, 3, -1, {-1, -1}},
    };
    for (const Case& c : cases) {
        ViewedFile f(c.data, c.limit);
        const LineMove m = MoveLines(f.v, c.from, c.n);
        EXPECT_EQ(m.distance, c.want.distance) << c.what;
        EXPECT_EQ(m.lines, c.want.lines) << c.what;
    }
}

TEST(ViewBufferTest, MoveLinesUpInsideOneHugeLine) {
    // No line end at all: the segments are the limit long, also far past the first block;
    // a tab just above the position makes the segment above shorter.
    std::string data(3 * ViewBlockSize, 'x');
    ViewedFile f(data);
    // This is the start of segment 1500, since without tabs a segment takes 511 bytes.
    const int64_t deep = 511 * 1500;
    LineMove m = MoveLines(f.v, deep, -3);
    EXPECT_EQ(m.distance, -3 * 511);
    EXPECT_EQ(m.lines, -3);
    // The tab lands on column 501 of segment 1499 and fills three columns up to 504. Seven more
    // characters complete the 511 columns, so the segment holds 509 bytes and the next one starts
    // 2 bytes before deep.
    data[deep - 10] = '\t';
    ViewedFile g(data);
    const LineMove down = MoveLines(g.v, 0, 1500);
    ASSERT_EQ(down.lines, 1500);
    m = MoveLines(g.v, down.distance, -1);
    EXPECT_EQ(m.lines, -1);
    EXPECT_EQ(down.distance + m.distance, 511 * 1499); // the segment holding the tab
    // The segment above the one with the tab has its full 511 bytes again, so the shorter one must
    // not shift the starts before it.
    m = MoveLines(g.v, down.distance + m.distance, -1);
    EXPECT_EQ(m.distance, -511);
}

TEST(ViewBufferTest, CountLinesBetweenOffsets) {
    // The lines start at offsets 0, 3, 5 and 7. With a limit of 10 the last one splits after its
    // second tab, at offset 10.
    ViewedFile f("a\r\nb\rc\n\tx\tyz\n", 10);
    EXPECT_EQ(CountLines(f.v, 0, 3), 1);   // CR LF counts once
    EXPECT_EQ(CountLines(f.v, 0, 7), 3);
    EXPECT_EQ(CountLines(f.v, 7, 0), -3);  // negative backwards
    EXPECT_EQ(CountLines(f.v, 7, 13), 2);  // tab, x, tab fill the 10 columns: two segments
    f.v.hex = true;
    // Offset 33 lies beyond this 13-byte file, so the count follows from the offsets alone: 33 /
    // 16 gives 2 whole lines.
    EXPECT_EQ(CountLines(f.v, 0, 33), 2);
}

TEST(ViewBufferTest, HexLinesShowOffsetBytesAndCharacters) {
    std::string data(0x12360, 'x');
    // The explicit length 7 keeps the embedded NUL in the string. The row has 17 bytes, so the
    // final "9" falls outside the 16 shown.
    const std::string row = std::string("AB\r\0\x7f\tq", 7) + "0123456789";
    data.replace(0x12345, row.size(), row);
    ViewedFile f(data, 511, true);
    // A hexadecimal line starts at the offset asked for, even when that is not a multiple of 16.
    SeekView(f.v, 0x12345);
    char buf[ViewLineBufferSize];
    int consumed = 0;
    EXPECT_EQ(FormatLine(f.v, buf, 0x12345, consumed, true), ViewHexLineWidth);
    EXPECT_EQ(consumed, 16);
    const std::string line(buf);
    EXPECT_EQ(line.substr(0, 10), "0001 2345 ");
    // The two groups of eight bytes have an extra blank between them.
    EXPECT_EQ(line.substr(10, 48), "41 42 0d 00 7f 09 71 30  31 32 33 34 35 36 37 38");
    // CR, NUL and tab appear as dots in the character column, while 0x7f is shown as it is.
    EXPECT_EQ(line.substr(61, 16), "AB..\x7f.q012345678");

    // The last line of a file may be shorter; the offset label comes from the caller.
    SeekView(f.v, 0x12358);
    FormatLine(f.v, buf, 0x12358, consumed, true);
    EXPECT_EQ(consumed, 8);
    EXPECT_EQ(std::string(buf).substr(0, 9), "0001 2358");
    // The ninth byte would stand at column 35. The unused places are filled with blanks, which
    // keeps the character column aligned.
    EXPECT_EQ(std::string(buf).substr(34, 3), "   ");
}

// Unlike in text view, a short last line does move the position: from 32 in 40 bytes, one step
// down gives a distance of 8 but counts 0 lines. Going up past the start stops at 0, so 5 lines up
// from 32 gives 2.
TEST(ViewBufferTest, HexMovesAreSixteenBytesAndStopAtTheEnds) {
    ViewedFile f(std::string(40, 'x'), 511, true);
    struct Case {
        int64_t from, n;
        LineMove want;
    } cases[] = {
        {0, 2, {32, 2}}, {32, 1, {8, 0}}, {40, 1, {0, 0}}, {0, -1, {0, 0}}, {32, -5, {-32, -2}}, {16, -1, {-16, -1}},
    };
    for (const Case& c : cases) {
        const LineMove m = MoveLines(f.v, c.from, c.n);
        EXPECT_EQ(m.distance, c.want.distance) << c.from << " by " << c.n;
        EXPECT_EQ(m.lines, c.want.lines) << c.from << " by " << c.n;
    }
}

// Patterns are tried from each position in turn, so "aab" in "aaab" fails at 0 and is found at 1,
// inside the part already compared. A star takes as little as possible and stays within its line.
// Hexadecimal values are compared as exact bytes, and 101 is cut to its low byte 01.
TEST(ViewBufferTest, SearchPatterns) {
    struct Case {
        const char* what;
        std::string data;
        const char* text;
        uint32_t flags;
        int64_t start, length; // start -1: not found
    } cases[] = {
        {"plain text", "hello world", "world", 0, 6, 5},
        {"case-insensitive by default", "hello World", "wORLD", 0, 6, 5},
        {"case-sensitive miss", "hello World", "world", SearchCaseSensitive, -1, 0},
        {"case-sensitive hit", "world World", "World", SearchCaseSensitive, 6, 5},
        {"leftmost after a partial match", "aaab", "aab", 0, 1, 3},
        {"star within a line", "xxabcz", "a*z", 0, 2, 4},
        {"star never crosses a line end", "ab\nz", "a*z", 0, -1, 0},
        {"star takes the shortest run", "azbz", "a*z", 0, 0, 2},
        {"question mark is one character", "acb abb", "a?b", 0, 0, 3},
        {"set with a range", "axq ayq", "a[x-y]q", 0, 0, 3},
        {"negated set", "axq ayq", "a[!x]q", 0, 4, 3},
        {"back-quoted text is literal", "a?b a*b", "`*b`", 0, 5, 2},
        {"back-quote without a closing one", "x*", "`*", 0, 1, 1},
        {"hex bytes", "xyABz", "41 42", SearchHex, 2, 2},
        {"hex is exact about case", "xyabAB", "41 42", SearchHex, 4, 2},
        {"hex with 0x and commas", "xyABz", "0x41,0x42", SearchHex, 2, 2},
        {"hex keeps the low byte", "x\x01y", "101", SearchHex, 1, 1},
        {"empty text finds nothing", "abc", "", 0, -1, 0},
        {"not there", "abc", "abd", 0, -1, 0},
        {"high characters fold too", "x\xe9t\xc9", "\xc9", 0, 1, 1},
    };
    for (const Case& c : cases) {
        ViewedFile f(c.data);
        std::strncpy(f.v.findText, c.text, ListFindMax);
        EXPECT_EQ(SearchText(f.v, c.flags), c.start >= 0 ? 1 : 0) << c.what;
        // A failed search sets matchStart to -1, so the match length is compared only after a hit.
        EXPECT_EQ(f.v.matchStart, c.start) << c.what;
        if (c.start >= 0) {
            EXPECT_EQ(f.v.matchLength, c.length) << c.what;
        }
    }
}

TEST(ViewBufferTest, SearchMovesTheTopToTheMatchingLine) {
    ViewedFile f("one\ntwo\nthree abcdefghij MARK\nfour\n", 10);
    std::strncpy(f.v.findText, "mark", ListFindMax);
    ASSERT_EQ(SearchText(f.v, SearchFromStart), 1);
    // "three abcd" / "efghij MAR" / "K": the match starts in the second segment.
    EXPECT_EQ(f.v.topOffset, 18);
    // Lines are numbered from 0 and wrapped segments count: "one", "two" and "three abcd" come
    // before this one.
    EXPECT_EQ(f.v.topLine, 3);
    // From the top on, the same text is found again; after it, no more.
    EXPECT_EQ(SearchText(f.v, 0), 1);
    EXPECT_EQ(f.v.matchStart, 25);
    // Without SearchFromStart the search begins at topOffset. The match at 25 lies before 30, so
    // it is not found again.
    f.v.topOffset = 30;
    EXPECT_EQ(SearchText(f.v, 0), 0);
    // FFIND's own text, leaving the top alone.
    f.v.topOffset = 0;
    f.v.topLine = 0;
    std::strncpy(f.v.ffindText, "fou?", FfindPatternMax);
    // SearchFfind takes the pattern from ffindText instead of findText, and SearchNoReposition
    // records the match without moving the top.
    ASSERT_EQ(SearchText(f.v, SearchFfind | SearchNoReposition | SearchFromStart), 1);
    EXPECT_EQ(f.v.matchStart, 30);
    EXPECT_EQ(f.v.topOffset, 0);
    // Hexadecimal view: the top goes to the 16-byte line.
    f.v.hex = true;
    std::strncpy(f.v.findText, "four", ListFindMax);
    ASSERT_EQ(SearchText(f.v, SearchFromStart), 1);
    EXPECT_EQ(f.v.topOffset, 16 * (30 / 16));
    EXPECT_EQ(f.v.topLine, 30 / 16);
}

// A file of several blocks whose every byte is known from its offset.
std::string PatternedData(size_t size) {
    std::string data(size, ' ');
    // Neighbouring letters are 7 apart in the alphabet, counted round from z to a. Markers such as
    // "qzqz", with steps of 9, therefore cannot occur by chance, even when case is ignored.
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>('a' + (i * 7 + i / 1000) % 26);
    // Each line is 100 bytes with its LF, so line n starts at offset 100 * n.
    for (size_t i = 99; i < size; i += 100) data[i] = '\n';
    return data;
}

TEST(ViewBufferTest, BlockSlidesByHalvesOverALargeFile) {
    const size_t size = 3 * ViewBlockSize + 12345;
    const std::string data = PatternedData(size);
    ViewedFile f(data);
    EXPECT_EQ(f.v.size, static_cast<int64_t>(size));

    // Forward through the whole file, then back to its start.
    std::string forward;
    forward.reserve(size);
    for (int c; (c = NextChar(f.v)) >= 0;) forward.push_back(static_cast<char>(c));
    // Comparing to a bool keeps a failure from printing both strings in full.
    EXPECT_EQ(forward == data, true);
    // The block moves in whole halves, so its start stays a multiple of the half size.
    EXPECT_EQ(f.v.blockOffset % ViewHalfSize, 0);
    EXPECT_GT(f.v.blockOffset, 0);
    size_t back = size;
    bool same = true;
    // After the first mismatch back is no longer lowered, so the check for 0 below fails as well.
    for (int c; (c = PrevChar(f.v)) >= 0;) same = same && static_cast<char>(c) == data[--back];
    EXPECT_TRUE(same);
    EXPECT_EQ(back, 0u);
    EXPECT_EQ(f.v.blockOffset, 0);

    // Seeks land on the right byte from either side.
    const int64_t offsets[] = {static_cast<int64_t>(size) - 1, 5, ViewBlockSize, ViewBlockSize - 1, 2 * ViewBlockSize + 7, 0};
    for (int64_t off : offsets) {
        SeekView(f.v, off);
        EXPECT_EQ(ViewOffset(f.v), off);
        EXPECT_EQ(NextChar(f.v), static_cast<uint8_t>(data[off])) << off;
    }

    // Lines across the block boundary, counted and moved both ways.
    const int64_t lines = static_cast<int64_t>(size / 100);
    EXPECT_EQ(CountLines(f.v, 0, static_cast<int64_t>(size)), lines);
    const LineMove down = MoveLines(f.v, 0, lines);
    EXPECT_EQ(down.lines, lines);
    const LineMove up = MoveLines(f.v, down.distance, -3000);
    EXPECT_EQ(up.distance, -300000);

    // A search finds text far beyond the first block, straddling a half boundary.
    std::string marked = data;
    // The marker starts two bytes before the boundary, so a match has to continue across it.
    marked.replace(2 * ViewBlockSize + ViewHalfSize - 2, 4, "QZQZ");
    ViewedFile g(marked);
    std::strncpy(g.v.findText, "qzqz", ListFindMax);
    ASSERT_EQ(SearchText(g.v, SearchFromStart), 1);
    EXPECT_EQ(g.v.matchStart, 2 * ViewBlockSize + ViewHalfSize - 2);
    // The star matches nothing here, so "QZQZ" fits with "z" for the question mark.
    std::strncpy(g.v.findText, "q?q*z", ListFindMax);
    ASSERT_EQ(SearchText(g.v, SearchFromStart), 1);
    EXPECT_EQ(g.v.matchStart, 2 * ViewBlockSize + ViewHalfSize - 2);
    EXPECT_EQ(g.v.topLine, (2 * ViewBlockSize + ViewHalfSize - 2) / 100);
}

// A true result from beforeRead stops the read that is about to happen.
bool StopAlways() { return true; }

TEST(ViewBufferTest, ReadCheckStopsAtTheNextRefill) {
    std::string data = PatternedData(2 * ViewBlockSize);
    data.replace(100, 4, "QZQZ");
    data.replace(ViewBlockSize + 10, 4, "XJXJ");
    ViewedFile f(data);
    // The hook is set after the file was opened, so the first block is already loaded and stays
    // searchable.
    f.v.beforeRead = StopAlways;
    std::strncpy(f.v.findText, "qzqz", ListFindMax);
    EXPECT_EQ(SearchText(f.v, SearchFromStart), 1); // inside the first block: no read
    std::strncpy(f.v.findText, "xjxj", ListFindMax);
    // The stopped search returns 0, the same result as for text that is not there.
    EXPECT_EQ(SearchText(f.v, SearchFromStart), 0); // needs a refill: stopped
    f.v.beforeRead = nullptr;
    EXPECT_EQ(SearchText(f.v, SearchFromStart), 1);
    EXPECT_EQ(f.v.matchStart, static_cast<int64_t>(ViewBlockSize + 10));
}

TEST(ViewBufferTest, PipedInputIsOnlyReadForward) {
    std::string data = PatternedData(2 * ViewBlockSize + ViewHalfSize + 100);
    const int64_t mark = 2 * ViewBlockSize + 50;
    data.replace(mark, 4, "QZQZ");
    data[1000] = '\x1a'; // read in binary: a Ctrl+Z does not end the input
    StdStreams streams(data);
    ViewBuffer v;
    ASSERT_EQ(AllocateView(v), 0);
    // A null name selects standard input.
    ASSERT_EQ(OpenView(v, nullptr), 0);
    EXPECT_STREQ(v.name, "STDIN");
    EXPECT_EQ(v.size, -1); // not known until the input has ended
    EXPECT_EQ(v.valid, ViewBlockSize);
    std::strncpy(v.findText, "qzqz", ListFindMax);
    ASSERT_EQ(SearchText(v, SearchFromStart), 1);
    EXPECT_EQ(v.matchStart, mark);
    std::string rest;
    SeekView(v, mark);
    for (int c; (c = NextChar(v)) >= 0;) rest.push_back(static_cast<char>(c));
    EXPECT_EQ(rest == data.substr(mark), true);
    // Reading to the end of the input is what sets the size.
    EXPECT_EQ(v.size, static_cast<int64_t>(data.size()));
    // What slid out of the block cannot be read again: the earliest byte kept is the start.
    SeekView(v, 0);
    EXPECT_GT(v.blockOffset, 0);
    EXPECT_EQ(ViewOffset(v), v.blockOffset);
    // PrevChar gives -1 at the start of the kept bytes, although the input had more before them.
    EXPECT_EQ(PrevChar(v), -1);
    ResetView(v);
    // ResetView goes to the earliest byte still held, since offset 0 is gone.
    EXPECT_EQ(v.topOffset, v.blockOffset);
    // The mode is read while the view is open, when the handle is binary. CloseView puts back the
    // mode kept in inputWasText.
    const bool wasText = HandleIsText(0);
    CloseView(v);
    EXPECT_EQ(HandleIsText(0), v.inputWasText);
    EXPECT_EQ(wasText, false);
    ReleaseView(v);
}

// The results fit (top + 1) * 100 / size, held at 100: top 49 of 100 gives 50, and top 0 of 1000
// rounds down to 0. An empty file gives 100. The five-billion case needs 64-bit arithmetic.
TEST(ViewBufferTest, TopPercentOfTheFile) {
    struct Case {
        int64_t size, top;
        int want;
    } cases[] = {
        {100, 0, 1}, {100, 49, 50}, {100, 100, 100}, {0, 0, 100}, {1000, 0, 0}, {5000000000, 4999999999, 100},
    };
    for (const Case& c : cases) {
        ViewBuffer v;
        v.size = c.size;
        v.topOffset = c.top;
        EXPECT_EQ(TopPercent(v), c.want) << c.size << " at " << c.top;
    }
    ViewBuffer piped; // size not known yet: the bytes read so far
    // With size at -1 the valid bytes stand in for it: (99 + 1) * 100 / 200 gives 50.
    piped.size = -1;
    piped.valid = 200;
    piped.topOffset = 99;
    EXPECT_EQ(TopPercent(piped), 50);
}

TEST(ViewBufferTest, OpenViewReportsAMissingFile) {
    ViewBuffer v;
    ASSERT_EQ(AllocateView(v), 0);
    // A failed open returns a nonzero code, and the block from AllocateView still has to be
    // released.
    EXPECT_EQ(OpenView(v, "C:\\no\\such\\dir\\file.txt"), 2);
    ReleaseView(v);
}

// Blanks, tabs and commas separate values, and a semicolon does not. Each value needs at least one
// hexadecimal digit after an optional 0x, and one bad value or no value at all rejects the whole
// text.
TEST(ViewBufferTest, HexByteStringsAreOnlyHexValues) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"41", true},        {"41 42", true},  {"0x41,0X42", true}, {" 4a\t5B ", true},
        {"", false},         {"  ", false},    {"4g5", false},      {"41 zz", false},
        {"0x", false},       {"-1", false},    {"41;42", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsHexByteString(c.text), c.ok) << '"' << c.text << '"';
}

} // namespace
