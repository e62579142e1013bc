/*
 * Gets single keys for prompts and turns them into an answer. ReadPromptKey takes a key from the
 * installed hook, from redirected input or from the console, and applies the flags to it. AskYesNo
 * calls it with echo off and upper-casing on, does the echo itself and loops until an accepted key
 * or the end of input arrives.
 */
#include "shell/files/ask.h"

#include <windows.h>

#include "shell/config/config.h"
#include "shell/core/breaks.h"
#include "shell/files/selection.h"
#include "shell/files/wildcard.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"

namespace {

// FILE_TYPE_CHAR also covers devices such as NUL, so the console mode call makes the final
// distinction.
bool IsConsole(int h) {
    DWORD mode = 0;
    HANDLE os = static_cast<HANDLE>(HandleOs(h));
    return os != nullptr && GetFileType(os) == FILE_TYPE_CHAR && GetConsoleMode(os, &mode) != 0;
}

} // namespace

// The key reader until the input module's ReadKey is wired in: a byte of redirected input,
// or the next key press at the console.
int ReadPromptKey(uint32_t flags) {
    if (SelectionHooks.readKey != nullptr) return SelectionHooks.readKey(flags);
    PollBreak();
    int key = -1;
    if (!IsConsole(0)) {
        unsigned char c = 0;
        if (HandleRead(0, &c, 1) != 1) return -1;
        key = c;
    } else {
        HANDLE in = static_cast<HANDLE>(HandleOs(0));
        for (;;) {
            INPUT_RECORD rec;
            DWORD n = 0;
            if (!ReadConsoleInputA(in, &rec, 1, &n) || n == 0) return -1;
            PollBreak();
            // Key releases, mouse and resize records are dropped, so one press gives one key.
            if (rec.EventType != KEY_EVENT || !rec.Event.KeyEvent.bKeyDown) continue;
            const KEY_EVENT_RECORD& k = rec.Event.KeyEvent;
            const unsigned char c = static_cast<unsigned char>(k.uChar.AsciiChar);
            if (c != 0) {
                key = c;
                break;
            }
            const WORD vk = k.wVirtualKeyCode;
            if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_CAPITAL || vk == VK_NUMLOCK ||
                vk == VK_SCROLL) {
                continue;
            }
            // Keys without a character start at 256, which keeps them out of the upper-casing and
            // echo below.
            key = 256 + k.wVirtualScanCode;
            break;
        }
    }
    if ((flags & PromptKeyUpperCase) && key < 256) key = UpperChar(static_cast<unsigned char>(key));
    if (!(flags & PromptKeyNoEcho) && key < 256) PutChar(1, key);
    if (flags & PromptKeyNewline) FormatToHandle(1, "\n");
    return key;
}

namespace {

void Beep() {
    if (SelectionHooks.errorBeep != nullptr) {
        SelectionHooks.errorBeep();
        return;
    }
    if (IsConsole(0)) FlushConsoleInputBuffer(static_cast<HANDLE>(HandleOs(0)));
    const DWORD ms = Config.BeepLength * 54;
    if (Config.BeepFreq > 37) {
        ::Beep(Config.BeepFreq, ms);
    } else if (ms > 0) {
        Sleep(ms);
    }
}

} // namespace

int AskYesNo(const char* question, bool allowRestAndEscape) {
    // With output redirected but a console for input, the question goes to handle 2 so the user
    // still sees it.
    const int out = (!IsConsole(1) && IsConsole(0)) ? 2 : 1;
    FormatToHandle(out, allowRestAndEscape ? "%s (Y/N/R)? " : "%s (Y/N)? ", question ? question : "");
    int key;
    for (;;) {
        key = ReadPromptKey(PromptKeyNoEcho | PromptKeyUpperCase);
        if (key == -1) break;
        const bool echoed = key >= 27 && key <= 254;
        if (echoed) PutChar(out, key);
        if (key == 'Y' || key == 'N' || (allowRestAndEscape && (key == 'R' || key == KeyEscape))) break;
        // The backspace puts the cursor back on the rejected key, so the next echo overwrites it.
        if (echoed) PutChar(out, '\b');
        Beep();
    }
    FormatToHandle(out, "\n");
    return key;
}
