// FFIND: files found by name across directories and drives, selected, sorted and cased by
// the DIR engine's reader, and files holding a text or a sequence of bytes, searched with
// LIST's view buffer and search engine; the found names, the matching lines or offsets,
// and the count lines.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/core/shell_state.h"

// Flags of the search record.
enum FfindFlags : uint32_t {
    FfindLineNumbers = 1u << 0, // /L: "[n] " before each line
    FfindSubdirs = 1u << 1,     // /S (also set by /D)
    FfindDrives = 1u << 2,      // /D: every drive of the list, from its root
    FfindText = 1u << 3,        // a text (/T) or byte string (/X"..") is searched for
    FfindAllMatches = 1u << 4,  // /V: every match, not only a file's first
    FfindHex = 1u << 5,         // /X: matches shown as offsets
    FfindHexBytes = 1u << 6,    // /X followed by text: the text is hexadecimal byte values
    FfindCase = 1u << 7,        // /C: the text search is case-sensitive
};

constexpr size_t FfindDriveListMax = 31;
constexpr size_t FfindTextMax = 127;
constexpr size_t FfindLineSize = 512;

/// The search record of one FFIND command.
struct FfindSearch {
    uint32_t flags = 0;
    uint32_t kinds = 0;          // FindFile kinds: normal files; with /A hidden, system, dirs
    bool attrSelect = false;     // /A given: apply its attribute selection
    uint32_t filesFound = 0;
    uint32_t linesFound = 0;
    char drives[FfindDriveListMax + 1] = {};
    char text[FfindTextMax + 1] = {};
    bool longLayout = false;     // the drive being searched keeps long names
    char spec[MaxPath] = {};     // the current file pattern
    char pattern[MaxPath] = {};  // its file-name part
    char line[FfindLineSize] = {};
};

/// The drive letters a /D list stands for, upper case, in the order given: "c-e" gives
/// "CDE" and "ac-d" "ACD"; a range may run downwards ("e-c" gives "EDC"). Characters other
/// than letters and "-" are left out; a "-" without a letter on each side adds nothing.
std::string ExpandDriveList(std::string_view list);

int CmdFfind(int argc, char** argv);
