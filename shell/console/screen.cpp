// Console handles, screen geometry, the cursor and the teletype colour.
#include "shell/console/screen.h"

#include <windows.h>

#include "shell/config/config.h"
#include "shell/console/screen_internal.h"
#include "shell/core/shell_state.h"

namespace Console {

namespace {

// Owns one console handle for the life of the process.
class OwnedHandle {
public:
    OwnedHandle() = default;
    // Copying is ruled out because two owners would close the same handle twice.
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() {
        if (Valid()) CloseHandle(handle_);
    }
    // CreateFileA reports failure as INVALID_HANDLE_VALUE, not null, so both values are tested.
    bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    bool Tried() const { return tried_; }
    HANDLE Get() const { return handle_; }
    void Open(const char* device) {
        // Set before the outcome is known, so a failed open is not tried again on every call.
        tried_ = true;
        // The console device names reach the console even when standard input or output is
        // redirected. Read access is needed to query the screen buffer, write access to change it.
        handle_ = CreateFileA(device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool tried_ = false;
};

struct ConsoleHandles {
    OwnedHandle input;
    OwnedHandle output;
};
ConsoleHandles Handles;

bool Usable(void* h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

// Start-up's handle when it opened one, else ours (opened once, on first use).
void* Resolve(void* shellHandle, OwnedHandle& own, const char* device) {
    // The shell's handle is looked at on each call and takes precedence; it stays the shell's and
    // is not closed here.
    if (Usable(shellHandle)) return shellHandle;
    if (!own.Tried()) own.Open(device);
    return own.Get();
}

} // namespace

void* ConsoleOutputHandle() { return Resolve(Shell.ConOut, Handles.output, "CONOUT$"); }
void* ConsoleInputHandle() { return Resolve(Shell.ConIn, Handles.input, "CONIN$"); }

// The flag valid is set only when the query succeeds; code that must not act on unfilled values
// tests it first, as ClearBuffer does.
ScreenInfo ReadScreenInfo() {
    ScreenInfo info{};
    CONSOLE_SCREEN_BUFFER_INFO csbi;
    if (GetConsoleScreenBufferInfo(ConsoleOutputHandle(), &csbi)) {
        info.columns = csbi.dwSize.X;
        info.rows = csbi.dwSize.Y;
        info.windowTop = csbi.srWindow.Top;
        info.windowBottom = csbi.srWindow.Bottom;
        info.cursorRow = csbi.dwCursorPosition.Y;
        info.cursorColumn = csbi.dwCursorPosition.X;
        info.attributes = csbi.wAttributes;
        info.valid = true;
    }
    return info;
}

int WindowLastRow() {
    ScreenInfo s = ReadScreenInfo();
    // An inclusive index, not a count: a window over buffer rows 100 to 124 gives 24.
    return s.windowBottom - s.windowTop;
}

int BufferLastRow() { return ReadScreenInfo().rows - 1; }

int WindowTop() { return ReadScreenInfo().windowTop; }

int BufferColumns() { return ReadScreenInfo().columns; }

ScreenPos GetCursorPos() {
    ScreenInfo s = ReadScreenInfo();
    // Only the row is made relative to the window; the column remains a buffer column.
    return {s.cursorRow - s.windowTop, s.cursorColumn};
}

ScreenPos GetCursorBufferPos() {
    ScreenInfo s = ReadScreenInfo();
    return {s.cursorRow, s.cursorColumn};
}

void SetCursorBufferPos(int row, int column) {
    COORD at{static_cast<SHORT>(column), static_cast<SHORT>(row)};
    // Narrowing to SHORT can wrap a large value into a valid-looking one, so the original integers
    // are checked before the coordinate is used.
    if (!FitsCoord(row, column)) return;
    SetConsoleCursorPosition(ConsoleOutputHandle(), at);
}

// Takes a window row and adds the window's top, matching what GetCursorPos returns.
void SetCursorPos(int row, int column) { SetCursorBufferPos(row + WindowTop(), column); }

// Swaps the two colours without their high bits: 0x1F becomes 0x71. Black on black would swap to
// itself and stay invisible, so 0 becomes 0x70.
int InverseAttribute(int attribute) {
    int low = attribute & 0x77;
    int swapped = ((low & 0x07) << 4) | ((low >> 4) & 0x07);
    return swapped == 0 ? 0x70 : swapped;
}

CursorColours GetCursorColours() {
    ScreenInfo s = ReadScreenInfo();
    WORD attribute = 0;
    DWORD read = 0;
    COORD at{static_cast<SHORT>(s.cursorColumn), static_cast<SHORT>(s.cursorRow)};
    // Reads the colour of the cell under the cursor, which may differ from the current text
    // colour. If that fails, the text colour stands in, and 0x07 when even that is unknown.
    if (!ReadConsoleOutputAttribute(ConsoleOutputHandle(), &attribute, 1, at, &read) || read != 1) {
        attribute = s.valid ? s.attributes : 0x07;
    }
    return {attribute & 0xFF, InverseAttribute(attribute)};
}

int CursorHeight(int cursorIns, int cursorOver, int editMode, bool toggled) {
    if (cursorIns == -1 || cursorOver == -1) return -1;
    // The toggle flips the configured mode: mode 1 means insert unless toggled, any other mode
    // means insert only when toggled.
    bool insert = (editMode == 1) != toggled;
    return insert ? cursorIns : cursorOver;
}

void SetCursorShape(bool toggled) {
    int height = CursorHeight(Config.CursorIns, Config.CursorOver, Config.EditMode, toggled);
    // A negative height leaves the cursor alone; otherwise the call below also makes a hidden
    // cursor visible.
    if (height < 0) return;
    CONSOLE_CURSOR_INFO info;
    info.dwSize = static_cast<DWORD>(height);
    info.bVisible = TRUE;
    SetConsoleCursorInfo(ConsoleOutputHandle(), &info);
}

void ClearBuffer() {
    ScreenInfo s = ReadScreenInfo();
    if (!s.valid) return;
    // The fill runs on from row to row, so one count covers the whole buffer: 120 columns by 300
    // rows is 36000 cells.
    const DWORD cells = static_cast<DWORD>(s.columns) * static_cast<DWORD>(s.rows);
    DWORD done = 0;
    FillConsoleOutputCharacterA(ConsoleOutputHandle(), ' ', cells, COORD{0, 0}, &done);
    // Characters and colours are stored separately, so blanking the text alone would leave old
    // backgrounds showing.
    FillConsoleOutputAttribute(ConsoleOutputHandle(), static_cast<WORD>(s.attributes), cells, COORD{0, 0}, &done);
    SetConsoleCursorPosition(ConsoleOutputHandle(), COORD{0, 0});
}

void SetTextColour(int attribute) {
    // Affects text written afterwards through standard output; cells already on the screen keep
    // their colours.
    SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE), static_cast<WORD>(attribute));
}

} // namespace Console
