/*
 * Shows a framed window over the console and puts back what was underneath. SaveAndDraw copies the
 * covered cells before drawing, and Restore writes them back together with the cursor. A non-null
 * save area marks a window as shown, which Restore and PopupResume rely on. The text functions
 * draw on the window that Popups points to without owning it, and they convert inner coordinates
 * by stepping one cell past the frame.
 */
#include "shell/console/popup.h"

#include <algorithm>
#include <new>

#include "shell/console/boxes.h"

namespace {

// The one current window (owned by whoever opened it).
struct PopupState {
    PopupWindow* current = nullptr;
};
PopupState Popups;

void Restore(PopupWindow& w) {
    // Nothing saved means nothing to put back. ClosePopup depends on this: it restores first, and
    // the destructor then calls Restore a second time.
    if (!w.saved) return;
    const auto cells = static_cast<size_t>(w.savedColumns);
    for (int r = 0; r < w.savedRows; ++r) {
        const std::span<const Console::ScreenCell> row(w.saved.get() + static_cast<size_t>(r) * cells, cells);
        Console::WriteCells(row, w.savedColumns * 2, w.savedTop + r, w.savedLeft);
    }
    w.saved.reset();
    Console::SetCursorPos(w.savedCursor.row, w.savedCursor.column);
    if (Popups.current == &w) Popups.current = nullptr;
}

// Save the cells under the window and its shadow, and draw the frame and the title.
bool SaveAndDraw(PopupWindow& w) {
    const int lastRow = Console::WindowLastRow(), columns = Console::BufferColumns();
    w.savedCursor = Console::GetCursorPos();
    w.savedTop = std::max(w.top, 0);
    w.savedLeft = std::max(w.left, 0);
    // One more row and two more columns than the frame make room for the shadow, clipped to the
    // screen. With top 5, bottom 10 and last row 24 this is min(11, 24) - 5 + 1 = 7 rows.
    w.savedRows = std::max(std::min(w.bottom + 1, lastRow) - w.savedTop + 1, 0);
    w.savedColumns = std::max(std::min(w.right + 2, columns - 1) - w.savedLeft + 1, 0);
    const size_t cells = static_cast<size_t>(w.savedRows) * static_cast<size_t>(w.savedColumns);
    // At least one cell is allocated, so that saved is non-null even for a window lying wholly off
    // the screen.
    w.saved.reset(new (std::nothrow) Console::ScreenCell[cells > 0 ? cells : 1]);
    if (!w.saved) return false;
    for (int r = 0; r < w.savedRows; ++r) {
        const std::span<Console::ScreenCell> row(w.saved.get() + static_cast<size_t>(r) * static_cast<size_t>(w.savedColumns),
                                                 static_cast<size_t>(w.savedColumns));
        Console::ReadCells(row, w.savedColumns * 2, w.savedTop + r, w.savedLeft);
    }

    DrawBox(BoxRect{w.top, w.left, w.bottom, w.right}, LineSingle, w.colour, w.colour, BoxShadow, true);
    const int room = w.right - w.left - 1;
    if (!w.title.empty() && room > 0) {
        std::string_view title = w.title;
        if (static_cast<int>(title.size()) >= room) title = title.substr(0, static_cast<size_t>(room));
        const int length = static_cast<int>(title.size());
        // Centres the title: with left 10, right 40 and 5 characters it starts at 10 + (30 - 5 +
        // 1) / 2 = 23.
        Console::WriteTextAt(w.top, w.left + (w.right - w.left - length + 1) / 2, w.colour, title);
    }
    return true;
}

} // namespace

PopupWindow::~PopupWindow() { Restore(*this); }

// For example, 0x1F (bright white on blue) becomes 0x71.
int HighlightOf(int colour) { return ((colour & 0x07) << 4) | ((colour >> 4) & 0x07); }

std::unique_ptr<PopupWindow> OpenPopup(int top, int left, int bottom, int right, int colour, std::string_view title) {
    auto w = std::unique_ptr<PopupWindow>(new (std::nothrow) PopupWindow);
    if (!w) return nullptr;
    w->top = top;
    w->left = left;
    w->bottom = bottom;
    w->right = right;
    w->colour = colour & 0xFF;
    w->highlight = HighlightOf(w->colour);
    w->title.assign(title.substr(0, std::min<size_t>(title.size(), 255)));
    // On failure nothing has been drawn and the current window is unchanged.
    if (!SaveAndDraw(*w)) return nullptr;
    Popups.current = w.get();
    w->row = w->col = 0;
    return w;
}

void PopupSuspend(PopupWindow& window) {
    // Restore clears the current pointer when it refers to this window, so it is kept aside and
    // put back.
    PopupWindow* current = Popups.current;
    Restore(window);
    Popups.current = current;
}

bool PopupResume(PopupWindow& window) {
    if (window.saved) return true;
    return SaveAndDraw(window);
}

void ClosePopup(std::unique_ptr<PopupWindow>& window) {
    if (!window) return;
    Restore(*window);
    window.reset();
}

PopupWindow* CurrentPopup() { return Popups.current; }

void PopupClear() {
    PopupWindow* w = Popups.current;
    if (w == nullptr) return;
    // A frame without inner cells would give a region whose end lies before its start.
    if (w->InnerHeight() > 0 && w->InnerWidth() > 0) {
        Console::ScrollRegion(w->top + 1, w->left + 1, w->bottom - 1, w->right - 1, 0, w->colour);
    }
    w->row = w->col = 0;
}

void PopupGoto(int row, int col) {
    PopupWindow* w = Popups.current;
    if (w == nullptr) return;
    w->row = row;
    w->col = col;
    // The position is not checked against the inner size; callers must keep it inside.
    Console::SetCursorPos(w->top + 1 + row, w->left + 1 + col);
}

int LayoutPopupText(std::string_view text, int col, int hshift, int width, std::string& out) {
    out.clear();
    if (col < 0) col = 0;
    int pos = col; // the text column of the next character
    // The position advances for skipped characters too, so tab stops stay put under a shift.
    // "abcdef" with col 2, hshift 3 and width 6 yields "def" starting at column 2.
    auto put = [&](char c) {
        const int shown = pos - hshift;
        if (shown >= col && shown < width) out += c;
        ++pos;
    };
    for (const char c : text) {
        if (pos - hshift >= width) break;
        if (c == '\t') {
            // The body runs first, so a tab already on a multiple of 8 still moves on to the next
            // one.
            do put(' ');
            while (pos % 8 != 0 && pos - hshift < width);
        } else {
            put(c);
        }
    }
    return col;
}

void PopupWrite(int row, int col, int attribute, std::string_view text) {
    PopupWindow* w = Popups.current;
    if (w == nullptr || row < 0 || row >= w->InnerHeight()) return;
    std::string shown;
    const int at = LayoutPopupText(text, col, w->hshift, w->InnerWidth(), shown);
    if (!shown.empty()) Console::WriteTextAt(w->top + 1 + row, w->left + 1 + at, attribute, shown);
}

int ScrollThumbCell(int selected, int count, int track) {
    if (selected <= 1 || count <= 0 || track <= 0) return 1;
    // Rounded up in 64 bits: a long list times a tall track must not overflow.
    const long long scaled = (static_cast<long long>(track) * selected + count - 1) / count;
    // With three or more cells, the first cell is kept for the first entry and the last for the
    // final one. For 100 entries on 10 cells, entry 2 gives cell 2, entry 50 cell 5, entry 99
    // drops from 10 to 9, and entry 100 gets 10.
    int t = static_cast<int>(std::max<long long>(2, scaled));
    if (t == track && selected != count) --t;
    return std::clamp(t, 1, track);
}

void PopupScrollBar(int selected, int count) {
    PopupWindow* w = Popups.current;
    if (w == nullptr) return;
    // The inner rows less the two arrows: top 5 and bottom 15 leave 7 cells, on rows 7 to 13.
    const int track = w->bottom - w->top - 3;
    if (track < 1) return;
    Console::PutCell(w->top + 1, w->right, w->highlight, static_cast<char>(ScrollUpArrow));
    Console::PutCell(w->bottom - 1, w->right, w->highlight, static_cast<char>(ScrollDownArrow));
    for (int cell = 1; cell <= track; ++cell) Console::PutCell(w->top + 1 + cell, w->right, w->colour, static_cast<char>(ScrollTrack));
    // Drawn after the track, since it replaces one of its cells.
    Console::PutCell(w->top + 1 + ScrollThumbCell(selected, count, track), w->right, w->colour, static_cast<char>(ScrollThumb));
}
