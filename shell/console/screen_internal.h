// Shared by the screen layer's own files: one read of the screen buffer's geometry.
#pragma once

namespace Console {

/// The screen buffer as GetConsoleScreenBufferInfo reports it. Without a console the values
/// describe an 80 x 25 screen with the cursor at the top left, so callers that lay out
/// full-screen output still get a sane shape.
struct ScreenInfo {
    int columns = 80;
    int rows = 25;
    int windowTop = 0;
    int windowBottom = 24;
    int cursorRow = 0;
    int cursorColumn = 0;
    int attributes = 0x07;
    bool valid = false;
};

ScreenInfo ReadScreenInfo();

/// True when row and column fit a console coordinate.
inline bool FitsCoord(int row, int column) {
    return row >= 0 && row <= 0x7FFF && column >= 0 && column <= 0x7FFF;
}

} // namespace Console
