/*
 * Draws lines and boxes by first reading the cells around them and working out which box
 * characters join up. DrawLine clips a line and collects the old cells, PlanLine turns those
 * characters into arm bits, alters the bits and looks up the character that has them, and DrawLine
 * writes the result. DrawBox draws four such lines in order, and its corners arise because the
 * vertical lines find the horizontal ones already on the screen. Rows count from the top of the
 * window, columns from the left of the buffer.
 */
#include "shell/console/boxes.h"

#include <algorithm>
#include <array>
#include <utility>

#include "shell/console/screen.h"
#include "shell/console/sound.h"
#include "shell/text/format.h"
#include "shell/vars/internals.h"

namespace {

constexpr unsigned char FirstBoxChar = 179;
constexpr unsigned char LastBoxChar = 218;

// Arms of the characters 179..218.
constexpr std::array<uint8_t, LastBoxChar - FirstBoxChar + 1> Arms = {
    0x03, 0x0B, 0x1B, 0x2B, 0x2A, 0x1A, 0x3B, 0x23, 0x3A, 0x39, // 179..188
    0x29, 0x19, 0x0A, 0x05, 0x0D, 0x0E, 0x07, 0x0C, 0x0F, 0x17, // 189..198
    0x27, 0x35, 0x36, 0x3D, 0x3E, 0x37, 0x1C, 0x3F, 0x1D, 0x2D, // 199..208
    0x1E, 0x2E, 0x25, 0x15, 0x16, 0x26, 0x2F, 0x1F, 0x09, 0x06, // 209..218
};

// The character for every set of arms.
constexpr std::array<unsigned char, 64> Joins = {
    32, 179, 179, 179, 196, 192, 218, 195, 196, 217, 191, 180, 196, 193, 194, 197,
    32, 179, 179, 179, 205, 212, 213, 198, 205, 190, 184, 181, 205, 207, 209, 216,
    32, 186, 186, 186, 196, 211, 214, 199, 196, 189, 183, 182, 196, 208, 210, 215,
    32, 186, 186, 186, 205, 200, 201, 204, 205, 188, 187, 185, 205, 202, 203, 206,
};

bool IsBoxChar(unsigned char c) { return c >= FirstBoxChar && c <= LastBoxChar; }

unsigned char PlainChar(int style, bool vertical) {
    if (style == LineBlocks) return BlockChar;
    if (vertical) return style == LineSingle ? 179 : 186;
    return style == LineSingle ? 196 : 205;
}

// `bits` with `mask` set when `on`, cleared otherwise.
int WithBits(int bits, int mask, bool on) { return on ? (bits | mask) : (bits & ~mask); }

// The character at a window position, 0 off the screen.
struct ScreenRows {
    int lastRow;
    int columns;
    // `count` characters of `row` from `column` into `out`; 0 for cells off the screen.
    void Read(int row, int column, std::span<unsigned char> out) const {
        // Zero is not a box character and so has no arms: cells off the screen count as empty
        // neighbours without a special case in PlanLine.
        std::fill(out.begin(), out.end(), static_cast<unsigned char>(0));
        if (row < 0 || row > lastRow) return;
        const int from = std::max(column, 0);
        // With column -1, 12 cells wanted and 80 columns, `from` is 0 and `to` is 11, so 11 cells
        // are read and land in out[1] to out[11], leaving out[0] zero.
        const int to = std::min(column + static_cast<int>(out.size()), columns); // exclusive
        if (to <= from) return;
        // Sized for the longest request, a full line plus the cell on either side of it; `out`
        // must not be longer than that.
        std::array<Console::ScreenCell, MaxDrawnLine + 2> cells{};
        const int n = to - from;
        // ReadCells takes its count in byte pairs, two for a cell, hence n * 2.
        Console::ReadCells(std::span<Console::ScreenCell>(cells.data(), static_cast<size_t>(n)), n * 2, row, from);
        for (int i = 0; i < n; ++i) out[static_cast<size_t>(from - column + i)] = static_cast<unsigned char>(cells[static_cast<size_t>(i)].ch);
    }
};

} // namespace

int BoxCharArms(unsigned char c) { return IsBoxChar(c) ? Arms[c - FirstBoxChar] : 0; }

// The mask keeps the index inside the 64 entries. 0x0F, four single arms, gives the cross 197;
// 0x1F, with double horizontal arms, gives 216.
unsigned char BoxCharFor(int arms) { return Joins[static_cast<size_t>(arms & 0x3F)]; }

void PlanLine(std::span<const unsigned char> along, std::span<const unsigned char> sideA,
              std::span<const unsigned char> sideB, int style, bool vertical, bool joinAll,
              std::span<unsigned char> out) {
    const size_t n = out.size();
    // Spans that are too short leave `out` untouched, so the caller should fill it beforehand, as
    // DrawLine does with zeros.
    if (n == 0 || along.size() < n + 2 || sideA.size() < n || sideB.size() < n) return;
    const bool doubled = style != LineSingle;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char old = along[i + 1];
        const bool first = i == 0, last = i + 1 == n;
        // Blocks have no arms to join. For the other styles an inner cell is joined only on
        // request, but an end cell is joined whenever it holds a box character.
        if (style == LineBlocks || !((joinAll || first || last) && IsBoxChar(old))) {
            out[i] = PlainChar(style, vertical);
            continue;
        }
        int bits = BoxCharArms(old);
        if (!vertical) {
            // The new line brings both of its arms and sets their weight, while the vertical arms
            // of the old character stay. A single line across 179 (0x03) gives 0x0F, which is 197.
            bits = WithBits(bits | ArmLeft | ArmRight, ArmHorizontalDouble, doubled);
            // At an end, the outward arm stays only if the neighbour beyond reaches back. A single
            // line starting on 179 with nothing to its left drops from 0x0F to 0x07, the tee 195,
            // provided the bar continues above and below.
            if (first) bits = WithBits(bits, ArmLeft, BoxCharArms(along[i]) & ArmRight);
            if (last) bits = WithBits(bits, ArmRight, BoxCharArms(along[i + 2]) & ArmLeft);
            if (first || last) {
                // The crossing arms of an end cell are taken afresh from the neighbours, so an arm
                // leading nowhere is removed and a missing one is added.
                bits = WithBits(bits, ArmUp, BoxCharArms(sideA[i]) & ArmDown);
                bits = WithBits(bits, ArmDown, BoxCharArms(sideB[i]) & ArmUp);
            }
        } else {
            bits = WithBits(bits | ArmUp | ArmDown, ArmVerticalDouble, doubled);
            // The same rules turned by a quarter: here `sideA` is the left neighbour and `sideB`
            // the right one.
            if (first || last) {
                bits = WithBits(bits, ArmLeft, BoxCharArms(sideA[i]) & ArmRight);
                bits = WithBits(bits, ArmRight, BoxCharArms(sideB[i]) & ArmLeft);
            }
            if (first) bits = WithBits(bits, ArmUp, BoxCharArms(along[i]) & ArmDown);
            if (last) bits = WithBits(bits, ArmDown, BoxCharArms(along[i + 2]) & ArmUp);
        }
        out[i] = BoxCharFor(bits);
    }
}

void DrawLine(int row, int column, int length, int style, bool vertical, int attribute, bool joinAll) {
    const ScreenRows screen{Console::WindowLastRow(), Console::BufferColumns()};
    // A start off the screen draws nothing; the line is not shifted to its visible part.
    if (row < 0 || column < 0 || row > screen.lastRow || column >= screen.columns) return;
    length = std::min(length, MaxDrawnLine);
    // 20 cells from column 70 on an 80-column buffer become 10. Without this cut, a horizontal
    // write would run on into the next row.
    length = std::min(length, vertical ? screen.lastRow - row + 1 : screen.columns - column);
    if (length <= 0) return;
    const size_t n = static_cast<size_t>(length);
    std::array<unsigned char, MaxDrawnLine + 2> along{};
    std::array<unsigned char, MaxDrawnLine> sideA{}, sideB{};
    if (!vertical) {
        // Starts one cell early, so along[0] is the cell before the line and along[i + 1] is cell
        // i, as PlanLine expects.
        screen.Read(row, column - 1, std::span(along.data(), n + 2));
        screen.Read(row - 1, column, std::span(sideA.data(), n));
        screen.Read(row + 1, column, std::span(sideB.data(), n));
    } else {
        // The two cells beyond a vertical line lie in rows of their own and are read singly; the
        // loop below takes left, own and right cell of a row in one read.
        screen.Read(row - 1, column, std::span(along.data(), 1));
        screen.Read(row + length, column, std::span(along.data() + n + 1, 1));
        for (size_t i = 0; i < n; ++i) {
            std::array<unsigned char, 3> cells{};
            screen.Read(row + static_cast<int>(i), column - 1, cells);
            sideA[i] = cells[0];
            along[i + 1] = cells[1];
            sideB[i] = cells[2];
        }
    }
    std::array<unsigned char, MaxDrawnLine> drawn{};
    // The whole line is planned before anything is written, so the joins depend on the old screen
    // and not on cells of this same line.
    PlanLine(std::span(along.data(), n + 2), std::span(sideA.data(), n), std::span(sideB.data(), n), style, vertical,
             joinAll, std::span(drawn.data(), n));
    const std::string_view text(reinterpret_cast<const char*>(drawn.data()), n);
    if (vertical) {
        Console::WriteTextDown(row, column, attribute, text);
    } else {
        Console::WriteTextAt(row, column, attribute, text);
    }
}

void BoxSideStyles(int boxStyle, int& horizontal, int& vertical) {
    horizontal = boxStyle == 0 ? LineBlocks : (boxStyle == 2 || boxStyle == 4) ? LineDouble : LineSingle;
    // Styles other than 3 and 4 use the horizontal style for the vertical sides too.
    vertical = boxStyle == 3 ? LineDouble : boxStyle == 4 ? LineSingle : horizontal;
}

int PlanZoom(BoxRect box, std::span<BoxRect> out) {
    const int centreRow = (box.top + box.bottom) / 2, centreColumn = (box.left + box.right) / 2;
    // At least 1, because the steps below divide by these and a box one or two cells wide would
    // give 0.
    const int h = std::max(centreRow - box.top, 1), w = std::max(centreColumn - box.left, 1);
    // The longer direction takes larger steps so that both reach the edge at about the same time:
    // for h = 2 and w = 5, rows move by 1 and columns by 2.
    const int rowStep = w < h ? h / w : 1;
    const int columnStep = w < h ? 1 : w / h;
    BoxRect r{centreRow, centreColumn, centreRow, centreColumn};
    int count = 0;
    for (;;) {
        // Each edge stops at the box, and every step is at least 1, so the loop ends. Rows 0 to 4
        // and columns 0 to 10 take three steps: columns 3 to 7, 1 to 9, then 0 to 10.
        r.top = std::max(box.top, r.top - rowStep);
        r.bottom = std::min(box.bottom, r.bottom + rowStep);
        r.left = std::max(box.left, r.left - columnStep);
        r.right = std::min(box.right, r.right + columnStep);
        // Counting goes on when `out` is full, so the caller can tell from the result that steps
        // are missing.
        if (static_cast<size_t>(count) < out.size()) out[static_cast<size_t>(count)] = r;
        ++count;
        if (r.top == box.top && r.bottom == box.bottom && r.left == box.left && r.right == box.right) return count;
    }
}

void DrawShadow(BoxRect box) {
    const int lastRow = Console::WindowLastRow();
    const int columns = Console::BufferColumns();
    constexpr int ShadowAttribute = 7;
    auto recolour = [&](int row, int from, int to) { // columns from..to, clipped
        if (row < 0 || row > lastRow) return;
        from = std::max(from, 0);
        to = std::min(to, columns - 1);
        if (to >= from) Console::FillAttributes(row, from, ShadowAttribute, to - from + 1);
    };
    // The row below includes the bottom right corner of the shadow, so the loop for the right side
    // can stop at box.bottom.
    recolour(box.bottom + 1, box.left + 2, box.right + 2);
    for (int row = box.top + 1; row <= box.bottom; ++row) recolour(row, box.right + 1, box.right + 2);
}

void DrawBox(BoxRect box, int style, int attribute, int fill, int options, bool joinAll) {
    // Corners given the other way round still mean the same rectangle.
    if (box.top > box.bottom) std::swap(box.top, box.bottom);
    if (box.left > box.right) std::swap(box.left, box.right);
    int horizontal = 0, vertical = 0;
    BoxSideStyles(style, horizontal, vertical);
    auto draw = [&](const BoxRect& r) {
        // Blanks the whole rectangle, border included, so the lines drawn next meet no old
        // characters inside it.
        if (fill >= 0) Console::ScrollRegion(r.top, r.left, r.bottom, r.right, 0, fill);
        const int width = r.right - r.left + 1, height = r.bottom - r.top + 1;
        DrawLine(r.top, r.left, width, horizontal, false, attribute, joinAll);
        DrawLine(r.bottom, r.left, width, horizontal, false, attribute, joinAll);
        // The vertical lines must come after the horizontal ones. With single lines on a blank
        // area, the top left cell already holds 196 (0x0C); adding up and down and dropping the
        // arms without a neighbour leaves 0x06, the corner 218.
        DrawLine(r.top, r.left, height, vertical, true, attribute, joinAll);
        DrawLine(r.top, r.right, height, vertical, true, attribute, joinAll);
    };
    if (options & BoxZoom) {
        // Zooming needs a fill: each larger rectangle has to wipe out the frame of the one before
        // it.
        if (fill < 0) fill = Console::GetCursorColours().attribute;
        // A box fits on the screen, so its zoom takes at most a few hundred steps.
        std::array<BoxRect, 512> steps{};
        const int count = std::min(PlanZoom(box, steps), static_cast<int>(steps.size()));
        const bool pause = CpuType() > 386;
        for (int i = 0; i < count; ++i) {
            draw(steps[static_cast<size_t>(i)]);
            if (pause) Console::Sound(0, 1);
        }
        // With a full array the last planned step may fall short of the box, so the box itself is
        // drawn once more.
        if (count == static_cast<int>(steps.size())) draw(box);
    } else {
        draw(box);
    }
    // Comes last and only once, after a zoom has reached its final size.
    if (options & BoxShadow) DrawShadow(box);
}

int CheckRowCol(int row, int column) {
    // Both as unsigned: a negative position is as far off the screen as a large one.
    if (static_cast<unsigned>(row) > static_cast<unsigned>(Console::WindowLastRow())) return 1;
    if (static_cast<unsigned>(column) > static_cast<unsigned>(Console::BufferColumns() - 1)) return 1;
    return 0;
}

int ParseRowCol(const char* text, int& row, int& column) {
    int32_t r = 0, c = 0, at = 0;
    // `at` receives the offset where the second number starts, so its sign can be examined below.
    // On a missing number `row` and `column` stay unchanged.
    if (ScanFormatted(text, "%d %*[,] %n%d", &r, &at, &c) < 3) return 2;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    // A sign makes a number relative, so "-3" is three rows up and not row -3. With the cursor at
    // row 10, "+2,0" gives row 12, column 0.
    const bool rowRelative = *p == '+' || *p == '-';
    const bool columnRelative = text[at] == '+' || text[at] == '-';
    if (rowRelative || columnRelative) {
        const Console::ScreenPos cursor = Console::GetCursorPos();
        if (rowRelative) r += cursor.row;
        if (columnRelative) c += cursor.column;
    }
    // Stored before the check, so the caller gets the position even when the result is 1.
    row = r;
    column = c;
    return CheckRowCol(row, column);
}
