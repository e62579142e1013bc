// The screen layer: the console handles and every primitive that reads or writes the console
// screen buffer (geometry, cursor, cells, attributes, text, scrolling). Nothing else in the
// shell calls the Win32 console output functions.
//
// Rows are relative to the top line of the visible window unless a name says "Buffer"; the
// window origin is asked of the console on every call, so nothing goes stale when the user
// scrolls or resizes. Columns are buffer columns. All primitives write through the console
// output handle ("CONOUT$"), so they reach the screen even when standard output is
// redirected; only SetTextColour works on standard output. A failing console call leaves the
// screen unchanged and is not reported.
//
// The primitives live in namespace Console because two of their names (GetCursorPos and
// SetCursorPos) are also user32 functions for the mouse pointer: always call them qualified.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace Console {

/// A row and column (0-based).
struct ScreenPos {
    int row;
    int column;
};

/// One character cell, laid out as the console's CHAR_INFO (character byte, attribute word).
struct ScreenCell {
    char ch;
    char unused;
    uint16_t attributes;
};

/// The attribute found at the cursor and its inverse.
struct CursorColours {
    int attribute;
    int inverse;
};

// ---- Handles ------------------------------------------------------------------------------

/// The console output handle: the one start-up opened (Shell.ConOut), or "CONOUT$" opened
/// here on first use when start-up has not run (helper programs, tests).
/// INVALID_HANDLE_VALUE when the process has no console.
void* ConsoleOutputHandle();
/// The console input handle, as above.
void* ConsoleInputHandle();

// ---- Geometry ----------------------------------------------------------------------------

/// The last usable window-relative row (window height - 1).
int WindowLastRow();
/// The last row of the screen buffer.
int BufferLastRow();
/// The buffer row shown at the top of the window.
int WindowTop();
/// The width of the screen buffer in columns.
int BufferColumns();

// ---- Cursor ------------------------------------------------------------------------------

/// The cursor position, row relative to the window.
ScreenPos GetCursorPos();
/// The cursor position, row in buffer rows.
ScreenPos GetCursorBufferPos();
/// Move the cursor (row relative to the window).
void SetCursorPos(int row, int column);
/// Move the cursor (buffer row).
void SetCursorBufferPos(int row, int column);
/// The attribute at the cursor and its inverse (see InverseAttribute).
CursorColours GetCursorColours();
/// Set the cursor height for the current edit mode (insert XOR `toggled`) from CursorIns and
/// CursorOver; when either setting is -1 the cursor is left alone.
void SetCursorShape(bool toggled);
/// Blank the whole screen buffer (not only the window) in its current text attribute and
/// put the cursor at the buffer's top left corner.
void ClearBuffer();
/// Colour of later teletype output on standard output.
void SetTextColour(int attribute);

// ---- Cells and text ------------------------------------------------------------------------

/// Read count/2 cells of one row (count is in byte pairs, character plus attribute) into
/// `cells`, never more than it holds.
void ReadCells(std::span<ScreenCell> cells, int count, int row, int column);
/// Write count/2 cells of one row from `cells` (never more than it holds).
void WriteCells(std::span<const ScreenCell> cells, int count, int row, int column);
/// Write text at the cursor with WriteConsoleA, bypassing redirection.
void WriteConsoleText(std::string_view text);
/// Write one cell.
void PutCell(int row, int column, int attribute, char ch);
/// Write text in one colour from (row, column); the cursor stays; a text longer than the
/// row continues on the next one.
void WriteTextAt(int row, int column, int attribute, std::string_view text);
/// Write text downwards from (row, column), one cell per row.
void WriteTextDown(int row, int column, int attribute, std::string_view text);
/// Recolour `count` cells from (row, column) without changing their characters.
void FillAttributes(int row, int column, int attribute, int count);
/// Write text at the cursor in `attribute` and move the cursor to just after it on the same
/// row. Never wraps or scrolls: text beyond the row's end is dropped. Returns the length
/// written.
int WriteAtCursor(int attribute, std::string_view text);
/// Scroll rows top..bottom, columns left..right (rows window-relative) by exactly one row:
/// lines > 0 moves them up, lines < 0 down; the vacated row is blanked in `attribute`.
/// lines == 0 blanks the whole rectangle in the low byte of `attribute`.
void ScrollRegion(int top, int left, int bottom, int right, int lines, int attribute);

// ---- Pure helpers (no console) -------------------------------------------------------------

/// The inverse of an attribute: the low three bits of each half swapped (intensity and blink
/// dropped); 0x70 when that comes to 0.
int InverseAttribute(int attribute);
/// The cursor height in percent for the given settings, or -1 to leave the cursor alone.
int CursorHeight(int cursorIns, int cursorOver, int editMode, bool toggled);

/// What ScrollRegion asks of the console, in the coordinates it was given.
struct ScrollPlan {
    bool move;            // a block of rows moves by one
    int sourceTop, sourceBottom; // rows that move (inclusive), when `move`
    int destTop;          // where the first of them lands
    int fillTop, fillBottom;     // rows blanked (inclusive); fillTop > fillBottom: none
};
ScrollPlan PlanScroll(int top, int bottom, int lines);

} // namespace Console
