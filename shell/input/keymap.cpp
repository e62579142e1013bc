/*
 * Keeps the keystroke substitution table in the configuration passed in and looks keys up in it.
 * Entries stand in the order they were added, one key may have several for different contexts, and
 * a lookup takes the first that fits. Adding and searching both take their bounds from Count.
 */
#include "shell/input/keymap.h"

#include "shell/vars/varlist.h"

namespace {

struct BuiltinMapping {
    KeyCode key;
    uint32_t code;
};

// Each code combines a context with the key that normally does the job: 0x543 is the command line
// bit 0x400 plus 0x143, which is 323 or F9.
constexpr BuiltinMapping Builtins[] = {
    {KeyCtrlBackspace, 0x212}, // delete word right
    {KeyTab, 0x543},           // next file
    {KeyShiftTab, 0x542},      // previous file
    {KeyCtrlTab, 0x541},       // file popup
};

uint32_t Count(const ShellConfig& config) {
    // Clamps the stored count to both capacities, so that no loop runs past the arrays.
    uint32_t limit = config.keyMapCapacity < KeyMapCapacity ? config.keyMapCapacity : KeyMapCapacity;
    return config.keyMapCount < limit ? config.keyMapCount : limit;
}

} // namespace

int AddKeyMapping(ShellConfig& config, KeyCode key, uint32_t code) {
    if (config.keyMap == nullptr) return KeyMapFull;
    KeyMapTable& map = *config.keyMap;
    const uint32_t n = Count(config);
    const uint32_t k = static_cast<uint32_t>(key);
    for (uint32_t i = 0; i < n; ++i) {
        // Tab mapped for the command line and again for popups gives two entries; mapping it again
        // for the command line replaces the first.
        if (map.keys[i] == k && (map.codes[i] & KeyContextMask) == (code & KeyContextMask)) {
            map.codes[i] = code;
            return KeyMapDone;
        }
    }
    if (n >= KeyMapCapacity || n >= config.keyMapCapacity) return KeyMapFull;
    map.keys[n] = k;
    map.codes[n] = code;
    config.keyMapCount = n + 1;
    return KeyMapDone;
}

void ClearKeyMap(ShellConfig& config) { config.keyMapCount = 0; }

void LoadBuiltinKeyMap(ShellConfig& config) {
    config.keyMapCount = 0;
    for (const BuiltinMapping& b : Builtins) AddKeyMapping(config, b.key, b.code);
}

KeyCode TranslateKey(const ShellConfig& config, KeyCode key, int contexts) {
    if (config.keyMap == nullptr) return key;
    if (key >= 'a' && key <= 255) key = static_cast<unsigned char>(UpperChar(static_cast<char>(key)));
    // Contexts 6 becomes 0x600, input plus command line; sharing one of these bits is enough for a
    // match.
    const uint32_t wanted = (static_cast<uint32_t>(contexts) << 8) & KeyContextMask;
    const KeyMapTable& map = *config.keyMap;
    const uint32_t n = Count(config);
    for (uint32_t i = 0; i < n; ++i) {
        if (map.keys[i] != static_cast<uint32_t>(key) || (map.codes[i] & wanted) == 0) continue;
        if (map.codes[i] & KeyNormalCharacter) return key | KeyNormalCharacter;
        return static_cast<KeyCode>(map.codes[i] & KeyFunctionKeyMask);
    }
    return key;
}

KeyCode TranslateKey(KeyCode key, int contexts) { return TranslateKey(Config, key, contexts); }
