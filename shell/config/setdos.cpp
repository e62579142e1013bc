/*
 * Applies switches one by one to the shared Config, or prints the current settings when there are
 * none. CmdSetdos checks the form of an argument and picks a helper by its letter; the helper
 * parses the value and writes the result straight into Config, the command table or the
 * description name buffer. A switch takes effect before the next one is looked at, so a refused
 * switch ends the command but leaves the earlier ones applied. ExpansionText and
 * ApplyExpansionSwitch translate the expansion bits to digits and back.
 */
#include "shell/config/setdos.h"

#include <cstring>

#include "shell/console/screen.h"
#include "shell/core/commands.h"
#include "shell/core/results.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"

namespace {

constexpr uint32_t ErrInvalidParameter = 87;
constexpr int MaxEvalDecimals = 8;
constexpr size_t MaxSetdosDescriptionName = 63;

// One byte longer than the longest name, for the terminating zero that SetDescriptionFileName
// writes.
char CurrentDescriptionName[MaxDescriptionName + 1] = "DESCRIPT.ION";

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsDigit(c) || (Upper(c) >= 'A' && Upper(c) <= 'Z'); }

// Leading decimal digits of `p`; false when there are none. `p` moves past them.
bool ReadDecimal(const char*& p, uint32_t& out) {
    // On failure neither `p` nor `out` is touched, so a caller can go on to test the same
    // character for something else.
    if (!IsDigit(*p)) return false;
    uint32_t v = 0;
    for (; IsDigit(*p); ++p) v = v * 10 + static_cast<uint32_t>(*p - '0');
    out = v;
    return true;
}

// A whole value that is a decimal number, kept in a one-byte field without a range check.
bool SetByte(const char* value, uint8_t& field) {
    uint32_t v = 0;
    const char* p = value;
    // Digits must reach the end of the value: "12x" is refused and the field keeps its old value.
    if (!ReadDecimal(p, v) || *p != '\0') return false;
    // The cast keeps the low eight bits, so 300 is stored as 44.
    field = static_cast<uint8_t>(v);
    return true;
}

// "x.y" sets the minimum and maximum decimals, "x" the minimum only, ".y" the maximum
// only; anything else changes nothing. More than 8 means 8.
void ApplyPrecision(const char* value) {
    uint32_t v = 0;
    const char* p = value;
    // "2.10" stores 2 as the minimum, steps over the point and stores 8 as the maximum; "3."
    // stores only the minimum, since no digit follows the point.
    if (IsDigit(*p)) {
        ReadDecimal(p, v);
        Config.EvalMin = v > MaxEvalDecimals ? MaxEvalDecimals : v;
        if (*p != '.') return;
    } else if (*p != '.') {
        return;
    }
    ++p;
    if (ReadDecimal(p, v)) Config.EvalMax = v > MaxEvalDecimals ? MaxEvalDecimals : v;
}

// /I: "-name" disables the internal command, "+name" or "name" enables it.
int EnableCommand(const char* value) {
    bool disable = false;
    // The sign is stepped over here, so the lookup and the error message both get the bare name.
    if (*value == '-' || *value == '+') disable = *value++ == '-';
    int index = FindCommand(value, true);
    if (index < 0) return ReportError(ErrUnknownCommand, value);
    // A reference into the table itself, so the changed flag lasts after this command ends.
    CommandEntry& entry = CommandTable()[index];
    if (disable) {
        entry.flags |= FlagD;
    } else {
        entry.flags &= ~static_cast<uint32_t>(FlagD);
    }
    return 0;
}

// /S "o:i": the overstrike and insert cursor sizes, two numbers separated by any one
// character; the cursor takes the new shape at once.
bool SetCursorSizes(const char* value) {
    uint32_t over = 0;
    uint32_t ins = 0;
    const char* p = value;
    if (!ReadDecimal(p, over)) return false;
    // Stored before the second number is looked at: "10" or "10:" changes the overstrike size
    // alone, while "10:100" sets both.
    Config.CursorOver = static_cast<int32_t>(over);
    if (*p != '\0' && ReadDecimal(++p, ins)) Config.CursorIns = static_cast<int32_t>(ins);
    Console::SetCursorShape(false);
    return true;
}

void PrintReport() {
    char expansion[9];
    ExpansionText(Config.ExpansionFlags, expansion);
    // The arguments must stay in the order of the conversions in the format text; a new setting
    // needs its place in both.
    PrintFormatted("COMPOUND=%c\nDESCRIPTIONS=%u  (%s)\nESCAPE=%c\nEVAL=%d.%d\nEXPANSION=%s\nMODE=%u\n"
                   "NOCLOBBER=%u\nPARAMETERS=%c\nCURSOR OVERSTRIKE=%u\nCURSOR INSERT=%u\nUPPER CASE=%u\n"
                   "VERBOSE=%u\nSINGLESTEP=%u\n",
                   Config.CommandSep, Config.Descriptions, DescriptionFileName(), Config.EscapeChar,
                   Config.EvalMin, Config.EvalMax, expansion, Config.EditMode, Config.NoClobber,
                   Config.ParameterChar, Config.CursorOver, Config.CursorIns, Config.UpperCase,
                   Config.BatchEcho, Config.SingleStep);
}

} // namespace

// Points at the live buffer, so a later SetDescriptionFileName changes the text seen through a
// pointer obtained earlier.
const char* DescriptionFileName() { return CurrentDescriptionName; }

void SetDescriptionFileName(std::string_view name) {
    // The view need not end in a zero, so the length is bounded first and the terminator is added
    // after the copy.
    size_t n = name.size() < MaxDescriptionName ? name.size() : MaxDescriptionName;
    std::memcpy(CurrentDescriptionName, name.data(), n);
    CurrentDescriptionName[n] = '\0';
}

void ExpansionText(uint8_t flags, char (&out)[9]) {
    size_t n = 0;
    // At most eight digits are written, which with the terminator fills the 9 bytes exactly.
    for (int bit = 0; bit < 8; ++bit) {
        if (flags & (1u << bit)) out[n++] = static_cast<char>('1' + bit);
    }
    if (n == 0) out[n++] = '0';
    out[n] = '\0';
}

bool ApplyExpansionSwitch(std::string_view value, uint8_t& flags, bool& enable) {
    // Work is done on copies and stored at the end, so a bad character anywhere in the value
    // leaves both `flags` and `enable` as they were.
    uint8_t result = flags;
    bool sense = enable;
    for (char c : value) {
        if (c == '-') {
            sense = false;
        } else if (c == '+') {
            sense = true;
        } else if (c == '0') {
            // Clears the whole set whatever the sign, including bits set earlier in the same
            // value.
            result = 0;
        } else if (c >= '1' && c <= '8') {
            const uint8_t bit = static_cast<uint8_t>(1u << (c - '1'));
            // A set bit means switched off, so "+" clears and "-" sets. From 0, "-34" gives 0x0C,
            // and "+3" after it gives 0x08.
            result = sense ? static_cast<uint8_t>(result & ~bit) : static_cast<uint8_t>(result | bit);
        } else if (c != '9') {
            return false;
        }
    }
    flags = result;
    enable = sense;
    return true;
}

int CmdSetdos(int argc, char** argv) {
    if (argc < 2) {
        PrintReport();
        return 0;
    }
    // Declared outside the loop so that a sign given in one /X still holds for the next /X of the
    // same command.
    bool expansionEnable = true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Tested left to right, so a short argument is not read past its terminating zero. Letter
        // and value must stand in one argument.
        if (arg[0] != Config.SwitchChar || arg[1] == '\0' || arg[2] == '\0') {
            return ReportError(ErrInvalidParameter, arg);
        }
        const char* value = arg + 2;
        bool ok = true;
        switch (Upper(arg[1])) {
        case 'C':
        case 'E':
        case 'P': {
            // Letters and digits are refused as special characters; of a longer value only the
            // first character is used.
            if (IsAlnum(value[0])) return ReportError(ErrInvalidParameter, arg);
            char& field = Upper(arg[1]) == 'C' ? Config.CommandSep
                          : Upper(arg[1]) == 'E' ? Config.EscapeChar
                                                 : Config.ParameterChar;
            field = value[0];
            break;
        }
        case 'D':
            if (value[0] == '"') {
                std::string_view name(value + 1);
                // Without a closing quote, find gives npos and the rest of the argument is the
                // name.
                name = name.substr(0, name.find('"'));
                if (name.size() > MaxSetdosDescriptionName) name = name.substr(0, MaxSetdosDescriptionName);
                SetDescriptionFileName(name);
            } else {
                ok = SetByte(value, Config.Descriptions);
            }
            break;
        case 'F':
            ApplyPrecision(value);
            break;
        case 'I':
            // EnableCommand has already reported the unknown name, so this returns directly
            // instead of reporting a second error below.
            if (EnableCommand(value) != 0) return ResultError;
            break;
        case 'M':
            ok = SetByte(value, Config.EditMode);
            break;
        case 'N':
            ok = SetByte(value, Config.NoClobber);
            break;
        case 'S':
            ok = SetCursorSizes(value);
            break;
        case 'U':
            ok = SetByte(value, Config.UpperCase);
            break;
        case 'V':
            ok = SetByte(value, Config.BatchEcho);
            break;
        case 'X':
            ok = ApplyExpansionSwitch(value, Config.ExpansionFlags, expansionEnable);
            break;
        case 'Y':
            ok = SetByte(value, Config.SingleStep);
            break;
        default:
            ok = false;
            break;
        }
        if (!ok) return ReportError(ErrInvalidParameter, arg);
    }
    return 0;
}
