/*
 * Keeps one shell's settings record together with the string area and key map behind its two
 * pointers. String settings are offsets into that area, which stays packed: SetConfigString
 * removes the old value, closes the gap, corrects the other offsets and appends the new text.
 * LoadDefaults clears the record, wires the storage and then fills the fields from the directive
 * table.
 */
#include "shell/config/config.h"

#include <array>
#include <cstring>

#include "shell/config/directives.h"
#include "shell/input/keymap.h"

ShellConfig Config{};

namespace {
char StringStorage[StringAreaCapacity];
KeyMapTable KeyMapStorage;

// The string-offset fields of the record, in layout order.
std::array<int32_t*, 8> StringFields(ShellConfig& c) {
    // A string-offset field missing here would keep a stale offset after a removal moves the text.
    return {&c.KivStartPath, &c.Printer, &c.HistLogName, &c.LogName,
            &c.DescriptionName, &c.NextINIFile, &c.IniFileName, &c.ColorDir};
}

bool IsReservedField(const ShellConfig& config, const int32_t& field) {
    // Compared by address, so the field passed in must be the member of this record itself, not a
    // copy.
    return &field == &config.LogName || &field == &config.HistLogName;
}

// Bytes the value at `offset` occupies: its text and NUL, at least the reserve for the
// two log names. 0 when the offset does not lie inside the used area.
uint32_t SlotSize(const ShellConfig& config, int32_t offset, bool reserved) {
    if (offset < 0 || config.stringArea == nullptr || static_cast<uint32_t>(offset) >= config.stringAreaUsed) return 0;
    const uint32_t start = static_cast<uint32_t>(offset);
    const uint32_t room = config.stringAreaUsed - start;
    const char* p = config.stringArea + start;
    uint32_t len = static_cast<uint32_t>(strnlen(p, room));
    uint32_t size = len < room ? len + 1 : room;
    // Cut to the room left, so a removal never counts bytes beyond the used area.
    if (reserved && size < LogNameReserve) size = LogNameReserve < room ? LogNameReserve : room;
    return size;
}

} // namespace

char* ConfigStringStorage() { return StringStorage; }
KeyMapTable* ConfigKeyMapStorage() { return &KeyMapStorage; }

const char* ConfigString(const ShellConfig& config, int32_t offset) {
    if (offset < 0 || config.stringArea == nullptr || static_cast<uint32_t>(offset) >= config.stringAreaUsed) return nullptr;
    return config.stringArea + offset;
}

const char* ConfigString(int32_t offset) { return ConfigString(Config, offset); }

int SetConfigString(ShellConfig& config, int32_t& field, std::string_view value) {
    if (config.stringArea == nullptr) return ConfigStringOverflow;
    const uint32_t capacity = config.stringAreaSize < StringAreaCapacity ? config.stringAreaSize : StringAreaCapacity;
    const bool reserved = IsReservedField(config, field);
    const uint32_t oldSize = SlotSize(config, field, reserved);
    const uint32_t len = static_cast<uint32_t>(value.size() < capacity ? value.size() : capacity);
    uint32_t newSize = value.empty() ? 0 : len + 1;
    if (reserved && newSize != 0 && newSize < LogNameReserve) newSize = LogNameReserve;
    // Tested before anything moves, so a refusal leaves record and text alone. With 100 bytes
    // used, a 10-byte old value and a 30-byte new one, 120 is compared with the capacity.
    if (value.size() >= capacity || config.stringAreaUsed - oldSize + newSize > capacity) return ConfigStringOverflow;

    // A log name written over its own reserved room stays where it is.
    if (reserved && oldSize == LogNameReserve && newSize == LogNameReserve) {
        char* slot = config.stringArea + field;
        std::memset(slot, 0, LogNameReserve);
        std::memcpy(slot, value.data(), len);
        return ConfigStringDone;
    }

    if (oldSize != 0) {
        const uint32_t start = static_cast<uint32_t>(field);
        std::memmove(config.stringArea + start, config.stringArea + start + oldSize,
                     config.stringAreaUsed - start - oldSize);
        config.stringAreaUsed -= oldSize;
        for (int32_t* f : StringFields(config)) {
            // Removing 20 bytes at offset 10 turns offset 30 into 10. Unset fields hold -1 and
            // never pass the test, nor does the field itself.
            if (*f > field) *f -= static_cast<int32_t>(oldSize);
        }
    }
    field = -1;
    if (newSize == 0) return ConfigStringDone;

    char* dest = config.stringArea + config.stringAreaUsed;
    std::memset(dest, 0, newSize);
    std::memcpy(dest, value.data(), len);
    field = static_cast<int32_t>(config.stringAreaUsed);
    config.stringAreaUsed += newSize;
    return ConfigStringDone;
}

void RewireConfigStorage(ShellConfig& config) {
    config.stringArea = StringStorage;
    config.stringAreaSize = StringAreaCapacity;
    config.keyMap = &KeyMapStorage;
    config.keyMapCapacity = KeyMapCapacity;
    // A copied count may not exceed this shell's own storage. The text and the keys themselves are
    // not copied here.
    if (config.stringAreaUsed > StringAreaCapacity) config.stringAreaUsed = StringAreaCapacity;
    if (config.keyMapCount > KeyMapCapacity) config.keyMapCount = KeyMapCapacity;
}

void LoadDefaults(ShellConfig& config) {
    std::memset(&config, 0, sizeof config);
    // Must follow the memset, which clears both pointers.
    RewireConfigStorage(config);
    config.stringAreaUsed = 0;
    for (const Directive& d : DirectiveTable()) {
        // These have no field of their own; a key's default value is its function code.
        if (d.type == DirKey || d.type == DirClearKeyMap) continue;
        SetDirectiveField(config, d, d.defaultValue);
    }
    LoadBuiltinKeyMap(config);
    config.recordMark = ConfigRecordMark;
}
