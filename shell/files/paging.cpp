#include "shell/files/paging.h"

#include <windows.h>

#include <cstring>

#include "shell/core/breaks.h"
#include "shell/core/shell_state.h"
#include "shell/input/readkey.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"

PageState Paging;

namespace {

bool ScreenInfo(CONSOLE_SCREEN_BUFFER_INFO& info) {
    HANDLE out = static_cast<HANDLE>(HandleOs(1));
    if (out != nullptr && GetConsoleScreenBufferInfo(out, &info)) return true;
    HANDLE con = static_cast<HANDLE>(Shell.ConOut);
    return con != nullptr && con != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(con, &info);
}

// A full page: ask before going on when someone is watching.
void PagePrompt() {
    if (!OutputIsConsole()) return;
    PrintFormatted("Press ESC to quit or another key to continue...");
    const KeyCode key = ReadKey(KeyNoEcho | KeyNewline);
    if (key == KeyEsc) AbortCommand(); // the running command ends with result 3
}

} // namespace

bool OutputIsConsole() {
    if (Paging.outputConsole >= 0) return Paging.outputConsole != 0;
    DWORD mode = 0;
    HANDLE out = static_cast<HANDLE>(HandleOs(1));
    // Only a character device can be the console; asking that first is cheap, while a
    // console-mode query of a file or pipe is slow on some systems.
    return out != nullptr && GetFileType(out) == FILE_TYPE_CHAR && GetConsoleMode(out, &mode) != 0;
}

KnownOutput::KnownOutput() : saved_(Paging.outputConsole) {
    Paging.outputConsole = -1;
    Paging.outputConsole = OutputIsConsole() ? 1 : 0;
}

KnownOutput::~KnownOutput() { Paging.outputConsole = saved_; }

int ScreenColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    return ScreenInfo(info) && info.dwSize.X > 0 ? info.dwSize.X : 80;
}

int ScreenRows() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!ScreenInfo(info)) return 25;
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    return rows > 0 ? rows : 25;
}

void ResetPaging() {
    const int known = Paging.outputConsole; // a KnownOutput outlives the reset
    Paging = PageState{};
    Paging.outputConsole = known;
}

void PageByScreen() {
    // The prompt takes a line of its own: a full page would otherwise scroll its first line away.
    const int rows = ScreenRows();
    Paging.pageLength = rows > 1 ? rows - 1 : 1;
    Paging.lineCount = 0;
}

void DirCountLine() {
    if (Paging.pageLength <= 0) return;
    if (++Paging.lineCount >= Paging.pageLength) {
        Paging.lineCount = 0;
        PagePrompt();
    }
}

void DirNewline() {
    PutNewline();
    DirCountLine();
}

void PrintPagedText(const char* text, int startColumn) {
    if (text == nullptr) text = "";
    if (!OutputIsConsole()) {
        // One write per line: listings to files and pipes can be long.
        PrintFormatted(startColumn > 0 && startColumn == ScreenColumns() ? "%Fs" : "%Fs\n", text);
        return;
    }
    const int width = ScreenColumns();
    int column = startColumn;
    const char* piece = text;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') {
            PrintFormatted("%.*Fs", static_cast<int>(p + 1 - piece), piece);
            DirCountLine();
            piece = p + 1;
            column = 0;
            continue;
        }
        const int next = (*p == '\t') ? (column / 8 + 1) * 8 : column + 1;
        if (next > width) {
            PrintFormatted("%.*Fs", static_cast<int>(p - piece), piece);
            DirCountLine();
            piece = p;
            column = (*p == '\t') ? 8 : 1;
            continue;
        }
        column = next;
    }
    PrintFormatted("%Fs", piece);
    if (column != width) PutNewline();
    DirCountLine();
}
