#include "shell/config/config.h"

#include <cstring>

ShellConfig Config{};

namespace {
char StringStorage[StringAreaCapacity];
KeyMapTable KeyMapStorage;
} // namespace

char* ConfigStringStorage() { return StringStorage; }
KeyMapTable* ConfigKeyMapStorage() { return &KeyMapStorage; }

const char* ConfigString(int32_t offset) {
    if (offset < 0 || static_cast<uint32_t>(offset) >= Config.stringAreaUsed || Config.stringArea == nullptr) return nullptr;
    return Config.stringArea + offset;
}

void RewireConfigStorage(ShellConfig& config) {
    config.stringArea = StringStorage;
    config.stringAreaSize = StringAreaCapacity;
    config.keyMap = &KeyMapStorage;
    config.keyMapCapacity = KeyMapCapacity;
    if (config.stringAreaUsed > StringAreaCapacity) config.stringAreaUsed = StringAreaCapacity;
    if (config.keyMapCount > KeyMapCapacity) config.keyMapCount = KeyMapCapacity;
}

void LoadDefaults(ShellConfig& config) {
    std::memset(&config, 0, sizeof config);
    RewireConfigStorage(config);
    config.stringAreaUsed = 0;
    config.KivStartPath = config.Printer = config.HistLogName = config.LogName = -1;
    config.DescriptionName = config.NextINIFile = config.IniFileName = config.ColorDir = -1;
    config.CommandSep = '&';
    config.EscapeChar = '^';
    config.ParameterChar = '$';
    config.SwitchChar = '/';
    config.recordMark = ConfigRecordMark;
}
