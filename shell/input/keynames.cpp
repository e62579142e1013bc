/*
 * Parses written key names into KeyCodes and builds the alias and key mask tests on that parser.
 * ParseKeyName cuts out a word, settles "@" and plain numbers first, then takes an optional
 * modifier and tries the rest as a single character, a function key and a named key, in that
 * order. KeyNone is the one failure result throughout. There is no shared state.
 */
#include "shell/input/keynames.h"
#include "shell/text/chars.h"

#include <cstdint>

namespace {

// "Ctrl-Right" fits exactly; anything longer is cut off before parsing.
constexpr size_t MaxKeyNameLength = 10;

enum Modifier { ModNone, ModAlt, ModCtrl, ModShift };

struct NamedKey {
    const char* name;
    KeyCode plain;
    KeyCode modified; // Ctrl, except where the name's own rule says otherwise
};

// The `modified` column is read only for Ctrl, and not for Tab and Bksp, which NamedKeyCode
// settles itself.
constexpr NamedKey NamedKeys[] = {
    {"Esc", KeyEsc, KeyCtrlEsc},     {"Bksp", KeyBackspace, KeyCtrlBackspace},
    {"Tab", KeyTab, KeyShiftTab},    {"Enter", KeyEnter, KeyCtrlEnter},
    {"Up", KeyUp, KeyCtrlUp},        {"Down", KeyDown, KeyCtrlDown},
    {"Left", KeyLeft, KeyCtrlLeft},  {"Right", KeyRight, KeyCtrlRight},
    {"PgUp", KeyPgUp, KeyCtrlPgUp},  {"PgDn", KeyPgDn, KeyCtrlPgDn},
    {"Home", KeyHome, KeyCtrlHome},  {"End", KeyEnd, KeyCtrlEnd},
    {"Ins", KeyIns, KeyCtrlIns},     {"Del", KeyDel, KeyCtrlDel},
};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLeadSeparator(char c) { return c == ' ' || c == '\t' || c == '-'; }
bool IsWordEnd(char c) { return c == ' ' || c == '\t' || c == '-' || c == ';'; }

// The decimal value of the leading digits of `digits`, or -1 without a digit or when it
// does not fit a KeyCode.
int64_t LeadingDecimal(std::string_view digits) {
    // Cannot overflow 64 bits, since ParseKeyName passes at most 10 characters. Digits may be
    // followed by other text, so "65x" gives 65.
    int64_t value = 0;
    size_t i = 0;
    for (; i < digits.size() && IsDigit(digits[i]); ++i) value = value * 10 + (digits[i] - '0');
    if (i == 0 || value > INT32_MAX) return -1;
    return value;
}

Modifier ModifierOf(std::string_view word) {
    if (EqualsNoCase(word, "Alt")) return ModAlt;
    if (EqualsNoCase(word, "Ctrl")) return ModCtrl;
    if (EqualsNoCase(word, "Shift")) return ModShift;
    return ModNone;
}

KeyCode SingleCharacterKey(char c, Modifier mod) {
    c = Upper(c);
    if (c >= 'A' && c <= 'Z') {
        switch (mod) {
        case ModNone: return c;
        case ModAlt: return KeyAltLetter(c);
        case ModCtrl: return KeyCtrlLetter(c);
        case ModShift: return KeyNone;
        }
    }
    // Reached only after a modifier, because ParseKeyName reads a word that starts with a digit as
    // a key number. Alt-1 gives 258; Ctrl and Shift with a digit name no key.
    if (IsDigit(c)) return mod == ModAlt ? KeyAltDigit(c) : KeyNone;
    return static_cast<unsigned char>(c);
}

// "F1".."F13" with an optional modifier; KeyNone when the word is not of that form.
KeyCode FunctionKey(std::string_view word, Modifier mod) {
    if (word.size() < 2 || Upper(word[0]) != 'F') return KeyNone;
    std::string_view digits = word.substr(1);
    for (char c : digits) {
        if (!IsDigit(c)) return KeyNone;
    }
    int64_t n = LeadingDecimal(digits);
    if (n < 1 || n > 13) return KeyNone;
    // Rows are indexed by Modifier and must keep its order. The second column is already reduced
    // by 10 because n - 1 is added to both: plain F11 is 256 + 123 + 10 = 389.
    static constexpr int Bases[4][2] = {{59, 123}, {104, 129}, {94, 127}, {84, 125}}; // none, Alt, Ctrl, Shift
    const int base = n <= 10 ? Bases[mod][0] : Bases[mod][1];
    return KeyExtended + base + static_cast<int>(n) - 1;
}

KeyCode NamedKeyCode(std::string_view word, Modifier mod) {
    for (const NamedKey& k : NamedKeys) {
        if (!EqualsNoCase(word, k.name)) continue;
        if (mod == ModNone) return k.plain;
        // Tab and Bksp have forms that the general rule below, Ctrl only, cannot express:
        // Shift-Tab and Alt-Bksp.
        if (k.plain == KeyTab) {
            return mod == ModShift ? KeyShiftTab : mod == ModCtrl ? KeyCtrlTab : KeyNone;
        }
        if (k.plain == KeyBackspace) {
            return mod == ModCtrl ? KeyCtrlBackspace : mod == ModAlt ? KeyAltBackspace : KeyNone;
        }
        return mod == ModCtrl ? k.modified : KeyNone;
    }
    return KeyNone;
}

} // namespace

KeyCode ParseKeyName(const char* text, size_t length) {
    if (text == nullptr) return KeyNone;
    size_t n = 0;
    while (n < length && n < MaxKeyNameLength && text[n] != '\0') ++n;
    std::string_view t(text, n);

    size_t i = 0;
    while (i < t.size() && IsLeadSeparator(t[i])) ++i;
    size_t end = i;
    while (end < t.size() && !IsWordEnd(t[end])) ++end;
    if (end == i) return KeyNone;
    std::string_view word = t.substr(i, end - i);

    if (word[0] == '@') {
        int64_t v = LeadingDecimal(word.substr(1));
        // The upper bound keeps the sum within a KeyCode; "@59" gives 315, which is F1.
        return (v < 0 || v > INT32_MAX - KeyExtended) ? KeyNone : static_cast<KeyCode>(KeyExtended + v);
    }
    // A number is the code itself, not the digit key: "65" is the key A and "1" is Ctrl+A.
    if (IsDigit(word[0])) {
        int64_t v = LeadingDecimal(word);
        return v < 0 ? KeyNone : static_cast<KeyCode>(v);
    }

    Modifier mod = ModNone;
    const bool dashFollows = end < t.size() && t[end] == '-';
    // A lone character can be a modifier only if a dash follows, and since none is a modifier,
    // "A-B" names no key. A longer word that is no modifier is kept as the key name and what
    // follows it is ignored.
    if (word.size() > 1 || dashFollows) {
        mod = ModifierOf(word);
        if (mod != ModNone) {
            // "Ctrl-Left" moves on to "Left" here; a modifier with nothing after it names no key.
            i = end;
            while (i < t.size() && IsLeadSeparator(t[i])) ++i;
            end = i;
            while (end < t.size() && !IsWordEnd(t[end])) ++end;
            if (end == i) return KeyNone;
            word = t.substr(i, end - i);
        } else if (word.size() == 1) {
            return KeyNone;
        }
    }

    // Single characters go first, so "F" is the letter and only longer words are tried as function
    // keys.
    if (word.size() == 1) return SingleCharacterKey(word[0], mod);
    KeyCode f = FunctionKey(word, mod);
    if (f != KeyNone) return f;
    return NamedKeyCode(word, mod);
}

KeyCode KeystrokeAliasKey(std::string_view aliasName, bool* immediate) {
    if (immediate) *immediate = false;
    // At least two characters are needed, which also makes reading name[0] below valid.
    if (aliasName.size() < 2 || aliasName[0] != '@') return KeyNone;
    std::string_view name = aliasName.substr(1);
    const bool runNow = name[0] == '@';
    if (runNow) name = name.substr(1);
    if (name.empty()) return KeyNone;
    // A name that starts with a digit keeps its "@": "@59" means the extended code 59.
    if (IsDigit(name[0])) name = aliasName.substr(runNow ? 1 : 0);
    KeyCode key = ParseKeyName(name);
    // Set only once the name has proved to be a key, so `immediate` stays false whenever KeyNone
    // is returned.
    if (key != KeyNone && immediate) *immediate = runNow;
    return key;
}

bool KeyMaskAccepts(std::string_view mask, KeyCode key) {
    const KeyCode upperKey = (key >= 'a' && key <= 'z') ? key - 32 : key;
    // Starts at 1 to step over the opening quote; an empty mask therefore accepts nothing.
    for (size_t i = 1; i < mask.size() && mask[i] != '"'; ++i) {
        if (mask[i] == '[') {
            // The key name runs to its "]" (or to the end of the mask when that is missing).
            size_t j = i + 1;
            while (j < mask.size() && mask[j] != ']' && mask[j] != '"') ++j;
            // The name goes through the full parser, so "[Ctrl-Left]" matches 371 and "[@59]"
            // matches F1.
            if (ParseKeyName(mask.substr(i + 1, j - i - 1)) == key) return true;
            // Without a "]" the name was the last item, so there is nothing left to compare.
            if (j >= mask.size() || mask[j] == '"') return false;
            i = j;
            continue;
        }
        KeyCode c = static_cast<unsigned char>(Upper(mask[i]));
        if (c == upperKey) return true;
    }
    return false;
}
