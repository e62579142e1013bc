// Turning console key events into KeyCodes: the modifier table (Shift, Ctrl and Alt forms of
// keys that carry no character), the Alt+keypad number, AltGr, and the few keys with codes of
// their own (Shift+Tab, Ctrl+Tab, F11, F12). Pure logic over the event record; the reader in
// readkey.cpp feeds it what the console delivers and acts on the step it gets back.
#pragma once
#include <cstdint>

#include <windows.h>

#include "shell/input/keycodes.h"

/// What one key event means to the key reader.
enum class KeyStepKind : uint8_t {
    None,       // nothing for the caller: read the next event
    Key,        // `code` is the KeyCode
    Break,      // Ctrl+C arrived as a character: run the break handling
    ToggleLock, // Caps, Num or Scroll Lock went down: `code` is the virtual-key code
};

struct KeyStep {
    KeyStepKind kind;
    KeyCode code; // for ToggleLock the virtual-key code
};

/// The modifier table entry (without the 256 offset) for virtual-key code `vk`, or 0.
/// `which` is 0 for the Shift entry, 1 for Ctrl, 2 for Alt.
int ModifierEntry(unsigned vk, int which);

/// Translate one key event. `altNumber` is the Alt+keypad accumulator of the current read:
/// keypad digits typed with Alt held add to it, and the key-up that follows the release of
/// Alt delivers it as the code.
KeyStep TranslateKeyEvent(const KEY_EVENT_RECORD& event, KeyCode& altNumber);
