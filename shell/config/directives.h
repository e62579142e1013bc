// The directive table: every setting the INI file, the shell's //directive switch and the
// defaults know, with its type, default, range or choices and the ShellConfig field it sets;
// the 48 key directives with their key-function codes; ClearKeyMap; and two entries no INI
// line can name (SwitchChar, and the name of the INI file read).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "shell/config/config.h"

enum DirectiveType : uint8_t {
    DirCharacter,   // one character (or a key name whose low byte is used)
    DirSigned,      // signed number within [minimum, maximum]
    DirUnsigned,    // unsigned number within [minimum, maximum]
    DirChoice,      // one of `choices`; the field holds its index
    DirColour,      // colour names: background * 16 + foreground
    DirKey,         // a key name entered into KeyMap with the code `defaultValue`
    DirString,      // text up to a tab, kept in the string area
    DirPath,        // a path, quotes removed, kept in the string area
    DirClearKeyMap, // the action: empty KeyMap
};

enum DirectiveFlags : uint8_t {
    DirNotValidated = 0x01, // a path taken as given (otherwise it must be an existing directory)
    DirFileName = 0x02,     // a path naming a file: its directory part must exist
};

struct Directive {
    const char* name;     // compared without regard to case
    DirectiveType type;
    uint8_t flags;        // DirectiveFlags
    uint16_t field;       // offset of the field in ShellConfig (not for keys and the action)
    int64_t defaultValue; // number, colour, choice index or character; for keys the code
    int64_t minimum;
    int64_t maximum;
    const char* choices;  // "No|Yes": the choice names in index order
};

/// Every entry, in table order.
std::span<const Directive> DirectiveTable();

/// The entry named `name` (ignoring case), or nullptr. The two unnamed entries are found
/// only under their own names ("" and " ").
const Directive* FindDirective(std::string_view name);

/// The index of `value` among the choices of `d` (ignoring case), or -1.
int ChoiceIndex(const Directive& d, std::string_view value);

/// Read and write the field an entry sets (numbers, colours, choices, characters, string
/// offsets), widened to 64 bits.
int64_t GetDirectiveField(const ShellConfig& config, const Directive& d);
void SetDirectiveField(ShellConfig& config, const Directive& d, int64_t value);
/// The string offset field of a string or path entry.
int32_t& DirectiveStringField(ShellConfig& config, const Directive& d);
