#include "shell/input/linereader.h"

#include <windows.h>

#include <cstring>

#include "shell/core/breaks.h"
#include "shell/text/handles.h"

LineReaderHooks LineReader;

namespace {

// The line is the text before the first CR, LF or Ctrl+Z; consumed adds at most one CR and
// then at most one LF.
int MeasureLine(char* buffer, int got, int* consumed) {
    int len = 0;
    while (len < got && buffer[len] != '\r' && buffer[len] != '\n' && buffer[len] != 0x1A) ++len;
    int used = len;
    if (used < got && buffer[used] == '\r') ++used;
    if (used < got && buffer[used] == '\n') ++used;
    buffer[len] = '\0';
    *consumed = used;
    return len;
}

// Until the line editor exists, a console line is read cooked and its line end dropped.
int ReadConsoleLine(char* buffer, int max) {
    HANDLE in = static_cast<HANDLE>(HandleOs(0));
    // Wait for the first input while polling, so a break at an empty prompt is served even
    // where a blocked console read does not return on Ctrl+C.
    while (WaitForSingleObject(in, 100) == WAIT_TIMEOUT) PollBreak();
    int got = 0;
    char c;
    DWORD n = 0;
    while (got < max) {
        if (!ReadFile(in, &c, 1, &n, nullptr) || n == 0) break;
        if (c == '\n') {
            buffer[got] = '\0';
            return got; // like the line editor: the length of the text entered
        }
        if (c == '\r') continue;
        buffer[got++] = c;
    }
    buffer[got] = '\0';
    if (got > 0 && buffer[0] == 0x1A) return 0;
    return got;
}

} // namespace

int ReadBatchLine(int handle, char* buffer, int max, uint32_t flags) {
    if (max < 0) max = 0;
    DWORD mode = 0;
    if (handle == 0 && GetConsoleMode(static_cast<HANDLE>(HandleOs(0)), &mode)) {
        int r = LineReader.editLine ? LineReader.editLine(buffer, max, flags) : ReadConsoleLine(buffer, max);
        PollBreak();
        return r;
    }
    int got = 0;
    bool isPipe = false;
    if (handle == InMemoryHandle) {
        got = LineReader.readImage ? LineReader.readImage(buffer, max) : 0;
    } else {
        HANDLE h = static_cast<HANDLE>(HandleOs(handle));
        isPipe = h != nullptr && GetFileType(h) == FILE_TYPE_PIPE;
        if (isPipe) {
            DWORD n = 0;
            while (got < max) {
                if (!ReadFile(h, buffer + got, 1, &n, nullptr) || n == 0) break;
                if (buffer[got++] == '\n') break;
            }
        } else {
            // Raw bytes: the line measure below finds CR, LF and Ctrl+Z itself.
            DWORD n = 0;
            if (h != nullptr && ReadFile(h, buffer, static_cast<DWORD>(max), &n, nullptr)) got = static_cast<int>(n);
        }
    }
    if (got < 0) got = 0;
    buffer[got] = '\0';
    int consumed = 0;
    MeasureLine(buffer, got, &consumed);
    if (consumed > 0 && LineReader.consumed) LineReader.consumed(handle, consumed);
    if (handle != InMemoryHandle && !isPipe && got > consumed) {
        HandleSeek(handle, -static_cast<int64_t>(got - consumed), 1);
    }
    PollBreak();
    return consumed;
}
