/*
 * Asks a one-key question and loops until a key answers it or input ends. Keys come from console
 * events when handle 0 is a console, otherwise from single bytes, and both routes yield the same
 * upper-cased codes. A pending break leaves through the exception thrown under PollBreak, so the
 * caller must be running inside a RecoveryPoint.
 */
#include "shell/core/ask.h"

#include <windows.h>

#include "shell/config/config.h"
#include "shell/core/breaks.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"

namespace {

bool IsConsoleHandle(int h) {
    DWORD mode;
    void* os = HandleOs(h);
    return os != nullptr && GetConsoleMode(static_cast<HANDLE>(os), &mode) != 0;
}

bool IsModifierKey(WORD vk) {
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_CAPITAL || vk == VK_NUMLOCK ||
           vk == VK_SCROLL || vk == VK_LWIN || vk == VK_RWIN;
}

// One key, upper-cased, without echo: a character code, 0x100 + virtual key for keys that
// have no character, or -1 at the end of input.
int ReadAnswerKey() {
    PollBreak();
    if (IsConsoleHandle(0)) {
        HANDLE in = static_cast<HANDLE>(HandleOs(0));
        for (;;) {
            INPUT_RECORD record;
            DWORD n = 0;
            if (!ReadConsoleInputA(in, &record, 1, &n) || n == 0) return -1;
            PollBreak();
            if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            int c = static_cast<unsigned char>(key.uChar.AsciiChar);
            if (c == 0) {
                if (IsModifierKey(key.wVirtualKeyCode)) continue;
                // The offset keeps such keys apart from characters: F1 (0x70) becomes 0x170 and
                // cannot be taken for 'p'.
                return 0x100 + key.wVirtualKeyCode;
            }
            return (c >= 'a' && c <= 'z') ? c - 32 : c;
        }
    }
    unsigned char c;
    // One byte is taken per call, so from "no\n" the N answers and "o\n" is left for the next
    // reader.
    if (HandleRead(0, &c, 1) != 1) return -1;
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

// A rejected key: drop the keys typed ahead and sound the error beep.
void RejectKey() {
    if (IsConsoleHandle(0)) FlushConsoleInputBuffer(static_cast<HANDLE>(HandleOs(0)));
    if (Config.BeepFreq != 0 && Config.BeepLength != 0) Beep(Config.BeepFreq, Config.BeepLength);
}

} // namespace

int AskYesNo(const char* question, bool allowR) {
    const int out = (!IsConsoleHandle(1) && IsConsoleHandle(0)) ? 2 : 1;
    FormatToHandle(out, allowR ? "%s (Y/N/R)? " : "%s (Y/N)? ", question ? question : "");
    int answer;
    for (;;) {
        answer = ReadAnswerKey();
        if (answer < 0) break;
        // Enter (13), Backspace (8) and codes from 0x100 up fall outside this range, so they are
        // neither written nor followed by the '\b' below.
        const bool echoed = answer >= 27 && answer <= 254;
        if (echoed) PutChar(out, answer);
        if (answer == 'Y' || answer == 'N') break;
        if (allowR && (answer == 'R' || answer == AnswerEsc)) break;
        if (echoed) PutChar(out, '\b');
        RejectKey();
    }
    PutChar(out, '\n');
    return answer;
}
