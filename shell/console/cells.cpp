// Reading and writing cells, attributes and text, and scrolling a rectangle.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include "shell/console/screen.h"
#include "shell/console/screen_internal.h"
#include "shell/core/shell_state.h"

namespace Console {

// The transfers below cast ScreenCell pointers to CHAR_INFO pointers, so a change to the cell's
// layout must stop the build here.
static_assert(sizeof(ScreenCell) == sizeof(CHAR_INFO), "a cell is a CHAR_INFO");
static_assert(offsetof(ScreenCell, attributes) == offsetof(CHAR_INFO, Attributes),
              "a cell is a CHAR_INFO");

namespace {

HANDLE Out() { return static_cast<HANDLE>(ConsoleOutputHandle()); }

// Cells per transfer; at 4 bytes for a CHAR_INFO this is 4096 bytes.
constexpr int CellChunk = 1024;

// Cells to transfer: count is in byte pairs, and never more than the caller's buffer holds
// or a console row can have.
int CellCount(int count, size_t capacity) {
    // A count of 160 means 80 cells, and an odd last unit is dropped. Negative counts must be
    // turned away here, before the cast to size_t would make them huge.
    if (count < 2) return 0;
    size_t cells = std::min(static_cast<size_t>(count / 2), capacity);
    // 0x7FFF is the largest value of a SHORT, the type of console coordinates.
    return static_cast<int>(std::min<size_t>(cells, 0x7FFF));
}

// One text run written with FillConsoleOutputAttribute + WriteConsoleOutputCharacterA.
void WriteRun(int bufferRow, int column, int attribute, std::string_view text) {
    // Takes a buffer row, not a window row. Nothing is clipped at the right edge: the console
    // carries a longer run on into the next row, so callers cut the text first where that matters.
    if (text.empty() || !FitsCoord(bufferRow, column)) return;
    COORD at{static_cast<SHORT>(column), static_cast<SHORT>(bufferRow)};
    DWORD done = 0;
    auto length = static_cast<DWORD>(text.size());
    FillConsoleOutputAttribute(Out(), static_cast<WORD>(attribute), length, at, &done);
    WriteConsoleOutputCharacterA(Out(), text.data(), length, at, &done);
}

// The cells of one row that exist from `column` on, never more than asked for.
int CellsOnRow(const ScreenInfo& s, int column, int n) {
    // A start outside the row gives 0, which callers take as nothing to do; otherwise the part
    // past the last column is dropped.
    if (column < 0 || column >= s.columns) return 0;
    return std::min(n, s.columns - column);
}

} // namespace

void ReadCells(std::span<ScreenCell> cells, int count, int row, int column) {
    ScreenInfo s = ReadScreenInfo();
    int n = CellsOnRow(s, column, CellCount(count, cells.size()));
    // Callers count rows from the top of the window, while the console wants buffer rows.
    int bufferRow = row + s.windowTop;
    // Nothing is stored in this case, so a caller that needs defined contents must fill `cells`
    // before the call.
    if (n == 0 || !FitsCoord(bufferRow, column)) return;
    // In pieces: the console refuses very large transfer buffers.
    for (int done = 0; done < n; done += CellChunk) {
        // 2500 cells go in pieces of 1024, 1024 and 452.
        int part = std::min(n - done, CellChunk);
        // Built anew on each pass because the console writes the rectangle it really read back
        // into it.
        SMALL_RECT rect{static_cast<SHORT>(column + done), static_cast<SHORT>(bufferRow),
                        static_cast<SHORT>(column + done + part - 1), static_cast<SHORT>(bufferRow)};
        // The pointer is moved on to the current piece, so the piece is described as a buffer of
        // one row that starts at 0,0.
        ReadConsoleOutputA(Out(), reinterpret_cast<CHAR_INFO*>(cells.data() + done),
                           COORD{static_cast<SHORT>(part), 1}, COORD{0, 0}, &rect);
    }
}

void WriteCells(std::span<const ScreenCell> cells, int count, int row, int column) {
    ScreenInfo s = ReadScreenInfo();
    // Cut to the row's end as in ReadCells, so both ways of writing below stay within one row.
    int n = CellsOnRow(s, column, CellCount(count, cells.size()));
    int bufferRow = row + s.windowTop;
    if (n == 0 || !FitsCoord(bufferRow, column)) return;
    if (!Shell.Windows95) {
        for (int done = 0; done < n; done += CellChunk) {
            int part = std::min(n - done, CellChunk);
            SMALL_RECT rect{static_cast<SHORT>(column + done), static_cast<SHORT>(bufferRow),
                            static_cast<SHORT>(column + done + part - 1), static_cast<SHORT>(bufferRow)};
            WriteConsoleOutputA(Out(), reinterpret_cast<const CHAR_INFO*>(cells.data() + done),
                                COORD{static_cast<SHORT>(part), 1}, COORD{0, 0}, &rect);
        }
        return;
    }
    // Windows 95 takes characters and attributes separately.
    std::array<char, CellChunk> chars;
    // Characters and attributes lie interleaved in the cells, but the two calls below need each
    // kind in an array of its own.
    std::array<WORD, CellChunk> attributes;
    for (int done = 0; done < n; done += CellChunk) {
        int part = std::min(n - done, CellChunk);
        for (int i = 0; i < part; ++i) {
            chars[i] = cells[done + i].ch;
            // Keeps the low byte, which holds the foreground and background colours.
            attributes[i] = cells[done + i].attributes & 0xFF;
        }
        COORD where{static_cast<SHORT>(column + done), static_cast<SHORT>(bufferRow)};
        DWORD written = 0;
        WriteConsoleOutputCharacterA(Out(), chars.data(), part, where, &written);
        WriteConsoleOutputAttribute(Out(), attributes.data(), part, where, &written);
    }
}

void WriteConsoleText(std::string_view text) {
    DWORD written = 0;
    if (text.empty()) return;
    // Writes at the cursor and moves it along, unlike the functions here that write at a given
    // position.
    WriteConsoleA(Out(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void PutCell(int row, int column, int attribute, char ch) {
    int bufferRow = row + WindowTop();
    // Tested before the casts to SHORT, which would otherwise turn a value that is too large into
    // some other position.
    if (!FitsCoord(bufferRow, column)) return;
    COORD at{static_cast<SHORT>(column), static_cast<SHORT>(bufferRow)};
    WORD attr = static_cast<WORD>(attribute);
    DWORD done = 0;
    WriteConsoleOutputAttribute(Out(), &attr, 1, at, &done);
    WriteConsoleOutputCharacterA(Out(), &ch, 1, at, &done);
}

void WriteTextAt(int row, int column, int attribute, std::string_view text) {
    // Text reaching past the last column continues on the next row, as WriteRun does not clip; the
    // cursor stays where it is.
    WriteRun(row + WindowTop(), column, attribute, text);
}

void WriteTextDown(int row, int column, int attribute, std::string_view text) {
    int bufferRow = row + WindowTop();
    WORD attr = static_cast<WORD>(attribute);
    for (char ch : text) {
        // Tested again for each character because the row grows; the rest of the text is dropped
        // at the first row that does not fit.
        if (!FitsCoord(bufferRow, column)) return;
        COORD at{static_cast<SHORT>(column), static_cast<SHORT>(bufferRow)};
        DWORD done = 0;
        WriteConsoleOutputAttribute(Out(), &attr, 1, at, &done);
        WriteConsoleOutputCharacterA(Out(), &ch, 1, at, &done);
        ++bufferRow;
    }
}

void FillAttributes(int row, int column, int attribute, int count) {
    int bufferRow = row + WindowTop();
    if (count <= 0 || !FitsCoord(bufferRow, column)) return;
    COORD at{static_cast<SHORT>(column), static_cast<SHORT>(bufferRow)};
    DWORD done = 0;
    // Recolours cells and leaves their characters alone. A count beyond the row's end would colour
    // the start of the next row, so callers clip it, as DrawShadow does.
    FillConsoleOutputAttribute(Out(), static_cast<WORD>(attribute), static_cast<DWORD>(count), at, &done);
}

int WriteAtCursor(int attribute, std::string_view text) {
    ScreenInfo s = ReadScreenInfo();
    if (!s.valid) return 0;
    // With 80 columns and the cursor at column 75 there is room for 5: of ten characters five are
    // written, 5 is returned and the cursor ends at column 79.
    int room = std::max(s.columns - s.cursorColumn, 0);
    text = text.substr(0, std::min(text.size(), static_cast<size_t>(room)));
    // The cursor row is already a buffer row, so the window's top is not added here.
    WriteRun(s.cursorRow, s.cursorColumn, attribute, text);
    int length = static_cast<int>(text.size());
    // The cursor cannot stand beyond the last column; it waits there instead.
    int column = std::min(s.cursorColumn + length, s.columns - 1);
    // The run was written by position, which does not move the cursor, so it has to be moved
    // explicitly.
    SetConsoleCursorPosition(Out(), COORD{static_cast<SHORT>(column), static_cast<SHORT>(s.cursorRow)});
    return length;
}

ScrollPlan PlanScroll(int top, int bottom, int lines) {
    // Computes rows without touching the console. The starting plan moves nothing and has a last
    // fill row before the first, so ScrollRegion's fill loop does not run for an empty region.
    ScrollPlan plan{};
    plan.fillTop = 0;
    plan.fillBottom = -1;
    if (bottom < top) return plan;
    // Zero lines means blank the whole region, the way DrawBox clears its inside.
    if (lines == 0) {
        plan.fillTop = top;
        plan.fillBottom = bottom;
        return plan;
    }
    // Always exactly one row, whatever the count says.
    plan.move = bottom > top;
    // For rows 2 to 5 a positive count moves 3 to 5 up to row 2 and blanks row 5; a negative one
    // moves 2 to 4 down to row 3 and blanks row 2. In a region of one row nothing moves and that
    // row is blanked.
    if (lines > 0) {
        plan.sourceTop = top + 1;
        plan.sourceBottom = bottom;
        plan.destTop = top;
        plan.fillTop = plan.fillBottom = bottom;
    } else {
        plan.sourceTop = top;
        plan.sourceBottom = bottom - 1;
        plan.destTop = top + 1;
        plan.fillTop = plan.fillBottom = top;
    }
    return plan;
}

void ScrollRegion(int top, int left, int bottom, int right, int lines, int attribute) {
    if (right < left || left < 0) return;
    ScrollPlan plan = PlanScroll(top, bottom, lines);
    ScreenInfo s = ReadScreenInfo();
    int origin = s.windowTop;
    if (plan.move) {
        // The corners of the block and its destination must all fit before they are narrowed to
        // SHORT; otherwise nothing is scrolled.
        if (!FitsCoord(plan.sourceTop + origin, left) || !FitsCoord(plan.sourceBottom + origin, right) ||
            !FitsCoord(plan.destTop + origin, left)) {
            return;
        }
        SMALL_RECT source{static_cast<SHORT>(left), static_cast<SHORT>(plan.sourceTop + origin),
                          static_cast<SHORT>(right), static_cast<SHORT>(plan.sourceBottom + origin)};
        CHAR_INFO fill;
        fill.Char.AsciiChar = ' ';
        fill.Attributes = static_cast<WORD>(attribute);
        // The console blanks the row the block leaves behind.
        ScrollConsoleScreenBufferA(Out(), &source, nullptr,
                                   COORD{static_cast<SHORT>(left), static_cast<SHORT>(plan.destTop + origin)},
                                   &fill);
        // The move has already blanked the freed row with `fill`, so the loop below is left for
        // plans that move nothing.
        return;
    }
    WORD attr = static_cast<WORD>(lines == 0 ? (attribute & 0xFF) : attribute);
    auto width = static_cast<DWORD>(right - left + 1);
    // Only rows that exist in the buffer are blanked.
    int first = std::max(plan.fillTop, -origin);
    // The plan's rows count from the window, so buffer row 0 is -origin. With 300 buffer rows and
    // the window starting at row 275, the last row blanked is at most 24.
    int last = std::min(plan.fillBottom, s.rows - 1 - origin);
    for (int row = first; row <= last; ++row) {
        if (!FitsCoord(row + origin, left)) continue;
        COORD at{static_cast<SHORT>(left), static_cast<SHORT>(row + origin)};
        DWORD done = 0;
        // Rows are filled one at a time because a fill runs straight on along the buffer and
        // cannot keep to a rectangle.
        FillConsoleOutputCharacterA(Out(), ' ', width, at, &done);
        FillConsoleOutputAttribute(Out(), attr, width, at, &done);
    }
}

} // namespace Console
