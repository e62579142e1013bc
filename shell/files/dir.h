// DIR: the listing table (one pass of FindFile into growable storage that never moves),
// its sort by the "/O" letters, the directory colours of ColorDir / "colordir", the
// short-name and long-name layouts with columns, paging and wrapped descriptions, "/S"
// walks with running and per-tree totals, and the bare and full-path lists.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/files/ranges.h"

/// One entry of the listing table.
struct DirListEntry {
    uint8_t attributes = 0;
    uint16_t time = 0;             // packed DOS time; hours 1..12 in 12-hour mode
    uint16_t date = 0;             // packed DOS date; 0 with time 0: no time stamp
    uint64_t size = 0;             // 0 for directories
    char shortName[13] = {};       // short-name layout name, 8.3 name with /X, cut name with /Z
    char amPm = ' ';               // 'a' / 'p' in 12-hour mode
    uint16_t mark = 0;
    int16_t colour = -1;           // console attribute, -1 the default colour
    const char* description = "";  // in the listing's pool
    const char* longName = "";     // in the listing's pool (long-name layout)
};

/// Text storage for a listing: blocks that never move, so pointers stay valid.
class NamePool {
public:
    const char* Store(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t used_ = 0;
    size_t capacity_ = 0;
};

struct DirListing {
    std::vector<DirListEntry> entries;
    NamePool pool;
};

// Layout flags of DirOptions.
enum DirLayoutFlags : uint32_t {
    DirUpper = 1u << 0,       // /E
    DirLower = 1u << 1,       // /L
    DirRecurse = 1u << 2,     // /S
    DirJustify = 1u << 3,     // /J
    DirTotalsOnly = 1u << 4,  // /U
    DirVertical = 1u << 5,    // /V
    DirNoHeader = 1u << 6,    // /K
    DirNoFooter = 1u << 7,    // /M
    DirBare = 1u << 8,        // /B
    DirLongNames = 1u << 9,   // /N
    DirShortNames = 1u << 10, // /Z
    DirFullPath = 1u << 11,   // /F
    DirNoColour = 1u << 12,   // /D
    DirHideDots = 1u << 13,   // /H
    DirAltNames = 1u << 14,   // /X
    DirAttrs = 1u << 15,      // /T alone
    DirCutDesc = 1u << 16,    // /R
};

/// The state of one DIR command.
struct DirOptions {
    bool colourAllowed = false;
    char sortLetters[15] = {};
    char descFilter[128] = {};
    uint8_t timeStamp = 0;     // 0 last write, 1 last access, 2 creation
    int columns = 1;
    uint32_t kinds = 0x10;     // allowed kinds for FindFile
    bool attrSelect = false;   // "/A" given
    uint32_t flags = 0;
    bool paging = false;
    int screenWidth = 80;
    int longest = 0;
    int defaultColour = -1;
    bool hour24 = true;
    bool haveRanges = false;
    FileRanges ranges;
};
extern DirOptions DirOpts;

/// Set DirOpts to its defaults (reads the console's width and whether output is the console).
void ResetDirOptions();

/// Skip an optional ":" and read up to 14 sort letters of "-acdeginsurtz" (lower-cased)
/// into `letters` (15 bytes). Returns the position after them.
const char* ParseSortOrder(const char* text, char* letters);

/// Read the entries of `spec` that FindFile returns for `kinds` (its search flags) into
/// `listing`, shaped by DirOpts: "." and ".." skipped with /B or /H, names cased by /E and
/// /L, long names in the pool when `longLayout` (else the found name in the short-name
/// field), time stamps, descriptions when `loadDescriptions` (and the description filter),
/// then sorted unless the sort letters begin with "u". `spec` is a full path and may end
/// in an include list; the description filter drops entries that do not match; every mark
/// is 0. Nothing found reports error 2 with the name asked for unless DirOpts has /S.
/// Returns 0.
int ReadDirListing(uint32_t kinds, const char* spec, DirListing& listing, bool loadDescriptions, bool longLayout,
                   const FileRanges* ranges);

/// Read every subdirectory of the directory part of `spec` (its long names; "." and ".."
/// left out; hidden and system ones only when `kinds` allows them; no attribute selection,
/// ranges or descriptions), sorted like a listing. For "/S" walks.
void ReadDirSubdirectories(const char* spec, uint32_t kinds, DirListing& subdirs);

/// Compare names without regard to case; unless `plain`, digit runs at the same position
/// compare by value. The difference of the first differing upper-cased characters.
int CompareNames(const char* a, const char* b, bool plain);

/// Compare two entries by the sort letters (long: the long-name layout's names and
/// extensions). Negative when `a` comes first.
int CompareDirEntries(const DirListEntry& a, const DirListEntry& b, const char* letters, bool longLayout);

/// Sort the table by DirOpts.sortLetters.
void SortDirListing(std::span<DirListEntry> table, const char* letters, bool longLayout);

/// A packed DOS date and time of calendar fields; in 12-hour mode `amPm` gets 'a' or 'p'
/// and the hours become 1..12, otherwise it gets a blank.
void PackDirTime(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second,
                 bool hour24, uint16_t& date, uint16_t& time, char& amPm);

/// The four-column size: divided by 1024 rounding up (K, M, G) until at most 999.
void SizeInUnits(uint64_t size, uint32_t& value, char& unit);

/// Where a line reaching the screen width is cut to wrap its description: the position of
/// the last blank or tab in 51..width-1 (that character is dropped), else width-1 (nothing
/// dropped). `drop` tells which.
size_t DescriptionWrapPoint(std::string_view line, int width, bool& drop);

/// The entry shown in row r, column c of a "/V" page of `count` entries in `columns`.
/// Returns -1 when the slot is empty.
long VerticalSlot(long count, int columns, long row, int column);

/// The digits of `value`, grouped by the thousands separator when `grouped`.
std::string DirNumber(uint64_t value, bool grouped);

/// "%14Lu bytes in %Lu %s and %Lu %s" of the totals.
std::string DirFooterLine(uint64_t bytes, uint64_t files, uint64_t dirs);

/// A short name justified for "/J": the base padded to 9 with the dot a blank, then the
/// extension ("." and ".." unchanged).
std::string JustifyShortName(std::string_view name);

/// The attribute letters R H S A D, "_" for each that is off.
std::string AttributeLetters(uint8_t attributes);

/// One pattern of the colour list and its console attribute.
struct DirColourRule {
    std::string pattern;
    int colour;
};
/// Read the colour list ("pattern ...:colour;...") against the default colour.
std::vector<DirColourRule> ParseDirColours(const char* list, int defaultColour);
/// The colour of the first rule that matches the entry, or -1.
int DirEntryColour(const std::vector<DirColourRule>& rules, const DirListEntry& entry, bool longLayout);

/// What the colour assignment keeps between the listings of one command.
struct DirColourState {
    bool firstCall = true; // a blank is written once so the attribute at the cursor is real
    bool rulesRead = false;
    std::vector<DirColourRule> rules;
};
/// Give each entry the colour of the colour list ("colordir", else ColorDir), against the
/// attribute at the cursor (kept in DirOpts.defaultColour). Nothing without colour output
/// or with "/D".
void ApplyDirColours(std::span<DirListEntry> table, DirColourState& state, bool longLayout);

int CmdDir(int argc, char** argv);
