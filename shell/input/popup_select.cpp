/*
 * Runs a modal list picker in a popup window and lets history lines be deleted from it.
 * PopupSelect fits the frame to the screen, opens the window and runs SelectFromList inside a
 * recovery point, so that a break still reaches the closing of the window. SelectFromList loops
 * over highlight, key and redraw, while ListView remembers which entry stands in the top row. The
 * entry array and its count belong to the caller and are changed in place by DeleteListEntry,
 * which also corrects the shared recall position. The line editor comes in through
 * ChooseForEditor, which translates the result into its own close codes.
 */
#include "shell/input/popup_select.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "shell/config/config.h"
#include "shell/console/boxes.h"
#include "shell/console/screen.h"
#include "shell/console/sound.h"
#include "shell/core/breaks.h"
#include "shell/core/help.h"
#include "shell/core/shell_state.h"
#include "shell/input/editbuf.h"
#include "shell/input/editor.h"
#include "shell/input/history.h"
#include "shell/input/keymap.h"
#include "shell/input/readkey.h"
#include "shell/vars/lists.h"

namespace {

constexpr int ShiftStep = 4;
constexpr int MaxShift = 4096; // past any line a list holds

// Compared as integers, because the entry may point into an unrelated buffer, and ordering
// pointers of different arrays has no defined result.
bool Inside(const VarList& list, const char* p) {
    if (list.start == nullptr) return false;
    const auto at = reinterpret_cast<uintptr_t>(p), start = reinterpret_cast<uintptr_t>(list.start);
    return at >= start && at < start + list.capacity;
}

// The page of a list in the window: which entry is at the top, and the drawing of rows.
struct ListView {
    PopupWindow& w;
    const char** entries;
    // A reference to the caller's count, so a deletion in SelectFromList shortens the page without
    // rebuilding the view.
    int& count;
    int height;
    int first = 0;

    void DrawPage() {
        PopupClear();
        for (int r = 0; r < height && first + r < count; ++r) PopupWrite(r, 0, w.colour, entries[first + r]);
    }
    void Paint(int selected, int attribute) {
        const int row = selected - first;
        // Console calls take screen positions, hence the 1 added to step over the frame, while
        // PopupWrite counts from the inner corner. Only attributes change, so the text need not be
        // written again.
        if (row >= 0 && row < height) Console::FillAttributes(w.top + 1 + row, w.left + 1, attribute, w.InnerWidth());
    }
    // Bring `selected` onto the page: a step of one row scrolls, a longer one redraws.
    void Show(int selected) {
        const int next = PageFirst(first, selected, height);
        if (next == first) return;
        // Scrolling moves the rows already drawn, so only the uncovered one is written. With 5
        // rows, first 0 and selected 5, next is 1 and the bottom row receives entry 5.
        if (next == first + 1) {
            Console::ScrollRegion(w.top + 1, w.left + 1, w.bottom - 1, w.right - 1, 1, w.colour);
            first = next;
            PopupWrite(height - 1, 0, w.colour, entries[first + height - 1]);
            return;
        }
        if (next == first - 1) {
            Console::ScrollRegion(w.top + 1, w.left + 1, w.bottom - 1, w.right - 1, -1, w.colour);
            first = next;
            PopupWrite(0, 0, w.colour, entries[first]);
            return;
        }
        first = next;
        DrawPage();
    }
};

// The editor's windows: the geometry of the HistWin settings; a break ends the command.
int ChooseForEditor(const char** entries, int* count, int initial, const char* title, PopupClose* how) {
    PickClose closed = PickNothing;
    const int chosen = PopupSelect(static_cast<int>(Config.HistWinTop), static_cast<int>(Config.HistWinLeft),
                                   static_cast<int>(Config.HistWinHeight), static_cast<int>(Config.HistWinWidth),
                                   entries, *count, initial, title, closed);
    // PopupSelect leaves the flag set after a window; it is cleared here before the break is
    // passed on or the editor goes on reading keys.
    Shell.IgnoreBreak = 0;
    if (closed == PickBreak) {
        // The "^C" went into the window and went with it; the cursor is back on the line.
        Console::WriteConsoleText("\r\n");
        AbortCommand();
    }
    if (how != nullptr) *how = closed == PickEnter ? PopupChosen : closed == PickEdit ? PopupEditChosen : PopupCancelled;
    return chosen;
}

} // namespace

// The frame takes one row and column on each side, so bottom is top + height + 1. Asking for 10
// rows at top 20 with lastRow 24 gives bottom 31, past the limit of 23; top becomes 12, bottom 23,
// and rows 13 to 22 hold the list.
BoxRect PlacePopup(int top, int left, int height, int width, int count, int lastRow, int columns) {
    height = std::max(height, 1);
    width = std::max(width, 1);
    top = std::max(top, 0);
    left = std::max(left, 0);
    // The last row and two columns stay free for the shadow.
    int bottom = top + height + 1, right = left + width + 1;
    if (bottom > lastRow - 1) {
        top = std::max(lastRow - 1 - (height + 1), 0);
        // The floor of top + 2 keeps one inner row even when the screen is too small for the frame
        // and its shadow.
        bottom = std::min(top + height + 1, std::max(lastRow - 1, top + 2));
    }
    if (right > columns - 3) {
        left = std::max(columns - 3 - (width + 1), 0);
        right = std::min(left + width + 1, std::max(columns - 3, left + 2));
    }
    // Shortening comes after the move, so a short list keeps the top found for the full height. A
    // count of 0 leaves the height alone.
    if (count >= 1 && count < bottom - top - 1) bottom = top + count + 1;
    return BoxRect{top, left, bottom, right};
}

// With height 5 and first 0, selecting 7 gives 3, which puts entry 7 on the last row; selecting 2
// leaves the page where it is.
int PageFirst(int first, int selected, int height) {
    if (height < 1) height = 1;
    if (selected < first) return selected;
    if (selected >= first + height) return selected - height + 1;
    return first;
}

bool DeleteListEntry(const char** entries, int& count, int index) {
    if (index < 0 || index >= count) return false;
    const char* gone = entries[index];
    VarList* list = Inside(Lists.HistoryList, gone) ? &Lists.HistoryList
                    : Inside(Lists.DirHistoryList, gone) ? &Lists.DirHistoryList
                                                         : nullptr;
    if (list == nullptr) return false;
    ListLock lock;
    // Offset and length, with the terminating NUL, are taken before the removal, since afterwards
    // other text may lie at this address.
    const int pos = static_cast<int>(gone - list->start);
    const int removed = static_cast<int>(std::strlen(gone)) + 1;
    RemoveHistoryEntry(list->start, pos);
    // Goes by address and not by array index, so the array may list the entries in another order
    // than the buffer does.
    for (int i = 0; i < count; ++i) {
        if (reinterpret_cast<uintptr_t>(entries[i]) > reinterpret_cast<uintptr_t>(gone)) entries[i] -= removed;
    }
    std::memmove(entries + index, entries + index + 1, sizeof(const char*) * static_cast<size_t>(count - index - 1));
    --count;
    // A recall position behind the removed text moves down with it, and one inside it is
    // forgotten. For pos 10 and removed 6, position 20 becomes 14, 12 becomes -1 and 5 stays.
    if (list == &Lists.HistoryList && Recall.HistoryPosition >= pos) {
        Recall.HistoryPosition = Recall.HistoryPosition >= pos + removed ? Recall.HistoryPosition - removed : -1;
    }
    return true;
}

// Each turn paints the highlight, waits for a key, takes the highlight off and works out next;
// Show then moves the page before selected follows. Breaks met in ReadKey may unwind out of here,
// so the caller has to close the window.
int SelectFromList(PopupWindow& w, const char** entries, int& count, int initial, PickClose& closeKey) {
    closeKey = PickNothing;
    if (count <= 0 || w.InnerHeight() < 1 || w.InnerWidth() < 1) return -1;
    ListView view{w, entries, count, w.InnerHeight()};
    int selected = std::clamp(initial, 0, count - 1);
    view.first = PageFirst(0, selected, view.height);
    view.DrawPage();
    bool barShown = false;
    for (;;) {
        const bool bar = count > view.height && view.height > 2;
        if (bar) {
            PopupScrollBar(selected + 1, count);
        } else if (barShown) {
            // Deleting made the list fit: the frame's side comes back where the bar was.
            for (int row = w.top + 1; row < w.bottom; ++row) Console::PutCell(row, w.right, w.colour, static_cast<char>(179));
        }
        barShown = bar;
        view.Paint(selected, w.highlight);
        PopupGoto(selected - view.first, 0);
        const KeyCode key = TranslateKey(ReadKey(KeyNoEcho | KeyFromConsole), ContextsPopup);
        // Taken off before the key is acted on, because a scroll would otherwise carry the
        // highlighted row along with the text.
        view.Paint(selected, w.colour);
        // One row less than the page, so the old line stays in view: with 10 rows, PgDn from 3
        // selects 12 and the page starts at 3.
        const int step = std::max(view.height - 1, 1);
        int next = selected;
        switch (key) {
        case KeyEnter:
            closeKey = PickEnter;
            return selected;
        case KeyCtrlEnter:
            closeKey = PickEdit;
            return selected;
        case KeyEsc:
        // KeyNone also comes from a console that cannot be read, so treating it like Esc keeps the
        // loop from spinning.
        case KeyNone:
        case KeyCtrlLetter('C'):
            return -1;
        case KeyUp:
            if (selected == 0) Console::ErrorBeep();
            next = std::max(selected - 1, 0);
            break;
        case KeyDown:
            if (selected == count - 1) Console::ErrorBeep();
            next = std::min(selected + 1, count - 1);
            break;
        case KeyPgUp:
            next = std::max(selected - step, 0);
            break;
        case KeyPgDn:
            next = std::min(selected + step, count - 1);
            break;
        case KeyHome:
        case KeyCtrlPgUp:
            next = 0;
            if (w.hshift != 0) {
                w.hshift = 0;
                view.DrawPage();
            }
            break;
        case KeyEnd:
        case KeyCtrlPgDn:
            next = count - 1;
            break;
        case KeyLeft:
            if (w.hshift == 0) {
                Console::ErrorBeep();
            } else {
                w.hshift = std::max(w.hshift - ShiftStep, 0);
                view.DrawPage();
            }
            break;
        case KeyRight:
            if (w.hshift + ShiftStep <= MaxShift) w.hshift += ShiftStep;
            view.DrawPage();
            break;
        case KeyF1:
            // The help scrolls the screen: the window steps aside and comes back over it.
            PopupSuspend(w);
            ShowHelp(nullptr);
            if (!PopupResume(w)) return -1;
            view.DrawPage();
            break;
        case KeyCtrlLetter('D'):
            // Entries outside both history lists, such as file names, are refused and only beep.
            if (!DeleteListEntry(entries, count, selected)) {
                Console::ErrorBeep();
                break;
            }
            if (count == 0) return -1;
            // Both variables are set, as the old index may now lie past the end: deleting entry 4
            // of 5 selects entry 3.
            next = selected = std::min(selected, count - 1);
            // Pulls the page back when the list has become too short to fill it. With 5 rows and
            // first 6, a count falling from 11 to 10 gives first 5 and leaves no blank row.
            view.first = std::min(view.first, std::max(count - view.height, 0));
            view.first = PageFirst(view.first, selected, view.height);
            view.DrawPage();
            break;
        default:
            Console::ErrorBeep();
            break;
        }
        view.Show(next);
        selected = next;
    }
}

int PopupSelect(int top, int left, int height, int width, const char** entries, int& count, int initial,
                const char* title, PickClose& closeKey) {
    closeKey = PickNothing;
    if (count <= 0) return -1;
    const BoxRect frame = PlacePopup(top, left, height, width, count, Console::WindowLastRow(), Console::BufferColumns());
    int colour = static_cast<int>(Config.HistWinColors & 0xFF);
    // A setting of 0 means no colour was chosen.
    if (colour == 0) colour = Console::GetCursorColours().inverse;

    int chosen = -1;
    std::unique_ptr<PopupWindow> window = OpenPopup(frame.top, frame.left, frame.bottom, frame.right, colour, title != nullptr ? title : "");
    if (window) {
        const bool finished = RecoveryPoint([&] { chosen = SelectFromList(*window, entries, count, initial, closeKey); });
        if (!finished) {
            // The break may have cut the selection short, so no index is handed out, and the
            // window is closed below as after a normal end.
            chosen = -1;
            closeKey = PickBreak;
        }
        ClosePopup(window);
    }
    Shell.IgnoreBreak = 1;
    return chosen;
}

void InstallPopupPicker() { EditorPopups.choose = ChooseForEditor; }
