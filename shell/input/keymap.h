// The keystroke substitution table (KeyMap, kept in ShellConfig): which key performs which
// editing function in which contexts. The INI key directives add to it; TranslateKey reads it
// for every key the line editor, popup windows, LIST and SELECT receive.
#pragma once
#include <cstdint>

#include "shell/config/config.h"
#include "shell/input/keycodes.h"

enum KeyMapResult : int {
    KeyMapDone = 0,
    KeyMapFull = 1, // "Keystroke substitution table full": the table is unchanged
};

/// Enter `key` with the key-function `code`: an entry for the same key whose code has the
/// same context bits (KeyContextMask) gets the new code; otherwise the pair is appended.
int AddKeyMapping(ShellConfig& config, KeyCode key, uint32_t code);

/// Empty the table (the built-in entries go too).
void ClearKeyMap(ShellConfig& config);

/// Reset the table to its four built-in entries: Ctrl+Backspace deletes the word to the
/// right, Tab and Shift+Tab step through file names, Ctrl+Tab opens the file popup.
void LoadBuiltinKeyMap(ShellConfig& config);

/// The key as the caller should act on it: the function code's key for the first entry
/// matching `key` in one of `contexts` (TranslateContexts: the context bits shifted down by
/// 8), `key | KeyNormalCharacter` for a "normal key" entry, else `key` itself. Letters a..z
/// are upper-cased before the search.
KeyCode TranslateKey(const ShellConfig& config, KeyCode key, int contexts);
/// TranslateKey on this shell's configuration.
KeyCode TranslateKey(KeyCode key, int contexts);
