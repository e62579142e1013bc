/*
 * Holds the constant table that ties each directive name to a type, a default, its limits or
 * choices and a byte offset in ShellConfig, and the accessors that work from such an entry.
 * Callers look an entry up by name or walk the whole table, then read or write the field through
 * the entry. The type decides how many bytes are touched and whether they are signed, so it must
 * match the member at that offset.
 */
#include "shell/config/directives.h"
#include "shell/text/chars.h"

#include <cstddef>
#include <cstring>

namespace {

// The offset fits 16 bits, as the whole record is 232 bytes.
#define FIELD(name) static_cast<uint16_t>(offsetof(ShellConfig, name))

// The field must be a four-byte member: on a one-byte member, the write in SetDirectiveField would
// run over the three bytes after it.
constexpr Directive Num(const char* name, uint16_t field, int64_t def, int64_t lo, int64_t hi) {
    return {name, DirUnsigned, 0, field, def, lo, hi, nullptr};
}
constexpr Directive Signed(const char* name, uint16_t field, int64_t def, int64_t lo, int64_t hi) {
    return {name, DirSigned, 0, field, def, lo, hi, nullptr};
}
// The default is an index into the choices, counted from 0, so AmPm's 2 in Auto|Yes|No means No.
// The field must be one byte wide.
constexpr Directive Choice(const char* name, uint16_t field, int64_t def, const char* choices) {
    return {name, DirChoice, 0, field, def, 0, 0, choices};
}
constexpr Directive YesNo(const char* name, uint16_t field, int64_t def) { return Choice(name, field, def, "No|Yes"); }
// The default 0 has equal halves, which ApplyValue refuses, so an INI line cannot set a colour
// back to it.
constexpr Directive Colour(const char* name, uint16_t field) { return {name, DirColour, 0, field, 0, 0, 0, nullptr}; }
constexpr Directive Character(const char* name, uint16_t field, char def) {
    return {name, DirCharacter, 0, field, def, 0, 0, nullptr};
}
// -1 is the offset of an unset string; 0 would be a valid place in the string area.
constexpr Directive String(const char* name, uint16_t field) { return {name, DirString, 0, field, -1, 0, 0, nullptr}; }
constexpr Directive Path(const char* name, uint16_t field, uint8_t flags) {
    return {name, DirPath, flags, field, -1, 0, 0, nullptr};
}
// The offset 0 is not used: GetDirectiveField and SetDirectiveField leave key entries alone. The
// function code travels in defaultValue, from where ApplyValue enters it in the key map.
constexpr Directive Key(const char* name, uint32_t code) { return {name, DirKey, 0, 0, code, 0, 0, nullptr}; }

// FindDirective takes the first match, so a second entry of the same name would never be found.
// The builder used for a row has to suit the width of its member.
constexpr Directive Table[] = {
    Choice("AmPm", FIELD(AmPm), 2, "Auto|Yes|No"),
    YesNo("BatchEcho", FIELD(BatchEcho), 1),
    Num("BeepFreq", FIELD(BeepFreq), 440, 0, 20000),
    Num("BeepLength", FIELD(BeepLength), 2, 0, 54),
    {"ClearKeyMap", DirClearKeyMap, 0, 0, 0, 0, 0, nullptr},
    String("ColorDir", FIELD(ColorDir)),
    Num("Debug", FIELD(Debug), 0, 0, UINT32_MAX),
    Num("DescriptionMax", FIELD(DescriptionMax), 512, 20, 512),
    String("DescriptionName", FIELD(DescriptionName)),
    YesNo("Descriptions", FIELD(Descriptions), 1),
    Num("DirHistory", FIELD(DirHistory), 256, 256, 8192),
    YesNo("ExecWait", FIELD(ExecWait), 0),
    Num("EvalMax", FIELD(EvalMax), 8, 0, 8),
    Num("EvalMin", FIELD(EvalMin), 0, 0, 8),
    Num("HistMin", FIELD(HistMin), 0, 0, 1024),
    Num("History", FIELD(History), 1024, 256, 8192),
    YesNo("HistCopy", FIELD(HistCopy), 0),
    Path("HistLogName", FIELD(HistLogName), DirNotValidated),
    YesNo("HistLogOn", FIELD(HistLogOn), 0),
    Num("HistWinHeight", FIELD(HistWinHeight), 12, 0, 2048),
    Num("HistWinTop", FIELD(HistWinTop), 1, 0, 2048),
    Num("HistWinLeft", FIELD(HistWinLeft), 40, 0, 2048),
    Num("HistWinWidth", FIELD(HistWinWidth), 36, 0, 2048),
    Colour("HistWinColors", FIELD(HistWinColors)),
    YesNo("INIQuery", FIELD(INIQuery), 0),
    Colour("InputColors", FIELD(InputColors)),
    Colour("ListColors", FIELD(ListColors)),
    Path("LogName", FIELD(LogName), DirNotValidated),
    YesNo("LogOn", FIELD(LogOn), 0),
    String("NextINIFile", FIELD(NextINIFile)),
    YesNo("NoClobber", FIELD(NoClobber), 0),
    Num("ScreenRows", FIELD(ScreenRows), 0, 0, 2048),
    Num("ScreenColumns", FIELD(ScreenColumns), 0, 0, 2048),
    Colour("SelectColors", FIELD(SelectColors)),
    Colour("StdColors", FIELD(StdColors)),
    YesNo("UpperCase", FIELD(UpperCase), 0),
    Character("CommandSep", FIELD(CommandSep), '&'),
    Character("EscapeChar", FIELD(EscapeChar), '^'),
    Character("ParameterChar", FIELD(ParameterChar), '$'),
    YesNo("LocalAliases", FIELD(LocalAliases), 0),
    YesNo("LocalDirHistory", FIELD(LocalDirHistory), 0),
    YesNo("LocalHistory", FIELD(LocalHistory), 0),
    Path("KivStartPath", FIELD(KivStartPath), 0),
    Signed("CursorIns", FIELD(CursorIns), 100, -1, 100),
    Signed("CursorOver", FIELD(CursorOver), 15, -1, 100),
    Choice("EditMode", FIELD(EditMode), 0, "Overstrike|Insert"),
    String("Printer", FIELD(Printer)),
    Choice("WindowState", FIELD(WindowState), 0, "Standard|Maximize|Minimize|Custom"),
    Num("WindowX", FIELD(WindowX), 0, 0, 2048),
    Num("WindowY", FIELD(WindowY), 0, 0, 2048),
    Num("WindowWidth", FIELD(WindowWidth), 0, 0, 4096),
    Num("WindowHeight", FIELD(WindowHeight), 0, 0, 4096),
    Colour("ListStatBarColors", FIELD(ListStatBarColors)),
    Colour("SelectStatBarColors", FIELD(SelectStatBarColors)),
    YesNo("PauseOnError", FIELD(PauseOnError), 1),

    // Key directives: the value names the key that is to perform the function.
    Key("Backspace", 0x208),
    Key("BeginLine", 0x347),
    Key("Del", 0x353),
    Key("DelToBeginning", 0x377),
    Key("DelToEnd", 0x375),
    Key("DelWordLeft", 0x20c),
    Key("DelWordRight", 0x212),
    Key("Down", 0x350),
    Key("EndLine", 0x34f),
    Key("EraseLine", 0x21b),
    Key("ExecLine", 0x20d),
    Key("Ins", 0x352),
    Key("Left", 0x34b),
    Key("Right", 0x34d),
    Key("Up", 0x348),
    Key("WordLeft", 0x373),
    Key("WordRight", 0x374),
    Key("NormalKey", 0x8200),
    Key("AddFile", 0x544),
    Key("CommandEscape", 0x4ff),
    Key("DelHistory", 0x404),
    Key("EndHistory", 0x405),
    Key("Help", 0x53b),
    Key("LineToEnd", 0x40a),
    Key("NextFile", 0x543),
    Key("PopFile", 0x541),
    Key("PrevFile", 0x542),
    Key("SaveHistory", 0x40b),
    Key("DirWinOpen", 0x584),
    Key("HistWinOpen", 0x549),
    Key("NextHistory", 0x550),
    Key("PrevHistory", 0x548),
    Key("NormalEditKey", 0x8400),
    Key("HistWinBegin", 0x984),
    Key("HistWinDel", 0x804),
    Key("HistWinEdit", 0x80a),
    Key("HistWinEnd", 0x976),
    Key("HistWinExec", 0x80d),
    Key("NormalHWinKey", 0x8800),
    Key("ListExit", 0x101b),
    Key("ListFind", 0x1046),
    Key("ListHex", 0x1058),
    Key("ListHighBit", 0x1048),
    Key("ListInfo", 0x1049),
    Key("ListNext", 0x104e),
    Key("ListPrint", 0x1050),
    Key("ListWrap", 0x1057),
    Key("NormalListKey", 0x9000),

    // Names no INI line can hold: an empty one and a blank.
    Character("", FIELD(SwitchChar), '/'),
    String(" ", FIELD(IniFileName)),
};

#undef FIELD

unsigned char* FieldAddress(ShellConfig& config, const Directive& d) {
    return reinterpret_cast<unsigned char*>(&config) + d.field;
}
const unsigned char* FieldAddress(const ShellConfig& config, const Directive& d) {
    return reinterpret_cast<const unsigned char*>(&config) + d.field;
}

} // namespace

std::span<const Directive> DirectiveTable() { return std::span<const Directive>(Table); }

const Directive* FindDirective(std::string_view name) {
    for (const Directive& d : Table) {
        if (EqualsNoCase(name, d.name)) return &d;
    }
    return nullptr;
}

// Walks the pieces between the bars. For No|Yes and the value yes, No fails, the three characters
// up to and including the bar are dropped, and Yes matches with index 1. An abbreviation is not
// accepted, since the whole piece must match.
int ChoiceIndex(const Directive& d, std::string_view value) {
    if (d.choices == nullptr) return -1;
    std::string_view rest(d.choices);
    for (int index = 0;; ++index) {
        size_t bar = rest.find('|');
        // With no bar left, substr takes the rest, so the last choice is still compared before the
        // loop gives up.
        if (EqualsNoCase(value, rest.substr(0, bar))) return index;
        if (bar == std::string_view::npos) return -1;
        rest.remove_prefix(bar + 1);
    }
}

int64_t GetDirectiveField(const ShellConfig& config, const Directive& d) {
    const unsigned char* p = FieldAddress(config, d);
    switch (d.type) {
    case DirCharacter:
    case DirChoice:
        // Read as unsigned, so a character from 128 up comes back positive.
        return *p;
    case DirSigned:
    case DirString:
    case DirPath: {
        int32_t v;
        // Copied as signed, so an unset string comes back as -1 and not as 4294967295.
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case DirUnsigned:
    case DirColour: {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        // Widened without a sign: Debug may hold 4294967295 and must not turn into -1.
        return v;
    }
    case DirKey:
    case DirClearKeyMap:
        break;
    }
    return 0;
}

// Values are cut to the field's width without a check: 256 written to a one-byte field leaves 0.
// ApplyValue tests range, choice or colour before it calls this.
void SetDirectiveField(ShellConfig& config, const Directive& d, int64_t value) {
    unsigned char* p = FieldAddress(config, d);
    switch (d.type) {
    case DirCharacter:
    case DirChoice:
        *p = static_cast<unsigned char>(value);
        break;
    case DirSigned:
    case DirString:
    case DirPath: {
        int32_t v = static_cast<int32_t>(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case DirUnsigned:
    case DirColour: {
        uint32_t v = static_cast<uint32_t>(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case DirKey:
    case DirClearKeyMap:
        break;
    }
}

// For string and path entries only; on a key entry, offset 0 would expose the stringArea pointer.
// A reference is returned because SetConfigString rewrites the offset and tells the log names
// apart by the field's address.
int32_t& DirectiveStringField(ShellConfig& config, const Directive& d) {
    return *reinterpret_cast<int32_t*>(FieldAddress(config, d));
}
