/*
 * Turns one console key event into a step for the key reader. Key releases are settled first, then
 * Ctrl+C, then keys that carry a character, and last the keys known only by virtual-key or scan
 * code, for which the modifier table is consulted. Nothing is kept here between calls: the
 * Alt+keypad number lives in the caller's `altNumber`, which must be passed again with each event
 * of the same read.
 */
#include "shell/input/keyevents.h"

#include <array>
#include <climits>

#include "shell/input/keycodes.h"

namespace {

constexpr int32_t CharCtrlC = 3;

constexpr DWORD AltKeys = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD CtrlKeys = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

// One row per virtual-key code: the Shift, Ctrl and Alt forms (scan-code numbers of the
// modified key), 0 where the modifier gives nothing of its own.
struct ModifierRow {
    uint8_t shift, ctrl, alt;
};

// Keys not listed keep zero rows. Values are stored without the 256 offset so that they fit a
// byte: Shift+F1 is 84 here and 340 as a KeyCode.
constexpr std::array<ModifierRow, 256> BuildModifierTable() {
    std::array<ModifierRow, 256> t{};
    t[VK_PRIOR] = {0, 132, 0};  // PgUp
    t[VK_NEXT] = {0, 118, 0};   // PgDn
    t[VK_END] = {0, 117, 0};
    t[VK_HOME] = {0, 119, 0};
    t[VK_LEFT] = {0, 115, 0};
    t[VK_RIGHT] = {0, 116, 0};
    t[VK_INSERT] = {0, 146, 0};
    t[VK_DELETE] = {0, 147, 0};
    for (int i = 0; i < 10; ++i) {  // F1..F10
        t[VK_F1 + i] = {static_cast<uint8_t>(84 + i), static_cast<uint8_t>(94 + i),
                        static_cast<uint8_t>(104 + i)};
    }
    t[VK_F11] = {135, 137, 139};
    t[VK_F12] = {136, 138, 140};
    return t;
}

constexpr std::array<ModifierRow, 256> ModifierTable = BuildModifierTable();

// The digit of a numeric-keypad key by scan code (the grey cursor keys share these codes),
// or -1.
int KeypadDigit(unsigned scan) {
    switch (scan) {
    case 71: return 7;
    case 72: return 8;
    case 73: return 9;
    case 75: return 4;
    case 76: return 5;
    case 77: return 6;
    case 79: return 1;
    case 80: return 2;
    case 81: return 3;
    case 82: return 0;
    default: return -1;
    }
}

// Long digit runs stop growing instead of overflowing.
KeyCode AddDigit(KeyCode number, int digit) {
    // Tested before multiplying, since signed overflow is undefined: 214748364 still takes a 7 but
    // not an 8.
    if (number > (INT32_MAX - digit) / 10) return INT32_MAX;
    return number * 10 + digit;
}

KeyStep Key(KeyCode code) { return {KeyStepKind::Key, code}; }
constexpr KeyStep NoKey{KeyStepKind::None, 0};

} // namespace

int ModifierEntry(unsigned vk, int which) {
    if (vk >= ModifierTable.size()) return 0;
    const ModifierRow& row = ModifierTable[vk];
    switch (which) {
    case 0: return row.shift;
    case 1: return row.ctrl;
    case 2: return row.alt;
    default: return 0;
    }
}

KeyStep TranslateKeyEvent(const KEY_EVENT_RECORD& event, KeyCode& altNumber) {
    const DWORD state = event.dwControlKeyState;
    const bool alt = (state & AltKeys) != 0;
    const bool ctrl = (state & CtrlKeys) != 0;
    const bool shift = (state & SHIFT_PRESSED) != 0;

    if (!event.bKeyDown) {
        // Any release seen with Alt up delivers the number, so Alt with keypad 6 and 5 gives code
        // 65. It is cleared so that it is delivered once.
        if (altNumber != 0 && !alt) {
            KeyCode code = altNumber;
            altNumber = 0;
            return Key(code);
        }
        return NoKey;
    }

    const int32_t c = static_cast<unsigned char>(event.uChar.AsciiChar);
    const unsigned v = event.wVirtualKeyCode;
    const unsigned s = event.wVirtualScanCode;

    // Goes by the character, not the key, and comes before the Alt handling so that Alt cannot
    // hide a break.
    if (c == CharCtrlC) return {KeyStepKind::Break, 0};

    if (alt) {
        // Must precede the character test, or a keypad digit that carries a character would be
        // returned as a key.
        int digit = KeypadDigit(s);
        if (digit >= 0) {
            altNumber = AddDigit(altNumber, digit);
            return NoKey;
        }
        if (c != 0) {
            // AltGr arrives as right Alt, or as left Ctrl with left Alt: its character stands.
            bool altGr = (state & RIGHT_ALT_PRESSED) ||
                         ((state & LEFT_CTRL_PRESSED) && (state & LEFT_ALT_PRESSED));
            // With left Alt alone the scan code counts, so Alt+X (scan code 45) gives 301, the
            // value of KeyAltLetter('X').
            return Key(altGr ? c : KeyExtended + static_cast<int32_t>(s));
        }
    } else if (c != 0) {
        // Shift+Tab carries the same character as Tab, so it has to be caught before the character
        // is returned.
        if (v == VK_TAB && shift) return Key(KeyShiftTab);
        return Key(c);
    } else if (v == VK_TAB && ctrl) {
        return Key(KeyCtrlTab);
    }

    switch (v) {
    case VK_CLEAR:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_PAUSE:
        return NoKey;
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return {KeyStepKind::ToggleLock, static_cast<int32_t>(v)};
    default:
        break;
    }

    int entry = 0;
    // Only one modifier is looked up, Shift before Ctrl before Alt. A zero entry falls through to
    // the plain key: Shift+Left gives 256 + 75 = 331, the same as Left.
    if (shift) {
        entry = ModifierEntry(v, 0);
    } else if (ctrl) {
        entry = ModifierEntry(v, 1);
    } else if (alt) {
        entry = ModifierEntry(v, 2);
    } else if (v == VK_ESCAPE) {
        return Key(KeyEsc);
    }
    if (entry != 0) return Key(KeyExtended + entry);
    // F11 and F12 have scan codes 87 and 88, which with the offset would give 343 and 344, the
    // codes of Shift+F4 and Shift+F5.
    if (v == VK_F11) return Key(KeyF11);
    if (v == VK_F12) return Key(KeyF12);
    return Key(KeyExtended + static_cast<int32_t>(s));
}
