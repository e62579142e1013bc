#include "shell/input/readkey.h"

#include <windows.h>

#include "shell/console/screen.h"
#include "shell/core/breaks.h"
#include "shell/core/shell_state.h"
#include "shell/input/keyevents.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"

namespace {

// The console may report a held key once with a repeat count; the repeats are handed out
// by the following reads.
struct KeyReaderState {
    KeyCode repeatCode = 0;
    unsigned repeatsLeft = 0;
};
KeyReaderState KeyReader;

constexpr DWORD BreakPollMilliseconds = 100;

HANDLE StdInHandle() { return GetStdHandle(STD_INPUT_HANDLE); }

// Ctrl+C typed while the console delivers it as a character (processed input off).
void BreakKey() {
    if (!Shell.IgnoreBreak) ServiceBreak();
}

// Caps, Num and Scroll Lock: flip the key's toggle bit in this thread's keyboard state.
void ToggleLockKey(int vk) {
    BYTE keys[256];
    if (!GetKeyboardState(keys)) return;
    keys[vk & 0xFF] ^= 1;
    SetKeyboardState(keys);
}

KeyCode ReadRedirectedByte() {
    unsigned char b = 0;
    return HandleRead(0, &b, 1) == 1 ? b : KeyNone;
}

KeyCode ReadConsoleKey(HANDLE input) {
    if (KeyReader.repeatsLeft > 0) {
        --KeyReader.repeatsLeft;
        return KeyReader.repeatCode;
    }
    // No console (a detached shell): the invalid handle is also the process's own pseudo
    // handle, which a wait would never see signalled.
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode)) return KeyNone;
    KeyCode altNumber = 0;
    for (;;) {
        // With processed input the console takes Ctrl+C away and only tells the control
        // handler, so the wait wakes up now and then to act on a break recorded meanwhile.
        DWORD wait = WaitForSingleObject(input, BreakPollMilliseconds);
        PollBreak();
        if (wait == WAIT_TIMEOUT) continue;
        if (wait != WAIT_OBJECT_0) return KeyNone;
        INPUT_RECORD record;
        DWORD count = 0;
        if (!ReadConsoleInputA(input, &record, 1, &count)) return KeyNone;
        if (count == 0) continue;
        PollBreak();
        if (record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
        KeyStep step = TranslateKeyEvent(event, altNumber);
        switch (step.kind) {
        case KeyStepKind::None:
            continue;
        case KeyStepKind::Break:
            BreakKey();
            continue;
        case KeyStepKind::ToggleLock:
            ToggleLockKey(step.code);
            continue;
        case KeyStepKind::Key:
            if (event.bKeyDown && event.wRepeatCount > 1) {
                KeyReader.repeatCode = step.code;
                KeyReader.repeatsLeft = event.wRepeatCount - 1u;
            }
            return step.code;
        }
    }
}

KeyCode UpperCaseKey(KeyCode code) {
    if (code >= 'a' && code <= 'z') return code - 32;
    if (code > 127) {
        // The single-character form of CharUpperA returns the character in the low word.
        auto mapped = reinterpret_cast<uintptr_t>(
            CharUpperA(reinterpret_cast<LPSTR>(static_cast<uintptr_t>(code))));
        return static_cast<int32_t>(mapped & 0xFF);
    }
    return code;
}

} // namespace

bool StdInIsConsole() {
    DWORD mode = 0;
    return GetConsoleMode(StdInHandle(), &mode) != 0;
}

KeyCode ReadKey(uint32_t flags) {
    PollBreak();
    KeyCode code;
    if (!(flags & KeyFromConsole) && !StdInIsConsole()) {
        code = ReadRedirectedByte();
    } else {
        HANDLE input = (flags & KeyFromConsole) ? static_cast<HANDLE>(Console::ConsoleInputHandle())
                                                : StdInHandle();
        code = ReadConsoleKey(input);
    }
    if (code >= 0 && code < 256) {
        if (flags & KeyUpperCase) code = UpperCaseKey(code);
        if (!(flags & KeyNoEcho)) PutChar(1, code);
    }
    if (flags & KeyNewline) PutNewline();
    return code;
}

namespace {

// 1 when a keystroke waits in the console input buffer `input`; events that are no
// keystroke are taken away on the way.
int ConsoleKeyWaiting(HANDLE input) {
    for (;;) {
        INPUT_RECORD record;
        DWORD count = 0;
        if (!PeekConsoleInputA(input, &record, 1, &count) || count == 0) return 0;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
            KeyCode scratch = 0;
            KeyStep step = TranslateKeyEvent(record.Event.KeyEvent, scratch);
            // A modifier or lock key pressed alone is no keystroke: ReadKey would pass over
            // it and wait, so it must not count as one here.
            if (step.kind == KeyStepKind::Key || scratch != 0) return 1;
            ReadConsoleInputA(input, &record, 1, &count);
            if (step.kind == KeyStepKind::Break) BreakKey();
            if (step.kind == KeyStepKind::ToggleLock) ToggleLockKey(step.code);
            continue;
        }
        ReadConsoleInputA(input, &record, 1, &count);
    }
}

} // namespace

int KeyAvailable() {
    PollBreak();
    if (KeyReader.repeatsLeft > 0) return 1;
    if (!StdInIsConsole()) return 1;
    return ConsoleKeyWaiting(StdInHandle());
}

int ConsoleKeyAvailable() {
    PollBreak();
    if (KeyReader.repeatsLeft > 0) return 1;
    return ConsoleKeyWaiting(static_cast<HANDLE>(Console::ConsoleInputHandle()));
}

void DiscardWaitingKeys() {
    if (!StdInIsConsole()) return;
    KeyReader.repeatsLeft = 0;
    HANDLE input = StdInHandle();
    bool sawBreak = false;
    DWORD waiting = 0;
    while (GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0) {
        INPUT_RECORD record;
        DWORD count = 0;
        if (!ReadConsoleInputA(input, &record, 1, &count) || count == 0) break;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            record.Event.KeyEvent.uChar.AsciiChar == 3) {
            sawBreak = true;
        }
    }
    if (sawBreak) BreakKey();
}
