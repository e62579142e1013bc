// ShellConfig: every setting of one shell (INI directives, SETDOS, the special characters),
// its string area and the keystroke substitution table. The record is published whole in
// the shell's ShellBlock, so its layout is fixed: explicit fixed-width fields, and the two
// process-local pointers are rewired by every shell after it copies a published record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr uint32_t ConfigRecordMark = 0x4D4D;
constexpr uint32_t StringAreaCapacity = 2048;
constexpr uint32_t KeyMapCapacity = 64;
constexpr uint32_t LogNameReserve = 260; // LogName and HistLogName keep this much room

// The keystroke substitution table: the keys first, then their key-function codes.
struct KeyMapTable {
    uint32_t keys[KeyMapCapacity];
    uint32_t codes[KeyMapCapacity];
};

// Bits of ShellConfig::sectionsSeen.
enum IniSectionBits : uint32_t {
    SectionPrimary = 0x80,
    SectionSecondary = 0x40,
};

struct ShellConfig {
    char* stringArea;            // process-local: this shell's 2048-byte string area
    uint32_t stringAreaSize;     // 2048
    uint32_t stringAreaUsed;     // bytes in use
    KeyMapTable* keyMap;         // process-local: this shell's key map
    uint32_t keyMapCapacity;     // 64
    uint32_t keyMapCount;        // 4 built-in entries at start
    uint32_t sectionsSeen;       // IniSectionBits
    // String directives: offsets into the string area, -1 when unset.
    int32_t KivStartPath;
    int32_t Printer;
    int32_t HistLogName;
    int32_t LogName;
    int32_t DescriptionName;
    int32_t NextINIFile;
    int32_t IniFileName;
    uint32_t AliasSize;
    uint32_t BeepLength;
    uint32_t BeepFreq;
    int32_t CursorOver;
    int32_t CursorIns;
    uint32_t DescriptionMax;
    int32_t ColorDir;            // string offset
    uint32_t DirHistory;
    uint32_t EnvSize;
    uint32_t EvalMax;
    uint32_t EvalMin;
    uint32_t HistMin;
    uint32_t History;
    uint32_t HistWinColors;
    uint32_t HistWinHeight;
    uint32_t HistWinLeft;
    uint32_t HistWinTop;
    uint32_t HistWinWidth;
    uint32_t ListColors;
    uint32_t ScreenColumns;
    uint32_t ScreenRows;
    uint32_t SelectColors;
    uint32_t StdColors;
    uint32_t InputColors;
    uint32_t Debug;
    uint32_t reserved1;
    uint32_t ShellNumber;        // 0 for the first shell
    uint8_t AmPm;                // choice indexes
    uint8_t BatchEcho;
    uint8_t Descriptions;
    uint8_t EditMode;
    uint8_t HistCopy;
    uint8_t reserved2;
    uint8_t INIQuery;
    uint8_t LocalAliases;
    uint8_t LocalDirHistory;
    uint8_t LocalHistory;
    uint8_t NoClobber;
    uint8_t PauseOnError;
    uint8_t UpperCase;
    char CommandSep;             // '&'
    char EscapeChar;             // '^'
    char ParameterChar;          // '$'
    char SwitchChar;             // '/'
    char BootDrive;              // drive letter of the system directory
    uint8_t LogOn;
    uint8_t HistLogOn;
    uint8_t reserved3;
    uint8_t ExpansionFlags;      // SETDOS /X bits
    uint8_t SingleStep;          // SETDOS /Y
    uint8_t reserved4;
    uint8_t WindowState;
    uint8_t reserved5[3];
    uint32_t WindowX;
    uint32_t WindowY;
    uint32_t WindowWidth;
    uint32_t WindowHeight;
    uint8_t ExecWait;
    uint8_t reserved6[3];
    uint32_t ListStatBarColors;
    uint32_t SelectStatBarColors;
    uint32_t recordMark;         // ConfigRecordMark in a published record
};
static_assert(offsetof(ShellConfig, recordMark) + 4 == sizeof(ShellConfig),
              "the record mark ends the published record");
static_assert(sizeof(ShellConfig) == 232, "published layout of ShellConfig");

extern ShellConfig Config;

/// The value of a string directive (an offset into the string area), or nullptr when unset.
const char* ConfigString(int32_t offset);
const char* ConfigString(const ShellConfig& config, int32_t offset);

/// Result of SetConfigString.
enum ConfigStringResult : int {
    ConfigStringDone = 0,
    ConfigStringOverflow = 1, // "String area overflow": nothing changed
};

/// Store `value` in the string setting `field` (a string-offset field of `config`). The old
/// value is removed (the values after it move down and every string field pointing behind
/// it is decreased), then the new one is appended; an empty value leaves the field -1.
/// LogName and HistLogName keep LogNameReserve bytes, so a later value of that size is
/// written in place.
int SetConfigString(ShellConfig& config, int32_t& field, std::string_view value);

/// Fill the record with the directive table's defaults and the built-in key map entries.
/// Points the record at this shell's own string area and key map.
void LoadDefaults(ShellConfig& config);

/// Point a copied record at this shell's own storage (after inheriting a published one).
void RewireConfigStorage(ShellConfig& config);

/// This shell's own storage behind the two process-local pointers.
char* ConfigStringStorage();
KeyMapTable* ConfigKeyMapStorage();
