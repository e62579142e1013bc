// Escape translation: EscapeChar followed by a character stands for another character
// (^n line feed, ^t tab, ...). Used by argument splitting, IF and the variable functions.
#pragma once

/// The character that EscapeChar followed by `c` stands for.
char EscapeValue(char c);
/// Translate every escape pair of the NUL-terminated `text` in place (not with SETDOS /X-8).
void TranslateEscapes(char* text);
/// If `p` holds EscapeChar, replace it and the next character by the pair's value, in place.
void TranslateEscapeAt(char* p);
