// The file-selection engine's process-wide state: the attribute selection set by "/A:"
// and the entry points of collaborators whose modules are still being built (the
// device-name test, the directory history and the description files).
#pragma once
#include <cstdint>

// Attribute bits as the platform numbers them.
enum FileAttributeBits : uint32_t {
    AttrReadOnly = 0x01,
    AttrHidden = 0x02,
    AttrSystem = 0x04,
    AttrDirectory = 0x10,
    AttrArchive = 0x20,
};

struct FileSelectionState {
    uint32_t requiredAttributes; // every bit must be set in a selected file
    uint32_t excludedAttributes; // no bit may be set in a selected file
    uint8_t fixedVolumeKinds[26]; // per fixed drive A..Z: its volume kind + 1, 0 until asked
};
extern FileSelectionState Selection;

// Collaborators reached through pointers until their modules are wired in; each has a
// working fallback here so file selection is complete on its own.
struct FileSelectionHooks {
    void (*addDirHistory)(const char* dir) = nullptr;     // record a directory being left
    void (*purgeDescriptions)(const char* dir) = nullptr; // drop vanished entries' descriptions
};
extern FileSelectionHooks SelectionHooks;
