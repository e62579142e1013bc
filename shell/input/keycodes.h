// KeyCode: the one integer every interactive part of the shell reads a keystroke as.
// 1..255 are character keys (the character the console delivers); 256 + n is a key without a
// character, n being the PC scan-code number of the key or of its modified form; -1 is no
// key. Also the context bits of key-function codes (the values of the substitution table).
#pragma once
#include <cstdint>

using KeyCode = int32_t;

constexpr KeyCode KeyNone = -1;      // end of input, or an invalid key name
constexpr KeyCode KeyExtended = 256; // extended codes are 256 + scan-code number (256..511)

// Character keys.
constexpr KeyCode KeyCtrlEsc = 0; // only from the key name Ctrl-Esc
constexpr KeyCode KeyBackspace = 8;
constexpr KeyCode KeyTab = 9;
constexpr KeyCode KeyCtrlEnter = 10;
constexpr KeyCode KeyEnter = 13;
constexpr KeyCode KeyEsc = 27;
constexpr KeyCode KeyCtrlBackspace = 127;

/// Ctrl+letter as a character key (Ctrl+A is 1 ... Ctrl+Z is 26).
constexpr KeyCode KeyCtrlLetter(char upper) { return upper - 64; }

// Extended keys without modifier.
constexpr KeyCode KeyAltBackspace = 270;
constexpr KeyCode KeyShiftTab = 271;
constexpr KeyCode KeyAltEnter = 284;
constexpr KeyCode KeyF1 = 315;
constexpr KeyCode KeyF2 = 316;
constexpr KeyCode KeyF3 = 317;
constexpr KeyCode KeyF4 = 318;
constexpr KeyCode KeyF5 = 319;
constexpr KeyCode KeyF6 = 320;
constexpr KeyCode KeyF7 = 321;
constexpr KeyCode KeyF8 = 322;
constexpr KeyCode KeyF9 = 323;
constexpr KeyCode KeyF10 = 324;
constexpr KeyCode KeyHome = 327;
constexpr KeyCode KeyUp = 328;
constexpr KeyCode KeyPgUp = 329;
constexpr KeyCode KeyLeft = 331;
constexpr KeyCode KeyRight = 333;
constexpr KeyCode KeyEnd = 335;
constexpr KeyCode KeyDown = 336;
constexpr KeyCode KeyPgDn = 337;
constexpr KeyCode KeyIns = 338;
constexpr KeyCode KeyDel = 339;
constexpr KeyCode KeyF11 = 389;
constexpr KeyCode KeyF12 = 390;

// Shift, Ctrl and Alt with the function keys.
constexpr KeyCode KeyShiftF1 = 340; // Shift+F1..F10: 340..349
constexpr KeyCode KeyCtrlF1 = 350;  // Ctrl+F1..F10: 350..359
constexpr KeyCode KeyAltF1 = 360;   // Alt+F1..F10: 360..369
constexpr KeyCode KeyShiftF11 = 391;
constexpr KeyCode KeyShiftF12 = 392;
constexpr KeyCode KeyCtrlF11 = 393;
constexpr KeyCode KeyCtrlF12 = 394;
constexpr KeyCode KeyAltF11 = 395;
constexpr KeyCode KeyAltF12 = 396;

/// F1..F12 (n = 1..12) plain and with a modifier.
constexpr KeyCode KeyFunction(int n) { return n <= 10 ? KeyF1 + n - 1 : KeyF11 + n - 11; }
constexpr KeyCode KeyShiftFunction(int n) { return n <= 10 ? KeyShiftF1 + n - 1 : KeyShiftF11 + n - 11; }
constexpr KeyCode KeyCtrlFunction(int n) { return n <= 10 ? KeyCtrlF1 + n - 1 : KeyCtrlF11 + n - 11; }
constexpr KeyCode KeyAltFunction(int n) { return n <= 10 ? KeyAltF1 + n - 1 : KeyAltF11 + n - 11; }

// Ctrl with the cursor keys (as the keyboard delivers them).
constexpr KeyCode KeyCtrlLeft = 371;
constexpr KeyCode KeyCtrlRight = 372;
constexpr KeyCode KeyCtrlEnd = 373;
constexpr KeyCode KeyCtrlPgDn = 374;
constexpr KeyCode KeyCtrlHome = 375;
constexpr KeyCode KeyCtrlPgUp = 388;
constexpr KeyCode KeyCtrlIns = 402;
constexpr KeyCode KeyCtrlDel = 403;
constexpr KeyCode KeyCtrlTab = 404;
// Only the key names Ctrl-Up and Ctrl-Down give these; the keyboard gives plain Up and Down.
constexpr KeyCode KeyCtrlUp = 397;
constexpr KeyCode KeyCtrlDown = 401;

/// Scan-code number of a letter key (A..Z, upper case), 0 for anything else.
constexpr int LetterScanCode(char upper) {
    constexpr uint8_t codes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    return (upper >= 'A' && upper <= 'Z') ? codes[upper - 'A'] : 0;
}
/// Scan-code number of a digit key of the main keyboard (1..9 give 2..10, 0 gives 11).
constexpr int DigitScanCode(char digit) {
    return digit == '0' ? 11 : (digit >= '1' && digit <= '9') ? digit - '0' + 1 : 0;
}
/// Alt+letter (Alt+A is 286) and Alt+digit (Alt+1 is 258, Alt+0 is 267).
constexpr KeyCode KeyAltLetter(char upper) { return KeyExtended + LetterScanCode(upper); }
constexpr KeyCode KeyAltDigit(char digit) { return KeyExtended + DigitScanCode(digit); }

// Key-function codes: bits 0..8 hold the KeyCode that normally performs the function, bits
// 9..14 the contexts where a mapping applies, bit 15 "treat as an ordinary character".
enum KeyFunctionBits : uint32_t {
    KeyFunctionKeyMask = 0x01FF,     // the KeyCode part
    KeyContextInput = 0x0200,        // every line input (editing keys)
    KeyContextCommandLine = 0x0400,  // the command line (history, completion, help)
    KeyContextPopup = 0x0800,        // popup windows (history and directory windows)
    KeyContextList = 0x1000,         // the LIST viewer
    KeyContextMask = 0x7E00,         // the context bits, compared when a mapping is replaced
    KeyNormalCharacter = 0x8000,     // the key is an ordinary character, not a function
};

/// The `contexts` argument of TranslateKey: the context bits shifted down by 8.
enum TranslateContexts : int {
    ContextsInput = 2,        // SELECT
    ContextsLineEditor = 6,   // all input + command line
    ContextsPopup = 10,       // all input + popup window
    ContextsList = 18,        // all input + LIST
};
