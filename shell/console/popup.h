// Popup windows: a framed, shadowed rectangle drawn over the console whose previous contents
// (and the cursor) are saved when it opens and put back exactly when it closes; text output
// inside its frame with a horizontal shift, and the scroll bar on its right frame column.
// One window is current at a time. The list picker (shell/input/popup_select.h), the line
// editor's windows and LIST's dialogs are built on it.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "shell/console/screen.h"

// Scroll-bar characters (code page 437).
constexpr unsigned char ScrollUpArrow = 24;
constexpr unsigned char ScrollDownArrow = 25;
constexpr unsigned char ScrollTrack = 176;
constexpr unsigned char ScrollThumb = 219;

/// An open popup window. Rows are window rows, columns buffer columns, all inclusive.
struct PopupWindow {
    int top = 0, left = 0, bottom = 0, right = 0; // the frame
    int colour = 0;    // the window attribute
    int highlight = 0; // the selection attribute (see HighlightOf)
    int row = 0, col = 0; // the text cursor, relative to the inner area
    int hshift = 0;       // columns of text skipped at the left by PopupWrite
    std::string title;
    Console::ScreenPos savedCursor{0, 0};
    // The cells under the frame and its shadow: rows top..bottom+1, columns left..right+2,
    // as far as they lie on the screen.
    std::unique_ptr<Console::ScreenCell[]> saved;
    int savedTop = 0, savedLeft = 0, savedRows = 0, savedColumns = 0;

    PopupWindow() = default;
    PopupWindow(const PopupWindow&) = delete;
    PopupWindow& operator=(const PopupWindow&) = delete;
    /// A window that was never closed (a break unwound past it) is closed here.
    ~PopupWindow();

    int InnerHeight() const { return bottom - top - 1; }
    int InnerWidth() const { return right - left - 1; }
};

/// The selection attribute of a window colour: foreground and background exchanged, the
/// intensity and blink bits dropped.
int HighlightOf(int colour);

/// Open a window: save what lies under the frame and its shadow, draw a single-line frame
/// filled with `colour` and shadowed, centre `title` in the top frame row and make it the
/// current window. nullptr when the save area cannot be allocated.
std::unique_ptr<PopupWindow> OpenPopup(int top, int left, int bottom, int right, int colour, std::string_view title);
/// Put the saved cells and the cursor back and free the window (nothing for nullptr).
void ClosePopup(std::unique_ptr<PopupWindow>& window);
/// Put the screen under an open window back for a while (the window stays current but is
/// not shown), e.g. to let other output use the screen.
void PopupSuspend(PopupWindow& window);
/// Show a suspended window again over what the screen holds now: saves it afresh and draws
/// the frame and title (the caller redraws the contents). False when no memory is left, and
/// the window stays suspended.
bool PopupResume(PopupWindow& window);
/// The current window, or nullptr.
PopupWindow* CurrentPopup();

// The following work on the current window and do nothing without one.

/// Blank the inner area in the window colour; the text cursor goes to (0, 0).
void PopupClear();
/// Put the text cursor (and the screen cursor) at inner (row, col).
void PopupGoto(int row, int col);
/// Write `text` on inner row `row` from inner column `col` in `attribute`: the first
/// `hshift` columns are skipped, the rest is cut at the inner width, tabs advance to the
/// next multiple of 8.
void PopupWrite(int row, int col, int attribute, std::string_view text);
/// Draw the scroll bar for entry `selected` (1-based) of `count` on the right frame column.
void PopupScrollBar(int selected, int count);

/// The track cell (1-based) of the scroll-bar thumb for entry `selected` (1-based) of
/// `count` with `track` cells.
int ScrollThumbCell(int selected, int count, int track);
/// The characters of inner row text as PopupWrite lays it out: `text` from column `col`
/// with tabs expanded and `hshift` columns skipped, cut at `width` columns. Returns the
/// column (from the inner area's left) where the output starts; `out` gets the characters.
int LayoutPopupText(std::string_view text, int col, int hshift, int width, std::string& out);
