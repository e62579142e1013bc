#include "shell/input/editor.h"

#include <cstring>
#include <string>
#include <vector>

#include "shell/config/config.h"
#include "shell/console/screen.h"
#include "shell/console/sound.h"
#include "shell/core/breaks.h"
#include "shell/core/exec_hooks.h"
#include "shell/core/extensions.h"
#include "shell/core/help.h"
#include "shell/core/shell_state.h"
#include "shell/files/find.h"
#include "shell/files/paths.h"
#include "shell/files/selection.h"
#include "shell/input/editbuf.h"
#include "shell/input/history.h"
#include "shell/input/keymap.h"
#include "shell/input/keynames.h"
#include "shell/input/linereader.h"
#include "shell/input/popup_select.h"
#include "shell/input/readkey.h"
#include "shell/vars/escapes.h"
#include "shell/vars/lists.h"

EditorPopupHooks EditorPopups;

namespace {

constexpr KeyCode KeyCtrlC = 3;
constexpr KeyCode KeyCommandEscape = 255;
constexpr size_t CompletionArea = 65520; // bytes of names one completion collects
constexpr int PendingSize = 2048;

// The file-name completion in progress (F8, F9, F10 continue it).
struct Completion {
    bool active = false;
    std::vector<std::string> matches;
    int index = -1;
    int from = 0; // where the replaced name starts
    int to = 0;   // where it ends
};

struct Editor {
    EditText e{};
    uint32_t flags = 0;
    int attribute = 0;   // drawing colour
    int originRow = 0;   // window row and column where the text begins
    int originColumn = 0;
    int width = 80;
    int lastRow = 24;
    int drawnEnd = 0;    // cells from the origin covered by the last drawing
    char pending[PendingSize] = {};
    int pendingAt = -1;  // next character of the pending keystroke text, -1 when none
    bool runImmediately = false;
    bool displayOff = false;
    bool immediateLine = false; // the line came from a run-immediately alias
};

bool CommandLine(const Editor& ed) { return (ed.flags & EditCommandLine) != 0; }

// Cells from the origin to just before character `index`.
int CellsBefore(const Editor& ed, int index) {
    int cells = 0;
    for (int i = 0; i < index; ++i) {
        if (ed.e.text[i] == '\t') {
            const int column = (ed.originColumn + cells) % ed.width;
            cells += 8 - column % 8;
        } else {
            ++cells;
        }
    }
    return cells;
}

void PlaceCursor(const Editor& ed, int index) {
    if (ed.displayOff) return;
    const int at = ed.originColumn + CellsBefore(ed, index);
    Console::SetCursorPos(ed.originRow + at / ed.width, at % ed.width);
}

// Redraw the text from character `from` to its end and blank what the old text covered
// beyond it; the display moves up when the text would run below the last row.
void Redraw(Editor& ed, int from) {
    if (ed.displayOff) return;
    int cells = CellsBefore(ed, from);
    std::string shown;
    int endCells = cells;
    for (int i = from; i < ed.e.length; ++i) {
        const char c = ed.e.text[i];
        const char show = (ed.flags & EditPassword) ? '*' : c;
        if (c == '\t') {
            const int column = (ed.originColumn + endCells) % ed.width;
            const int n = 8 - column % 8;
            shown.append(static_cast<size_t>(n), (ed.flags & EditPassword) ? '*' : ' ');
            endCells += n;
        } else {
            shown.push_back(show);
            ++endCells;
        }
    }
    if (ed.drawnEnd > endCells) shown.append(static_cast<size_t>(ed.drawnEnd - endCells), ' ');
    const int lastCell = ed.originColumn + std::max(endCells, ed.drawnEnd);
    while (ed.originRow + lastCell / ed.width > ed.lastRow && ed.originRow > 0) {
        Console::ScrollRegion(0, 0, ed.lastRow, ed.width - 1, 1, ed.attribute);
        --ed.originRow;
    }
    const int at = ed.originColumn + cells;
    if (!shown.empty()) Console::WriteTextAt(ed.originRow + at / ed.width, at % ed.width, ed.attribute, shown);
    ed.drawnEnd = endCells;
    PlaceCursor(ed, ed.e.cursor);
}

void SetLine(Editor& ed, std::string_view text) {
    EditReplaceFrom(ed.e, 0, text);
    Redraw(ed, 0);
}

void ShapeCursor(const Editor& ed) { Console::SetCursorShape(ed.e.insert != (Config.EditMode != 0)); }

void ResetCursor() { Console::SetCursorShape(false); }

// ---- Keys -----------------------------------------------------------------------------

// TranslateKey searches for (and gives back) the upper-case form of a letter; a character
// no mapping took keeps the case it was typed in.
KeyCode Translate(KeyCode key) {
    const KeyCode t = TranslateKey(key, ContextsLineEditor);
    if (key < 256 && (t & ~static_cast<KeyCode>(KeyNormalCharacter)) != key &&
        (t & ~static_cast<KeyCode>(KeyNormalCharacter)) == static_cast<unsigned char>(UpperChar(static_cast<char>(key)))) {
        return key | (t & KeyNormalCharacter);
    }
    return t;
}

KeyCode ReadRawKey(Editor& ed) {
    if (ed.pendingAt >= 0) {
        const char c = ed.pending[ed.pendingAt];
        if (c != '\0') {
            ++ed.pendingAt;
            return static_cast<unsigned char>(c);
        }
        ed.pendingAt = -1;
    }
    return ReadKey(KeyNoEcho | (ed.flags & EditFromConsole));
}

KeyCode NextKey(Editor& ed) {
    if (ed.pendingAt >= 0) {
        const unsigned char c = static_cast<unsigned char>(ed.pending[ed.pendingAt]);
        if (c != '\0') {
            ++ed.pendingAt;
            KeyCode k = Translate(c);
            if (c == static_cast<unsigned char>(Config.EscapeChar) && !(Config.ExpansionFlags & 0x80) &&
                ed.pending[ed.pendingAt] != '\0') {
                k = static_cast<unsigned char>(EscapeValue(ed.pending[ed.pendingAt++]));
            }
            return k;
        }
        ed.pendingAt = -1;
        if (ed.runImmediately) {
            ed.runImmediately = false;
            ed.immediateLine = true;
            return KeyEnter;
        }
        if (ed.displayOff) {
            ed.displayOff = false;
            Redraw(ed, 0);
        }
    }
    const KeyCode k = ReadKey(KeyNoEcho | (ed.flags & EditFromConsole));
    if (k == KeyNone) return k;
    return Translate(k);
}

// A keystroke alias bound to `key` becomes the pending text. True when one was found.
bool StartKeystrokeAlias(Editor& ed, KeyCode key) {
    const char* e = Lists.AliasList.start;
    if (e == nullptr) return false;
    for (; *e != '\0'; e += std::strlen(e) + 1) {
        if (e[0] != '@') continue;
        const char* eq = std::strchr(e, '=');
        if (eq == nullptr) continue;
        bool immediate = false;
        if (KeystrokeAliasKey(std::string_view(e, static_cast<size_t>(eq - e)), &immediate) != key) continue;
        std::strncpy(ed.pending, eq + 1, PendingSize - 1);
        ed.pending[PendingSize - 1] = '\0';
        ed.pendingAt = 0;
        ed.runImmediately = immediate;
        ed.displayOff = immediate;
        return true;
    }
    return false;
}

void InsertChar(Editor& ed, char c) {
    const int at = ed.e.cursor;
    const bool overTab = !ed.e.insert && at < ed.e.length && ed.e.text[at] == '\t';
    if (!EditInsertChar(ed.e, c, (ed.flags & EditDigitsOnly) != 0)) {
        Console::ErrorBeep();
        return;
    }
    (void)overTab; // the redraw from the cursor blanks what a replaced tab covered
    Redraw(ed, at);
}

// The last row of the key table: characters are inserted, other codes look for a keystroke
// alias first.
void OrdinaryKey(Editor& ed, KeyCode k) {
    if (k >= 32 && k <= 255) {
        InsertChar(ed, static_cast<char>(k));
        return;
    }
    if (StartKeystrokeAlias(ed, k)) return;
    if (k >= 0 && k < 32) {
        InsertChar(ed, static_cast<char>(k));
    } else {
        Console::ErrorBeep();
    }
}

void DeleteRange(Editor& ed, int from, int to) {
    EditDeleteRange(ed.e, from, to);
    Redraw(ed, ed.e.cursor);
}

// ---- History recall -----------------------------------------------------------------

const char* HistoryBlock() {
    const char* b = Lists.HistoryList.start;
    return (b != nullptr && *b != '\0') ? b : nullptr;
}

// Search with `prefix` from HistoryPosition and show the match. False when none matched.
bool Recall1(Editor& ed, const std::string& prefix, bool backwards) {
    const char* block = HistoryBlock();
    if (block == nullptr) return false;
    const int found = SearchHistory(block, Recall.HistoryPosition, prefix, backwards);
    if (found < 0) return false;
    Recall.HistoryPosition = found;
    SetLine(ed, block + found);
    return true;
}

// Up, Down, Ctrl+E and Ctrl+D, and the keys that continue them. Returns the key that ended
// the recall (to be handled normally), or KeyNone when input ended.
KeyCode RecallHistory(Editor& ed, KeyCode k) {
    if (HistoryBlock() == nullptr) {
        Console::ErrorBeep();
        return KeyNone - 1;
    }
    if (k == KeyCtrlLetter('E')) {
        SetLine(ed, "");
        Recall.HistoryPosition = -1;
    }
    const char* start = ed.e.text;
    while (IsEditBlank(static_cast<unsigned char>(*start))) ++start;
    const std::string prefix(start);
    if (!prefix.empty()) Recall.HistoryPosition = -1;
    if (k == KeyCtrlLetter('D') && prefix.empty()) {
        Console::ErrorBeep();
        return KeyNone - 1;
    }
    for (;;) {
        const bool backwards = k != KeyDown;
        if (!Recall1(ed, prefix, backwards)) {
            Console::ErrorBeep();
            if (k == KeyCtrlLetter('D')) SetLine(ed, "");
        }
        k = NextKey(ed);
        if (k != KeyUp && k != KeyDown && k != KeyCtrlLetter('D')) return k;
    }
}

void CopyFromNewest(Editor& ed) {
    const char* block = HistoryBlock();
    if (block == nullptr) {
        Console::ErrorBeep();
        return;
    }
    const char* newest = block + PrevHistoryEntry(block, -1);
    const int from = ed.e.cursor;
    if (static_cast<size_t>(from) >= std::strlen(newest)) {
        Console::ErrorBeep();
        return;
    }
    EditReplaceFrom(ed.e, from, newest + from);
    Redraw(ed, from);
}

// ---- File-name completion ---------------------------------------------------------

bool EndsCompletionWord(char c) {
    // A ';' inside a word separates the names of an include list, so it ends no word.
    return static_cast<unsigned char>(c) < '!' || c == Config.SwitchChar || std::strchr("()|<>,`+=", c) != nullptr;
}

bool CanRun(const char* name) {
    const std::string_view ext = ExtensionPart(name);
    if (ext.empty()) return false;
    for (const char* known : ExecutableExtensions()) {
        const char* k = (*known == '.') ? known + 1 : known;
        const std::string_view e = (ext[0] == '.') ? ext.substr(1) : ext;
        if (e.size() == std::strlen(k)) {
            bool same = true;
            for (size_t i = 0; same && i < e.size(); ++i) same = UpperChar(e[i]) == UpperChar(k[i]);
            if (same) return true;
        }
    }
    char var[MaxPath + 2];
    size_t n = 0;
    if (ext[0] != '.') var[n++] = '.';
    for (size_t i = 0; i < ext.size() && n < MaxPath; ++i) var[n++] = ext[i];
    var[n] = '\0';
    return GetEnvVar(var) != nullptr;
}

// Collect the matches of the word the cursor ends.
bool StartCompletion(Editor& ed, Completion& c, KeyCode key) {
    const char* t = ed.e.text;
    int from = ed.e.cursor;
    if (from > 0 && t[from - 1] == '"') {
        // A quote at the start or after a blank opens the name itself.
        int q = from - 2;
        if (q >= 0 && !IsEditBlank(static_cast<unsigned char>(t[q]))) {
            while (q >= 0 && t[q] != '"') --q;
        } else {
            q = -1;
        }
        from = q >= 0 ? q : from - 1;
    } else {
        while (from > 0 && !EndsCompletionWord(t[from - 1])) --from;
    }
    int to = ed.e.cursor;
    while (to < ed.e.length && !EndsCompletionWord(t[to])) ++to;
    // An include list: the name after its last single ';' is completed, in the directory of
    // the first name when it has none of its own.
    int part = from;
    int firstSemi = -1;
    for (int i = from; i < ed.e.cursor; ++i) {
        if (t[i] != ';') continue;
        if (i + 1 < ed.e.length && t[i + 1] == ';') {
            ++i; // ";;" belongs to the name
            continue;
        }
        if (firstSemi < 0) firstSemi = i;
        part = i + 1;
    }
    char spec[MaxPath + 8];
    int n = 0;
    if (part != from) {
        bool ownPath = false;
        for (int i = part; i < to; ++i) ownPath = ownPath || t[i] == '\\' || t[i] == '/' || t[i] == ':';
        if (!ownPath) {
            int dirEnd = firstSemi;
            while (dirEnd > from && t[dirEnd - 1] != '\\' && t[dirEnd - 1] != '/' && t[dirEnd - 1] != ':') --dirEnd;
            for (int i = from; i < dirEnd && n < MaxPath; ++i) {
                if (t[i] != '"') spec[n++] = t[i];
            }
        }
    }
    for (int i = part; i < to && n < MaxPath; ++i) {
        if (t[i] != '"') spec[n++] = t[i];
    }
    spec[n] = '\0';
    // Every volume the shell meets keeps long names, so one star matches all.
    std::strcat(spec, "*");
    if (std::strstr(spec, "...") != nullptr) MakeFullPath(std::span<char>(spec, sizeof spec), true);
    int lineStart = 0;
    while (lineStart < ed.e.length && IsEditBlank(static_cast<unsigned char>(t[lineStart]))) ++lineStart;
    const bool commandWord = from == lineStart && part == from && key != KeyF10;

    c = Completion{};
    size_t bytes = 0;
    FileEntry entry;
    char found[MaxPath + 1];
    for (FindMode mode = FindFirst;; mode = FindNext) {
        if (FindFile(mode, spec, FindQuiet | FindSkipDots | FindPrivate | 0x10, entry, std::span<char>(found, sizeof found)) != 1) break;
        std::string name(part != from ? std::string(NamePart(found)) : std::string(found));
        const bool dir = (entry.data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (commandWord) {
            if (dir) {
                name += '\\';
            } else if (!CanRun(found)) {
                continue;
            }
        }
        if (name.find_first_of(" \t,&") != std::string::npos) {
            name.insert(name.begin(), '"');
            name.push_back('"');
        }
        bytes += name.size() + 1;
        if (bytes > CompletionArea) break;
        c.matches.push_back(std::move(name));
    }
    if (c.matches.empty()) return false;
    c.active = true;
    c.from = part;
    c.to = to;
    if (key == KeyF10) {
        if (!EditReplaceRange(ed.e, to, to, " ")) return false;
        c.from = c.to = to + 1;
        Redraw(ed, to);
    }
    return true;
}

bool ShowMatch(Editor& ed, Completion& c, int index) {
    const std::string& m = c.matches[static_cast<size_t>(index)];
    if (!EditReplaceRange(ed.e, c.from, c.to, m)) return false;
    c.index = index;
    c.to = c.from + static_cast<int>(m.size());
    Redraw(ed, c.from);
    return true;
}

// F8, F9 and F10 and the keys that continue them; returns the key that ended completion.
KeyCode CompleteFileName(Editor& ed, KeyCode k) {
    Completion c;
    if (!StartCompletion(ed, c, k)) {
        Console::ErrorBeep();
        return KeyNone - 1;
    }
    for (;;) {
        int next = c.index;
        if (k == KeyF8) {
            next = c.index - 1;
        } else {
            next = c.index + 1;
            if (next >= static_cast<int>(c.matches.size())) next = 0;
        }
        if (next < 0 || !ShowMatch(ed, c, next)) Console::ErrorBeep();
        k = NextKey(ed);
        if (k != KeyF8 && k != KeyF9 && k != KeyF10) return k;
    }
}

// ---- Windows ----------------------------------------------------------------------

// Collect entries of a plain-line block (optionally those beginning with `prefix`) and let
// the popup hook choose one. Returns the chosen entry's offset, -1 when nothing was chosen,
// NoWindow when there is no entry or no window to show them in.
constexpr int NoWindow = -2;

// The popup hook, for the editor: when the window's own output (its help) moved the cursor,
// the line starts afresh where the cursor is now, as after the editor's own help.
int Choose(Editor& ed, const char** entries, int* count, int initial, const char* title, PopupClose* how) {
    const Console::ScreenPos before = Console::GetCursorPos();
    const int chosen = EditorPopups.choose(entries, count, initial, title, how);
    const Console::ScreenPos after = Console::GetCursorPos();
    if (after.row != before.row || after.column != before.column) {
        ed.originRow = after.row;
        ed.originColumn = after.column;
        ed.drawnEnd = 0;
        Redraw(ed, 0);
    }
    return chosen;
}

// `mark` is a position in `block` (-1 for none) that chooses the entry selected first.
int ChooseEntry(Editor& ed, const char* block, int mark, std::string_view prefix, const char* title, PopupClose* how) {
    if (block == nullptr || *block == '\0' || EditorPopups.choose == nullptr) return NoWindow;
    // The entries point into the list itself, so that the window can delete one there.
    std::vector<const char*> entries;
    int initial = -1;
    // The first entry at or after the position: the recalled entry itself, or the one after
    // it once the unchanged recall has run (the position then lies inside the entry).
    for (int p = 0; block[p] != '\0'; p += static_cast<int>(std::strlen(block + p)) + 1) {
        bool match = true;
        for (size_t i = 0; match && i < prefix.size(); ++i) match = UpperChar(block[p + static_cast<int>(i)]) == UpperChar(prefix[i]);
        if (!match) continue;
        if (mark >= 0 && p >= mark && initial < 0) initial = static_cast<int>(entries.size());
        entries.push_back(block + p);
    }
    if (entries.empty()) return NoWindow;
    if (initial < 0 || initial >= static_cast<int>(entries.size())) initial = static_cast<int>(entries.size()) - 1;
    int count = static_cast<int>(entries.size());
    const int chosen = Choose(ed, entries.data(), &count, initial, title, how);
    if (chosen < 0 || chosen >= count) return -1;
    return static_cast<int>(entries[static_cast<size_t>(chosen)] - block);
}

// ---- Ending -------------------------------------------------------------------------

int Accept(Editor& ed) {
    ResetCursor();
    Transients.resetCursor = nullptr;
    if (ed.displayOff) {
        ed.displayOff = false;
        Redraw(ed, 0);
    }
    PlaceCursor(ed, ed.e.length);
    if (!(ed.flags & EditNoNewline)) Console::WriteConsoleText("\r\n");
    if (CommandLine(ed) && !ed.immediateLine) {
        const char* block = Lists.HistoryList.start;
        if (!Config.HistCopy && Recall.HistoryPosition >= 0 && block != nullptr) {
            const int start = HistoryEntryStart(block, Recall.HistoryPosition);
            Recall.HistoryPosition = std::strcmp(block + start, ed.e.text) == 0 ? start + 1 : -1;
        } else {
            Recall.HistoryPosition = -1;
        }
    }
    return ed.e.length;
}

void ShowHelpFor(Editor& ed) {
    char word[MaxPath + 1];
    const char* p = ed.e.text;
    while (IsEditBlank(static_cast<unsigned char>(*p))) ++p;
    int n = 0;
    while (p[n] != '\0' && !IsEditBlank(static_cast<unsigned char>(p[n])) && n < MaxPath) {
        word[n] = p[n];
        ++n;
    }
    word[n] = '\0';
    PlaceCursor(ed, ed.e.length);
    Console::WriteConsoleText("\r\n");
    ShowHelp(n > 0 ? word : nullptr);
    const Console::ScreenPos pos = Console::GetCursorPos();
    ed.originRow = pos.row;
    ed.originColumn = pos.column;
    ed.drawnEnd = 0;
    Redraw(ed, 0);
}

} // namespace

int EditLine(char* buffer, int max, uint32_t flags) {
    // Another shell may have changed a shared history since the position was kept.
    if (Lists.HistoryList.start != nullptr && !ValidHistoryPosition(Lists.HistoryList.start, Recall.HistoryPosition)) {
        Recall.HistoryPosition = -1;
    }
    Editor ed;
    if (max < 0) max = 0;
    ed.flags = flags;
    if (!(flags & EditKeepText)) buffer[0] = '\0';
    buffer[max] = '\0';
    ed.e = EditText{buffer, static_cast<int>(std::strlen(buffer)), max, 0, Config.EditMode != 0};
    ed.e.cursor = ed.e.length;

    const Console::ScreenPos pos = Console::GetCursorPos();
    ed.originRow = pos.row;
    ed.originColumn = pos.column;
    ed.width = Console::BufferColumns();
    if (ed.width <= 0) ed.width = 80;
    ed.lastRow = Console::WindowLastRow();
    if (ed.originColumn >= ed.width) ed.originColumn = 0;
    uint32_t colour = 0;
    if (!(flags & EditNoColour)) colour = (flags & EditListPrompt) ? Config.ListColors : Config.InputColors;
    ed.attribute = colour != 0 ? static_cast<int>(colour) : Console::GetCursorColours().attribute;
    ShapeCursor(ed);
    Transients.resetCursor = ResetCursor;
    Redraw(ed, 0);

    KeyCode k = NextKey(ed);
    for (;; k = NextKey(ed)) {
    handle:
        if (k == KeyNone) {
            ResetCursor();
            Transients.resetCursor = nullptr;
            return 0;
        }
        const bool commandLine = CommandLine(ed);
        bool ordinary = (k & KeyNormalCharacter) != 0;
        k &= ~static_cast<KeyCode>(KeyNormalCharacter);
        if (ordinary) {
            OrdinaryKey(ed, k);
            continue;
        }
        switch (k) {
        case KeyCtrlC:
            ResetCursor();
            Transients.resetCursor = nullptr;
            buffer[0] = '\0';
            if (!(flags & EditListPrompt)) ServiceBreak();
            return 0;
        case KeyEnter:
            return Accept(ed);
        case KeyCtrlEnter:
            Recall.HistoryPosition = -1;
            return Accept(ed);
        case KeyEsc:
            if ((flags & EditListPrompt) && ed.e.length == 0) return Accept(ed);
            DeleteRange(ed, 0, ed.e.length);
            continue;
        case KeyBackspace:
            if (ed.e.cursor > 0) DeleteRange(ed, ed.e.cursor - 1, ed.e.cursor);
            continue;
        case KeyDel:
            if (ed.e.cursor < ed.e.length) DeleteRange(ed, ed.e.cursor, ed.e.cursor + 1);
            continue;
        case KeyLeft:
            if (ed.e.cursor > 0) --ed.e.cursor;
            PlaceCursor(ed, ed.e.cursor);
            continue;
        case KeyRight:
            if (ed.e.cursor < ed.e.length) ++ed.e.cursor;
            PlaceCursor(ed, ed.e.cursor);
            continue;
        case KeyHome:
            ed.e.cursor = 0;
            PlaceCursor(ed, 0);
            continue;
        case KeyEnd:
            ed.e.cursor = ed.e.length;
            PlaceCursor(ed, ed.e.cursor);
            continue;
        case KeyCtrlLeft:
            ed.e.cursor = WordLeftPos(ed.e.text, ed.e.cursor);
            PlaceCursor(ed, ed.e.cursor);
            continue;
        case KeyCtrlRight:
            ed.e.cursor = WordRightPos(ed.e.text, ed.e.length, ed.e.cursor);
            PlaceCursor(ed, ed.e.cursor);
            continue;
        case KeyCtrlLetter('L'):
            DeleteRange(ed, WordLeftPos(ed.e.text, ed.e.cursor), ed.e.cursor);
            continue;
        case KeyCtrlLetter('R'):
            DeleteRange(ed, ed.e.cursor, WordRightPos(ed.e.text, ed.e.length, ed.e.cursor));
            continue;
        case KeyCtrlHome:
            DeleteRange(ed, 0, ed.e.cursor);
            continue;
        case KeyCtrlEnd:
            DeleteRange(ed, ed.e.cursor, ed.e.length);
            continue;
        case KeyIns:
            ed.e.insert = !ed.e.insert;
            ShapeCursor(ed);
            continue;
        case KeyF1:
            ShowHelpFor(ed);
            continue;
        case KeyCommandEscape: {
            const KeyCode raw = ReadRawKey(ed);
            if (raw == KeyNone) goto handle;
            if (raw > 255) {
                Console::ErrorBeep();
            } else {
                InsertChar(ed, static_cast<char>(raw));
            }
            continue;
        }
        default:
            break;
        }
        if (!commandLine) {
            OrdinaryKey(ed, k);
            continue;
        }
        switch (k) {
        case KeyF3:
            CopyFromNewest(ed);
            continue;
        case KeyUp:
        case KeyDown:
        case KeyCtrlLetter('E'):
        case KeyCtrlLetter('D'):
            k = RecallHistory(ed, k);
            if (k == KeyNone - 1) continue;
            goto handle;
        case KeyCtrlLetter('K'):
            if (ed.e.length > 0) {
                Recall.HistoryPosition = -1;
                AddHistory(ed.e.text);
                DeleteRange(ed, 0, ed.e.length);
            }
            continue;
        case KeyF8:
        case KeyF9:
        case KeyF10:
            k = CompleteFileName(ed, k);
            if (k == KeyNone - 1) continue;
            goto handle;
        case KeyF7: {
            // The file window: the matches of the word in a popup.
            Completion c;
            PopupClose how = PopupCancelled;
            int chosen = -1;
            if (EditorPopups.choose != nullptr && StartCompletion(ed, c, KeyF7)) {
                std::vector<const char*> entries;
                for (const std::string& m : c.matches) entries.push_back(m.c_str());
                int count = static_cast<int>(entries.size());
                chosen = Choose(ed, entries.data(), &count, 0, " Filenames ", &how);
            }
            if (chosen < 0 || !ShowMatch(ed, c, chosen)) Console::ErrorBeep();
            continue;
        }
        case KeyPgUp:
        case KeyPgDn: {
            PopupClose how = PopupCancelled;
            const char* start = ed.e.text;
            while (IsEditBlank(static_cast<unsigned char>(*start))) ++start;
            const int chosen = ChooseEntry(ed, Lists.HistoryList.start, Recall.HistoryPosition, start, " History ", &how);
            if (chosen < 0) {
                if (chosen == NoWindow) Console::ErrorBeep();
                continue;
            }
            Recall.HistoryPosition = chosen;
            SetLine(ed, Lists.HistoryList.start + chosen);
            if (how == PopupChosen) return Accept(ed);
            continue;
        }
        case KeyCtrlPgUp:
        case KeyCtrlPgDn: {
            PopupClose how = PopupCancelled;
            // A place in the command history says nothing about the directory list: the
            // newest directory is selected first.
            const int chosen = ChooseEntry(ed, Lists.DirHistoryList.start, -1, "", " Directories ", &how);
            if (chosen < 0) {
                if (chosen == NoWindow) Console::ErrorBeep();
                continue;
            }
            const std::string dir(Lists.DirHistoryList.start + chosen);
            if (how == PopupEditChosen) {
                const int at = ed.e.cursor;
                if (!EditReplaceRange(ed.e, at, at, dir)) Console::ErrorBeep();
                Redraw(ed, at);
                continue;
            }
            std::string cmd = dir;
            if (ExecHooks.changeDirectory != nullptr) ExecHooks.changeDirectory(cmd.data());
            if (ed.e.length == 0) return Accept(ed);
            continue;
        }
        default:
            OrdinaryKey(ed, k);
            continue;
        }
    }
}

void InstallEditor() {
    LineReader.editLine = EditLine;
    InstallPopupPicker();
    ExecHooks.addHistory = AddHistory;
    SelectionHooks.addDirHistory = [](const char* dir) { AddDirHistory(dir); };
}
