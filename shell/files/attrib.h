// ATTRIB: show and change the read-only, hidden, system and archive attributes of the files
// (and with /D the directories) an argument selects, with "+" and "-" letters that apply
// to the file arguments around them, /S walks and paged output; and AttributeText, the
// five-letter form of an attribute word.
#pragma once
#include <cstdint>
#include <span>

/// "R", "H", "S", "A", "D" for the read-only, hidden, system, archive and directory bits
/// of `attributes`, "_" for each that is not set; `out` gets the five letters and a NUL.
void AttributeText(uint32_t attributes, std::span<char, 6> out);

/// The new attributes of a file: (old AND keep) OR set, over the bits ATTRIB shows.
inline uint32_t ChangedAttributes(uint32_t old, uint32_t keep, uint32_t set) { return ((old & 0x37) & keep) | set; }

int CmdAttrib(int argc, char** argv);
