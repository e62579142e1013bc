// The list picker: a popup window (shell/console/popup.h) showing a list of lines, moved
// through with the cursor keys and closed with Enter, Ctrl+Enter or Esc; Ctrl+D deletes a
// line of the command or directory history for good. Used by the line editor's history,
// directory and file-name windows and by @SELECT.
#pragma once
#include "shell/console/boxes.h"
#include "shell/console/popup.h"

/// How a list was closed.
enum PickClose : int {
    PickNothing = 0,   // Esc, an emptied list, or no window could be opened
    PickEnter = 13,    // Enter (HistWinExec)
    PickEdit = 10,     // Ctrl+Enter (HistWinEdit)
    PickBreak = 3,     // a break arrived while the window was open (already reported)
};

/// The frame of a list window of `height` inner rows and `width` inner columns asked for at
/// (top, left) on a window of rows 0..lastRow and `columns` buffer columns: moved up and
/// left so that its shadow still fits (never above row 0 or before column 0), cut to fit
/// when it is larger than the screen, and shortened to `count` inner rows.
BoxRect PlacePopup(int top, int left, int height, int width, int count, int lastRow, int columns);

/// The first entry shown on a page of `height` rows so that `selected` stays visible,
/// moving the page `first` as little as possible.
int PageFirst(int first, int selected, int height);

/// Remove `entries[index]` from the history list or directory history list it lies in (under
/// the list lock) and from the array: the entries after it in the list move down with it.
/// False, changing nothing, when the entry lies in neither list.
bool DeleteListEntry(const char** entries, int& count, int index);

/// Let the user pick one of `count` entries in the open window `w`, starting at `initial`
/// (0-based). Returns the chosen index, or -1; `closeKey` tells how it closed.
int SelectFromList(PopupWindow& w, const char** entries, int& count, int initial, PickClose& closeKey);

/// Place a window of `height` inner rows and `width` inner columns at (top, left) (moved to
/// fit on the screen with its shadow, shortened to the entries), open it in HistWinColors
/// (or the inverse of the colours at the cursor), pick from the list and close it. A break
/// while it is open closes it and gives PickBreak. Afterwards IgnoreBreak is set: the caller
/// clears it. Returns the chosen index, or -1.
int PopupSelect(int top, int left, int height, int width, const char** entries, int& count, int initial,
                const char* title, PickClose& closeKey);

/// PopupSelect with the line editor's window geometry (HistWinTop, HistWinLeft,
/// HistWinHeight, HistWinWidth); a break ends the current command. Fills the editor's
/// popup hook.
void InstallPopupPicker();
