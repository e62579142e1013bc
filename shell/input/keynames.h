// Key names: the grammar that turns a written key ("F1", "Ctrl-Left", "Alt-X", "@59", "65")
// into a KeyCode, used by the INI key directives, INKEY key masks and keystroke aliases.
#pragma once
#include <cstddef>
#include <string_view>

#include "shell/input/keycodes.h"

/// The KeyCode of a key name, or KeyNone (-1) when it names no key. Only the first 10
/// characters of the text count; a NUL ends it earlier.
KeyCode ParseKeyName(const char* text, size_t length);
inline KeyCode ParseKeyName(std::string_view text) { return ParseKeyName(text.data(), text.size()); }

/// The key a keystroke alias is bound to: the alias name is "@" or "@@" followed by a key
/// name (a name starting with a digit keeps one "@", so "@59" is F1 by code). Returns
/// KeyNone for any other name. `immediate` (when given) is set for an "@@" alias.
KeyCode KeystrokeAliasKey(std::string_view aliasName, bool* immediate = nullptr);

/// INKEY's key mask test: `mask` is the text given after the K switch, its opening quote
/// included. Inside it, "[name]" stands for the key of that name; any other character
/// matches a key equal to it after upper-casing. The mask ends at its closing quote, which
/// also ends a "[name" left open.
bool KeyMaskAccepts(std::string_view mask, KeyCode key);
