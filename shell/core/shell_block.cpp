/*
 * Shares the configuration between shells through named file mappings, one for each shell number.
 * AttachShellBlock walks the existing blocks to the first free number, creates its own block there
 * and fills Config from the highest block it could map or, failing that, from the defaults.
 * SaveShellBlock later copies Config out for shells still to come. A copied record carries another
 * process's pointers, so RewireConfigStorage has to run before strings or key map are used.
 */
#include "shell/core/shell_block.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "shell/config/config.h"
#include "shell/config/ini.h"

namespace {

struct ShellBlocks {
    HANDLE own = nullptr;
    uint8_t* ownView = nullptr;
    // An open handle keeps a mapping alive after its shell has ended, so its number stays taken.
    std::vector<HANDLE> earlier; // kept open for the life of the process
};
ShellBlocks Blocks;

// Number 7 with the default prefix gives `KIV_SHELL.007`.
void BlockName(char (&name)[64], const char* prefix, uint32_t n) { std::snprintf(name, sizeof name, "%s%03u", prefix, n); }

// The key map is stored as entry pairs (key, code) so the published form is independent of
// the in-memory table's two-array layout.
void CopyKeyMapOut(uint8_t* dest, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        // Each entry takes eight bytes: the key of entry 3 is at byte 24, its code at byte 28.
        std::memcpy(dest + i * 8, &Config.keyMap->keys[i], 4);
        std::memcpy(dest + i * 8 + 4, &Config.keyMap->codes[i], 4);
    }
}

void CopyKeyMapIn(const uint8_t* src, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(&Config.keyMap->keys[i], src + i * 8, 4);
        std::memcpy(&Config.keyMap->codes[i], src + i * 8 + 4, 4);
    }
}

void Inherit(const uint8_t* view) {
    ShellConfig published;
    std::memcpy(&published, view, sizeof published);
    // The number is this shell's own and must survive the copy. The storage is wired up again
    // before the copies below write through it.
    const uint32_t number = Config.ShellNumber;
    Config = published;
    Config.ShellNumber = number;
    RewireConfigStorage(Config);
    std::memcpy(Config.stringArea, view + sizeof(ShellConfig), Config.stringAreaUsed);
    CopyKeyMapIn(view + sizeof(ShellConfig) + StringAreaCapacity, Config.keyMapCount);
}

} // namespace

bool AttachShellBlock(char bootDriveCandidate, const char* namePrefix) {
    const uint8_t* lastView = nullptr;
    uint32_t n = 0;
    char name[64];
    for (;; ++n) {
        BlockName(name, namePrefix, n);
        HANDLE h = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
        // The first name that cannot be opened ends the walk: with blocks 0 and 1 present, this
        // shell gets number 2.
        if (h == nullptr) break;
        Blocks.earlier.push_back(h);
        if (auto* v = static_cast<const uint8_t*>(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0))) {
            // The older view goes once a newer one is mapped, so a block that cannot be mapped
            // leaves the last good one in use.
            if (lastView) UnmapViewOfFile(lastView);
            lastView = v;
        }
    }
    if (Blocks.ownView) UnmapViewOfFile(Blocks.ownView);
    Blocks.own = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, ShellBlockSize, name);
    if (Blocks.own == nullptr) return false;
    Blocks.ownView = static_cast<uint8_t*>(MapViewOfFile(Blocks.own, FILE_MAP_WRITE, 0, 0, 0));
    if (Blocks.ownView == nullptr) return false;
    std::memset(Blocks.ownView, 0, ShellBlockSize);

    Config.ShellNumber = n;
    uint32_t mark = 0;
    if (lastView) std::memcpy(&mark, lastView + offsetof(ShellConfig, recordMark), 4);
    // The mark shows that a record was saved, as a new block holds nothing but zeros.
    if (n != 0 && lastView != nullptr && mark == ConfigRecordMark) {
        Inherit(lastView);
    } else {
        LoadDefaults(Config);
        Config.ShellNumber = n;
        Config.recordMark = ConfigRecordMark;
        Config.BootDrive = bootDriveCandidate;
    }
    if (lastView) UnmapViewOfFile(lastView);
    RewireConfigStorage(Config);

    if (n != 0) {
        // Copied out first: reading the file rewrites the string area the name lives in.
        char file[MAX_PATH] = "";
        // NextINIFile goes first. The inherited IniFileName is read again only if its secondary
        // section was seen.
        if (const char* next = ConfigString(Config.NextINIFile)) {
            std::snprintf(file, sizeof file, "%s", next);
        } else if (const char* ini = ConfigString(Config.IniFileName); ini && (Config.sectionsSeen & SectionSecondary)) {
            std::snprintf(file, sizeof file, "%s", ini);
        }
        if (file[0] != '\0') LoadIniFile(file);
    }
    return true;
}

void SaveShellBlock() {
    if (Blocks.ownView == nullptr) return;
    std::memcpy(Blocks.ownView, &Config, sizeof Config);
    // Clamped so that the strings cannot run into the key-map entries behind them.
    const uint32_t used = Config.stringAreaUsed <= StringAreaCapacity ? Config.stringAreaUsed : StringAreaCapacity;
    std::memcpy(Blocks.ownView + sizeof(ShellConfig), Config.stringArea, used);
    const uint32_t count = Config.keyMapCount <= KeyMapCapacity ? Config.keyMapCount : KeyMapCapacity;
    CopyKeyMapOut(Blocks.ownView + sizeof(ShellConfig) + StringAreaCapacity, count);
}
