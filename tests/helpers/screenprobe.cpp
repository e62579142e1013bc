// screenprobe: draws with the screen primitives, reads the cells back through the console
// and prints one "check NAME ok" or "check NAME FAIL ..." line per primitive, then the
// geometry, then "done"; it waits for a key before it ends so the test can read the screen.
//
// What it draws (rows of the window, columns of the buffer):
//   row 1, col 2:   "yellow-on-blue" in 0x1E, its first 6 cells recoloured to 0x70
//   row 2, col 2:   'P' in 0x4F
//   rows 3-6, col 2: "DOWN" downwards in 0x2F
//   row 3, col 10:  "cells", each cell in its own colour (0x1F 0x2E 0x3D 0x4C 0x5B)
//   rows 10-12, col 20: "AAAA" "BBBB" "CCCC" scrolled up one row (lines 5)
//   rows 14-16, col 20: "DDDD" "EEEE" "FFFF" scrolled down one row
//   row 8, col 40:  "coloured" written at the cursor in 0x1C
//   row 9, col 40:  "fmt-42" from PrintColoured in 0x5E
#include <windows.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "shell/config/config.h"
#include "shell/console/screen.h"
#include "shell/input/readkey.h"
#include "shell/text/format.h"

using namespace Console;  // SetCursorPos stays qualified: user32 has one too

namespace {

int Failures = 0;
std::string Report; // printed after every read-back, so printing cannot scroll the drawing away

void Check(const char* name, bool ok, const std::string& detail = {}) {
    if (!ok) ++Failures;
    Report += std::string("check ") + name + (ok ? " ok" : " FAIL") + (detail.empty() ? "" : " ") + detail + "\n";
}

// The text and attributes of `n` cells read back from (row, column).
struct Readback {
    std::string text;
    std::array<int, 32> attributes{};
};

Readback ReadBack(int row, int column, int n) {
    std::array<ScreenCell, 32> cells{};
    ReadCells(cells, n * 2, row, column);
    Readback r;
    for (int i = 0; i < n; ++i) {
        r.text += cells[i].ch;
        r.attributes[i] = cells[i].attributes & 0xFF;
    }
    return r;
}

std::string Hex(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02X", v);
    return b;
}

void Draw() {
    int last = WindowLastRow();
    int columns = BufferColumns();
    ScrollRegion(0, 0, last, columns - 1, 0, 0x07);

    WriteTextAt(1, 2, 0x1E, "yellow-on-blue");
    FillAttributes(1, 2, 0x70, 6);
    PutCell(2, 2, 0x4F, 'P');
    WriteTextDown(3, 2, 0x2F, "DOWN");

    const char* word = "cells";
    const int colours[5] = {0x1F, 0x2E, 0x3D, 0x4C, 0x5B};
    std::array<ScreenCell, 5> cells{};
    for (int i = 0; i < 5; ++i) cells[i] = {word[i], 0, static_cast<uint16_t>(colours[i])};
    WriteCells(cells, 10, 3, 10);

    WriteTextAt(10, 20, 0x07, "AAAA");
    WriteTextAt(11, 20, 0x07, "BBBB");
    WriteTextAt(12, 20, 0x07, "CCCC");
    ScrollRegion(10, 20, 12, 23, 5, 0x47);
    WriteTextAt(14, 20, 0x07, "DDDD");
    WriteTextAt(15, 20, 0x07, "EEEE");
    WriteTextAt(16, 20, 0x07, "FFFF");
    ScrollRegion(14, 20, 16, 23, -1, 0x27);

    Console::SetCursorPos(8, 40);
    WriteAtCursor(0x1C, "coloured");
    Console::SetCursorPos(9, 40);
    PrintColoured(0x5E, "%s-%d", "fmt", 42);
}

void Verify() {
    Readback r = ReadBack(1, 2, 14);
    Check("text", r.text == "yellow-on-blue", r.text);
    bool attrs = true;
    for (int i = 0; i < 14; ++i) attrs = attrs && r.attributes[i] == (i < 6 ? 0x70 : 0x1E);
    Check("fill-attributes", attrs, Hex(r.attributes[0]) + " " + Hex(r.attributes[6]));

    Readback p = ReadBack(2, 2, 1);
    Check("put-cell", p.text == "P" && p.attributes[0] == 0x4F, p.text + " " + Hex(p.attributes[0]));

    std::string down;
    bool downAttrs = true;
    for (int i = 0; i < 4; ++i) {
        Readback d = ReadBack(3 + i, 2, 1);
        down += d.text;
        downAttrs = downAttrs && d.attributes[0] == 0x2F;
    }
    Check("text-down", down == "DOWN" && downAttrs, down);

    Readback c = ReadBack(3, 10, 5);
    const int colours[5] = {0x1F, 0x2E, 0x3D, 0x4C, 0x5B};
    bool cellAttrs = true;
    for (int i = 0; i < 5; ++i) cellAttrs = cellAttrs && c.attributes[i] == colours[i];
    Check("write-cells", c.text == "cells" && cellAttrs, c.text + " " + Hex(c.attributes[4]));

    Readback u0 = ReadBack(10, 20, 4), u1 = ReadBack(11, 20, 4), u2 = ReadBack(12, 20, 4);
    Check("scroll-up", u0.text == "BBBB" && u1.text == "CCCC" && u2.text == "    " && u2.attributes[0] == 0x47,
          u0.text + "|" + u1.text + "|" + u2.text + " " + Hex(u2.attributes[0]));
    Readback d0 = ReadBack(14, 20, 4), d1 = ReadBack(15, 20, 4), d2 = ReadBack(16, 20, 4);
    Check("scroll-down", d0.text == "    " && d0.attributes[0] == 0x27 && d1.text == "DDDD" && d2.text == "EEEE",
          d0.text + "|" + d1.text + "|" + d2.text + " " + Hex(d0.attributes[0]));
    // Columns outside the rectangle do not move.
    Readback beside = ReadBack(10, 24, 1);
    Check("scroll-clip", beside.text == " ", beside.text);

    Readback w = ReadBack(8, 40, 8);
    Check("write-at-cursor", w.text == "coloured" && w.attributes[0] == 0x1C && w.attributes[7] == 0x1C, w.text);
    Readback f = ReadBack(9, 40, 7);
    Check("print-coloured", f.text == "fmt-42" + std::string(" ") && f.attributes[0] == 0x5E &&
          f.attributes[5] == 0x5E && f.attributes[6] != 0x5E, f.text + " " + Hex(f.attributes[0]));
    ScreenPos after = GetCursorPos();
    Check("cursor-after-text", after.row == 9 && after.column == 46,
          std::to_string(after.row) + "," + std::to_string(after.column));

    // A text longer than the rest of the row is cut there; the cursor waits in the last column.
    int columns = BufferColumns();
    Console::SetCursorPos(18, columns - 4);
    int written = WriteAtCursor(0x0A, "abcdefgh");
    Readback edge = ReadBack(18, columns - 4, 4);
    Readback next = ReadBack(19, 0, 4);
    ScreenPos clipped = GetCursorPos();
    Check("write-at-cursor-clips", written == 4 && edge.text == "abcd" && next.text == "    " &&
          clipped.row == 18 && clipped.column == columns - 1,
          std::to_string(written) + " " + edge.text + "|" + next.text + " " + std::to_string(clipped.column));

    // Cells beyond the end of the row are not written onto the next one.
    std::array<ScreenCell, 6> edgeCells{};
    for (int i = 0; i < 6; ++i) edgeCells[i] = {static_cast<char>('u' + i), 0, 0x3F};
    WriteCells(edgeCells, 12, 19, columns - 3);
    Readback rowEnd = ReadBack(19, columns - 3, 3);
    Readback rowAfter = ReadBack(20, 0, 3);
    Check("write-cells-row-end", rowEnd.text == "uvw" && rowEnd.attributes[2] == 0x3F && rowAfter.text == "   ",
          rowEnd.text + "|" + rowAfter.text);

    Console::SetCursorPos(1, 8);
    CursorColours cc = GetCursorColours();
    Check("cursor-colours", cc.attribute == 0x1E && cc.inverse == 0x61, Hex(cc.attribute) + " " + Hex(cc.inverse));

    Console::SetCursorPos(5, 7);
    ScreenPos at = GetCursorPos();
    ScreenPos buffer = GetCursorBufferPos();
    Check("cursor-pos", at.row == 5 && at.column == 7 && buffer.row == 5 + WindowTop(),
          std::to_string(at.row) + "," + std::to_string(at.column));

    HANDLE out = static_cast<HANDLE>(ConsoleOutputHandle());
    CONSOLE_CURSOR_INFO info{};
    Config.CursorIns = 100;
    Config.CursorOver = 15;
    Config.EditMode = 0;
    SetCursorShape(false);
    GetConsoleCursorInfo(out, &info);
    DWORD over = info.dwSize;
    SetCursorShape(true);
    GetConsoleCursorInfo(out, &info);
    DWORD ins = info.dwSize;
    Config.CursorIns = -1;
    SetCursorShape(false);
    GetConsoleCursorInfo(out, &info);
    Check("cursor-shape", over == 15 && ins == 100 && info.dwSize == 100,
          std::to_string(over) + " " + std::to_string(ins) + " " + std::to_string(info.dwSize));
}

} // namespace

int main() {
    Draw();
    Verify();
    Console::SetCursorPos(21, 0);
    std::fputs(Report.c_str(), stdout);
    std::printf("geometry columns=%d lastrow=%d\n", BufferColumns(), WindowLastRow());
    std::printf("done failures=%d\n", Failures);
    std::fflush(stdout);
    ReadKey(KeyNoEcho | KeyFromConsole);
    return Failures == 0 ? 0 : 1;
}
