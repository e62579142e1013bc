// The key reader: ReadKey takes one keystroke as a KeyCode from the console (or one byte of
// redirected standard input), KeyAvailable tells without blocking whether one is waiting, and
// DiscardWaitingKeys empties the console's input buffer (the error beep does it first).
// Breaks pending before or during a read are serviced here, so a read may unwind.
#pragma once
#include <cstdint>

#include "shell/input/keycodes.h"

/// Flag bits of ReadKey.
enum ReadKeyFlags : uint32_t {
    KeyNoEcho = 0x10,      // do not echo a character key
    KeyFromConsole = 0x20, // read the console input device even when standard input is redirected
    KeyNewline = 0x40,     // write a newline after the key
    KeyUpperCase = 0x200,  // upper-case a character key
};

/// Read one keystroke (ReadKeyFlags; other bits are ignored). Character keys give 1..255,
/// keys without a character 256..511, an Alt+keypad number its value, and KeyNone the end
/// of redirected input or a console that cannot be read.
KeyCode ReadKey(uint32_t flags);

/// 1 when a keystroke is waiting (always 1 when standard input is not a console), else 0.
/// Never blocks; services a pending break first.
int KeyAvailable();

/// 1 when a keystroke is waiting at the console itself, even when standard input is
/// redirected (what ReadKey with KeyFromConsole would read), else 0. Never blocks.
int ConsoleKeyAvailable();

/// Drop every keystroke waiting at the console (nothing when standard input is redirected).
void DiscardWaitingKeys();

/// True when standard input is the console's input buffer.
bool StdInIsConsole();
