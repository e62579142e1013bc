// Colour names: the grammar "[BRI] [BLI] fg [ON] [BRI] bg" that the INI colour directives,
// COLOR, the drawing commands and the directory colours share, and the table of the sixteen
// console colour names. Pure logic: nothing here touches the console.
#pragma once
#include <string_view>

constexpr int ColourNone = -1;

/// The name of console colour n (0..15): "Bla" .. "Whi", "Bri Bla" .. "Bri Whi"; "" outside.
const char* ColourName(int n);

/// One colour word (a number 0..15 or one of the eight names, by its first three
/// letters): the colour number, or ColourNone.
int ParseColourWord(std::string_view word);

/// The colour words at the start of `text`. `foreground` gets the colour number (0..15),
/// with 8 added for BRI and 0x80 (the background intensity) for BLI, or ColourNone;
/// `background` gets 0..15 or ColourNone. Returns the text after the last word used.
const char* ParseColours(const char* text, int& foreground, int& background);

/// The attribute of the colour words at the start of `text`: background * 16 + foreground,
/// or -1 unless both colours were given. `rest` (when given) receives the text after them.
int ParseColourAttribute(const char* text, const char** rest = nullptr);

/// The usage text for a bad colour.
constexpr const char* ColourUsage = "[BRI][BLI] fg ON [BRI] bg";
