// Lines and boxes on the screen: the code page 437 box-drawing characters with the arms each
// one connects, the joining of a new line with the box characters already on the screen
// (tees, crosses and corners come out by themselves), DrawLine and DrawBox (filled,
// shadowed, zooming), and the row/column reading the screen commands share. The screen
// drawing commands and the popup window frames both draw through here.
#pragma once
#include <cstdint>
#include <span>

// Connection bits of a box-drawing character.
enum BoxArms : uint8_t {
    ArmUp = 0x01,
    ArmDown = 0x02,
    ArmRight = 0x04,
    ArmLeft = 0x08,
    ArmHorizontalDouble = 0x10, // the horizontal arms are double lines
    ArmVerticalDouble = 0x20,   // the vertical arms are double lines
};

/// Line styles of DrawLine: 0 solid blocks (no joining), 1 single, anything else double.
enum LineStyle : int { LineBlocks = 0, LineSingle = 1, LineDouble = 2 };

/// DrawBox options.
enum BoxOptions : int { BoxShadow = 1, BoxZoom = 2 };

constexpr int MaxDrawnLine = 255;
constexpr unsigned char BlockChar = 219;

/// The connection bits of character `c` (0 for a character that is not a box character).
int BoxCharArms(unsigned char c);
/// The character drawn for a set of connection bits (the low six bits are used).
unsigned char BoxCharFor(int arms);

/// The characters of a line of n cells, from what the screen holds around it. `along` holds
/// n + 2 characters: the cell before the line, its n cells, the cell after it (0 where off
/// the screen); `sideA` the n cells above (horizontal) or to the left (vertical), `sideB` the
/// n cells below or to the right. A cell is joined with the screen when `joinAll` is set or
/// it is an end cell, and it holds a box character; other cells get the style's plain
/// character. `out` receives n characters.
void PlanLine(std::span<const unsigned char> along, std::span<const unsigned char> sideA,
              std::span<const unsigned char> sideB, int style, bool vertical, bool joinAll,
              std::span<unsigned char> out);

/// Draw a line of `length` cells (at most 255; stopped at the right edge or the window's
/// last row) from (row, column) rightwards or downwards in `attribute`, joined with the box
/// characters on the screen.
void DrawLine(int row, int column, int length, int style, bool vertical, int attribute, bool joinAll);

/// A rectangle of window rows and buffer columns, inclusive.
struct BoxRect {
    int top, left, bottom, right;
};

/// The side styles of a box style: 0 blocks, 1 single, 2 double, 3 single horizontal and
/// double vertical sides, 4 double horizontal and single vertical; others single.
void BoxSideStyles(int boxStyle, int& horizontal, int& vertical);

/// The rectangles a zooming box grows through from its centre, the last being the box.
/// Writes at most out.size() of them and returns how many there are in all.
int PlanZoom(BoxRect box, std::span<BoxRect> out);

/// Draw a box of `style` in `attribute`; `fill` >= 0 clears the inside in that attribute
/// first; options BoxShadow, BoxZoom. The corners must lie on the screen.
void DrawBox(BoxRect box, int style, int attribute, int fill, int options, bool joinAll);

/// Grey the shadow of a box: the row below it from left + 2 to right + 2 and the two
/// columns after it from top + 1 to bottom + 1 (characters unchanged, attribute 7).
void DrawShadow(BoxRect box);

/// Read "row col" (optional commas between) from `text`; a number written with a sign
/// counts from the cursor. 0 with the position, 2 when a number is missing, 1 when the
/// position is off the screen (CheckRowCol).
int ParseRowCol(const char* text, int& row, int& column);
/// 1 when the row lies outside the window's rows or the column outside the buffer's
/// columns, else 0.
int CheckRowCol(int row, int column);
