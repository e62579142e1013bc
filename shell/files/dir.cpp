/*
 * Lists directories for a shell command: it parses switches, reads entries, then sorts, colours,
 * prints and totals them. DirCommand resets the global DirOpts, splits the text into words and
 * calls ListArgument for a file argument; ListArgument gathers drive facts and hands a full path
 * to ListDirectory. That function fills a DirListing through ReadDirListing, colours and prints
 * it, adds its totals to the shared DirRun, and under DirRecurse calls itself for subdirectories.
 * Switches reach the readers and printers through DirOpts, so it must be set before a listing
 * starts. Names live in the listing's pool, so entries must not outlive their DirListing.
 */
#include "shell/files/dir.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <unordered_map>

#include "shell/config/config.h"
#include "shell/console/colours.h"
#include "shell/console/screen.h"
#include "shell/core/breaks.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/files/attrib.h"
#include "shell/files/dates.h"
#include "shell/files/descriptions.h"
#include "shell/files/find.h"
#include "shell/files/paging.h"
#include "shell/files/paths.h"
#include "shell/files/selection.h"
#include "shell/files/switches.h"
#include "shell/files/wildcard.h"
#include "shell/system/datetime.h"
#include "shell/system/info.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

// Options of the current command, rebuilt by ResetDirOptions. It is also working state:
// ReadDirListing raises longest, ApplyDirColours stores defaultColour, and ReadDirSubdirectories
// changes flags and descFilter for the length of one read.
DirOptions DirOpts;

namespace {

constexpr const char* DirUsage = "[/A:-rhsda /O:-deginrsu /T:acw /124BDEFHIJKLMNPRSTUVXWZ] ?...";
// Capacity of one output line including its terminator; AppendText cuts whatever does not fit.
constexpr size_t LineSize = 591;
constexpr size_t PoolBlock = 0x8000;
// Replaces the last visible character of a name or description that was cut to fit its field.
constexpr char CutMark = 0x10;

using PathBuffer = std::array<char, MaxPath>;

struct Totals {
    uint64_t bytes = 0;
    uint64_t allocated = 0;
    uint64_t files = 0;
    uint64_t dirs = 0;
};

// What one argument's listing knows about its drive.
struct DriveInfo {
    uint64_t clusterSize = 0; // 0 when unknown
    uint16_t volumeKind = 0;
};

// State carried across all arguments of one command. The totals keep adding up, so a subtree's
// share is found by subtracting an earlier copy, while drive and longLayout are set again for each
// argument. The colour rules are parsed once and then reused.
struct DirRun {
    Totals total;
    DriveInfo drive;
    bool longLayout = false;
    DirColourState colours;
};

bool LongLayout(const DirRun& run) { return run.longLayout; }
// True when lines use the short-name format: either the listing has no long names, or
// DirShortNames asks for long names cut into the short field. Sorting, colouring and description
// lookup go by longLayout instead, so in the second case they still see the full name.
bool ShortPrint(const DirRun& run) { return !run.longLayout || (DirOpts.flags & DirShortNames); }

// Pass the layout the listing was read with, because ReadDirListing fills shortName in the long
// layout only when DirShortNames or DirAltNames is set, and sets longName in no other layout.
const char* EntryName(const DirListEntry& e, bool longLayout) { return longLayout ? e.longName : e.shortName; }

// At most 12 characters of `name` into a 13-byte short-name field.
void CopyShortName(char* field, const char* name) {
    const size_t n = strnlen(name, 12);
    std::memcpy(field, name, n);
    field[n] = '\0';
}

bool IsDots(const char* n) { return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')); }

// The extension used by the "e" sort key: after leading dots, the text after the first dot
// (short names) or the last dot (long names).
const char* SortExtension(const char* name, bool longLayout) {
    while (*name == '.') ++name;
    // For "archive.tar.gz" the long layout sorts by "gz" and the short one by "tar.gz". A name
    // without a dot gives an empty extension, which sorts ahead of the others.
    const char* dot = longLayout ? std::strrchr(name, '.') : std::strchr(name, '.');
    return dot ? dot + 1 : "";
}

// Undoes the 12-hour form made by PackDirTime, so sorting does not depend on how times are shown:
// 12 with 'a' becomes 0, 1 with 'p' becomes 13, and 12 with 'p' stays 12. A blank amPm means the
// hour is already in 24-hour form.
unsigned Hours24(const DirListEntry& e) {
    unsigned h = e.time >> 11;
    if (e.amPm == 'a' && h == 12) return 0;
    if (e.amPm == 'p' && h != 12) return h + 12;
    return h;
}

// Puts the date above the time so that one integer comparison orders both. An entry stored as
// 1:45:30 'p' has its hour replaced by 13 before the minutes and half-seconds in the low 11 bits
// are added back.
uint32_t StampValue(const DirListEntry& e) {
    return (static_cast<uint32_t>(e.date) << 16) | (Hours24(e) << 11) | (e.time & 0x7FF);
}

// Reduces a 64-bit difference to -1, 0 or 1; narrowing the difference itself to int could lose its
// sign or turn it into zero.
int Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

void CaseName(char* name) {
    if (DirOpts.flags & DirUpper) CharUpperA(name);
    else if (DirOpts.flags & DirLower) CharLowerA(name);
}

// Text that does not fit is cut silently. The invariant is len <= LineSize - 1: if len went past
// that, the unsigned subtraction would wrap and the copy would run beyond the line.
void AppendText(char* line, size_t& len, std::string_view text) {
    const size_t n = std::min(text.size(), LineSize - 1 - len);
    std::memcpy(line + len, text.data(), n);
    len += n;
    line[len] = '\0';
}

template <class... A>
void AppendFormat(char* line, size_t& len, const char* fmt, const A&... a) {
    // The returned count is added to len unchecked, so it must never exceed the space handed over,
    // or the bound in AppendText fails.
    len += static_cast<size_t>(FormatToBuffer(std::span<char>(line + len, LineSize - len), fmt, a...));
}

} // namespace

// ---- Pure pieces ---------------------------------------------------------------------------

const char* NamePool::Store(std::string_view text) {
    const size_t need = text.size() + 1;
    // A text that does not fit starts a new block and the unused tail of the old one is given up.
    // A text longer than PoolBlock gets a block of exactly its own size.
    if (used_ + need > capacity_) {
        const size_t size = std::max(PoolBlock, need);
        blocks_.push_back(std::make_unique<char[]>(size));
        capacity_ = size;
        used_ = 0;
    }
    char* p = blocks_.back().get() + used_;
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    used_ += need;
    return p;
}

// Copies sort letters in lower case until a character outside the set, the end, or 14 letters, and
// returns where it stopped. The caller's buffer therefore needs 15 bytes. For ":-dP" it stores
// "-d" and returns at "P", which ReadSwitchWord then takes as the next switch.
const char* ParseSortOrder(const char* text, char* letters) {
    if (*text == ':') ++text;
    static constexpr std::string_view Allowed = "-acdeginsurtz";
    int n = 0;
    while (*text != '\0' && n < 14) {
        const char c = static_cast<char>(LowerChar(static_cast<unsigned char>(*text)));
        if (Allowed.find(c) == std::string_view::npos) break;
        letters[n++] = c;
        ++text;
    }
    letters[n] = '\0';
    return text;
}

// Compares without regard to case and, unless plain is set, compares digit runs by value: "file9"
// comes before "file10" because 9 < 10, where a character comparison would put '1' first. Runs of
// equal value are skipped whole, so "a01" and "a1" compare as equal. Runs too large for strtoll
// saturate and tie with each other.
int CompareNames(const char* a, const char* b, bool plain) {
    for (;;) {
        const unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (!plain && ca >= '0' && ca <= '9' && cb >= '0' && cb <= '9') {
            char* ea;
            char* eb;
            const long long va = std::strtoll(a, &ea, 10), vb = std::strtoll(b, &eb, 10);
            if (va != vb) return va < vb ? -1 : 1;
            a = ea;
            b = eb;
            continue;
        }
        const int d = static_cast<int>(UpperChar(ca)) - static_cast<int>(UpperChar(cb));
        // When only one name has ended, its zero byte gives a non-zero difference, so the shorter
        // name sorts first and neither pointer passes its terminator.
        if (d != 0 || ca == '\0') return d;
        ++a;
        ++b;
    }
}

// Tries the letters from left to right until one tells the entries apart. A '-' negates just the
// key after it, while 'a' yields no order itself but switches the name comparisons of later keys
// to plain ones. With "-sn", larger files come first and equal sizes are ordered by name.
int CompareDirEntries(const DirListEntry& a, const DirListEntry& b, const char* letters, bool longLayout) {
    bool plain = false, reverse = false;
    int result = 0;
    for (const char* p = letters; *p != '\0' && result == 0; ++p) {
        bool negate = false;
        if (*p == '-') {
            negate = true;
            if (*++p == '\0') break;
        }
        int r = 0;
        switch (*p) {
        case 'a': plain = true; break;
        case 'd':
        // The stamps are widened before subtracting, since an unsigned 32-bit difference would
        // wrap instead of going negative.
        case 't': r = Sign(static_cast<int64_t>(StampValue(a)) - static_cast<int64_t>(StampValue(b))); break;
        case 'e':
            r = CompareNames(SortExtension(EntryName(a, longLayout), longLayout),
                             SortExtension(EntryName(b, longLayout), longLayout), plain);
            break;
        case 's':
        case 'z': r = a.size < b.size ? -1 : (a.size > b.size ? 1 : 0); break;
        case 'i': r = CompareNames(a.description, b.description, plain); break;
        case 'n': r = CompareNames(EntryName(a, longLayout), EntryName(b, longLayout), plain); break;
        // The operands are swapped so that a directory compares as smaller and is listed ahead of
        // files.
        case 'g': r = ((b.attributes & AttrDirectory) != 0) - ((a.attributes & AttrDirectory) != 0); break;
        case 'r': reverse = true; break;
        default: break; // "u" and "c" order nothing here
        }
        result = negate ? -r : r;
    }
    // The loop stops at the first key that decides, so with "nr" and two different names it never
    // reaches the 'r'. Searching the whole string makes the reversal hold for every pair;
    // otherwise the sort would get an inconsistent order.
    if (std::strchr(letters, 'r')) reverse = true;
    // A tie, or an empty letter list, falls back to directories first and then names. The reversal
    // below applies to this fallback as well, so a bare "r" puts directories last.
    if (result == 0) {
        result = ((b.attributes & AttrDirectory) != 0) - ((a.attributes & AttrDirectory) != 0);
        if (result == 0) result = CompareNames(EntryName(a, longLayout), EntryName(b, longLayout), plain);
    }
    return reverse ? -result : result;
}

void SortDirListing(std::span<DirListEntry> table, const char* letters, bool longLayout) {
    // A merge sort: large directories must not cost quadratic time.
    std::stable_sort(table.begin(), table.end(), [&](const DirListEntry& a, const DirListEntry& b) {
        return CompareDirEntries(a, b, letters, longLayout) < 0;
    });
}

// Packs a time into DOS-style fields: year from 1980, month and day in one word; hour, minute and
// half-seconds in the other. Without hour24 the stored hour is already the 12-hour one: 13:45:30
// gives hour 1, minute 45, 15 half-seconds and 'p', and midnight gives 12 with 'a'. The line
// builders print the hour as stored, and Hours24 converts it back for sorting.
void PackDirTime(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second,
                 bool hour24, uint16_t& date, uint16_t& time, char& amPm) {
    amPm = ' ';
    if (!hour24) {
        amPm = hour >= 12 ? 'p' : 'a';
        if (hour > 12) hour -= 12;
        if (hour == 0) hour = 12;
    }
    date = static_cast<uint16_t>((((year - 1980) % 100) << 9) | (month << 5) | day);
    time = static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

// Rounds up at each step, so a non-empty file never shows as 0. For 1500000 the first division
// gives 1465, still above 999, and the second gives 2, shown as 2M. The loop ends at T, where the
// value may exceed three digits.
void SizeInUnits(uint64_t size, uint32_t& value, char& unit) {
    static constexpr char Units[] = " KMGT";
    int u = 0;
    while (size > 999 && u < 4) {
        size = (size + 1023) / 1024;
        ++u;
    }
    value = static_cast<uint32_t>(size);
    unit = Units[u];
}

// Finds where to cut a line that is too wide. It searches back from column width - 1 for a blank
// but not below column 51, leaving at least twelve characters of a description that starts at
// column 39. A blank found there is to be dropped by the caller; without one the cut falls at
// width - 1 and no character is lost.
size_t DescriptionWrapPoint(std::string_view line, int width, bool& drop) {
    const size_t last = static_cast<size_t>(width > 1 ? width - 1 : 1);
    for (size_t i = std::min(last, line.size() - (line.empty() ? 0 : 1)); i >= 51 && i < line.size(); --i) {
        if (line[i] == ' ' || line[i] == '\t') {
            drop = true;
            return i;
        }
    }
    drop = false;
    return last;
}

// Maps a cell of a column-major table to an entry index, or -1 for an empty cell. The first count
// % columns columns hold one entry more than the rest. With 7 entries in 3 columns there are 3
// rows, and the columns hold 0-2, 3-4 and 5-6.
long VerticalSlot(long count, int columns, long row, int column) {
    if (columns < 1) columns = 1;
    const long rows = (count + columns - 1) / columns;
    const long m = count % columns;
    if (m != 0 && column >= m && row == rows - 1) return -1; // short columns end a row early
    long index = row + rows * column;
    // Each short column to the left holds one entry less than rows, so the index moves back by
    // their number. In the 7-entry case column 2 starts at 3 * 2 - (2 - 1) = 5.
    if (m != 0 && column > m) index -= column - m;
    return index < count ? index : -1;
}

std::string DirNumber(uint64_t value, bool grouped) {
    std::string digits = std::to_string(value);
    const char sep = ThousandsSeparator();
    if (!grouped || sep == '\0') return digits;
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A separator goes in wherever the number of digits still to come is a multiple of three:
        // 1234567 has 6 left at i = 1 and 3 left at i = 4, giving three groups. The test on i
        // prevents a leading separator for 123456.
        if (i > 0 && (n - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return out;
}

std::string DirFooterLine(uint64_t bytes, uint64_t files, uint64_t dirs) {
    std::array<char, 128> buf{};
    FormatToBuffer(buf, "%14s bytes in %s %s and %s %s", DirNumber(bytes, true), DirNumber(files, true),
                   files == 1 ? "file" : "files", DirNumber(dirs, true), dirs == 1 ? "dir" : "dirs");
    return buf.data();
}

// Replaces the dot with blanks so extensions line up: "readme.txt" becomes "readme", padding to 8,
// one space, then "txt". The dot entries and names without a dot come back unchanged.
std::string JustifyShortName(std::string_view name) {
    if (name == "." || name == "..") return std::string(name);
    const size_t dot = name.find('.');
    std::string out(name.substr(0, std::min(dot, name.size())));
    if (dot == std::string_view::npos) return out;
    out.resize(std::max<size_t>(out.size(), 8), ' ');
    out += ' ';
    out += name.substr(dot + 1);
    return out;
}

std::string AttributeLetters(uint8_t attributes) {
    std::array<char, 6> text{};
    AttributeText(attributes, text);
    return text.data();
}

// Turns a list such as "exe com:green;dirs:blue" into one rule per pattern, in list order, where
// patterns sharing a colon get the same colour. A group without a colon gets colour -1, which
// still matches but leaves the entry uncoloured. A null list gives no rules.
std::vector<DirColourRule> ParseDirColours(const char* list, int defaultColour) {
    std::vector<DirColourRule> rules;
    if (list == nullptr) return rules;
    const int defaultBackground = defaultColour >= 0 ? (defaultColour >> 4) & 0x0F : 0;
    const char* p = list;
    while (*p != '\0') {
        std::vector<std::string> patterns;
        // Patterns up to the ":" that gives their colour.
        for (;;) {
            while (*p == ' ' || *p == '\t') ++p;
            const char* start = p;
            while (*p != '\0' && *p != ' ' && *p != '\t' && *p != ':' && *p != ';') ++p;
            // Empty patterns, as between two semicolons, are skipped, and longer ones are cut to
            // 29 characters.
            if (p > start) patterns.emplace_back(start, std::min<size_t>(static_cast<size_t>(p - start), 29));
            while (*p == ' ' || *p == '\t') ++p;
            if (*p == '\0' || *p == ':' || *p == ';') break;
        }
        int colour = -1;
        if (*p == ':') {
            ++p;
            const char* start = p;
            while (*p != '\0' && *p != ';') ++p;
            std::string text(start, std::min<size_t>(static_cast<size_t>(p - start), 30));
            int fg = ColourNone, bg = ColourNone;
            ParseColours(text.c_str(), fg, bg);
            if (fg == ColourNone) fg = 7;
            // A rule that names no background keeps the one from the upper half of the default
            // attribute, so coloured entries blend with the rest of the screen; a missing
            // foreground becomes 7.
            if (bg == ColourNone) bg = defaultBackground;
            colour = ((bg & 0x0F) << 4) | (fg & 0x8F);
            colour &= 0xFF;
        }
        if (*p == ';') ++p;
        for (auto& pat : patterns) rules.push_back({std::move(pat), colour});
    }
    return rules;
}

// The first matching rule wins, so the order of the list matters. Returns -1 when none matches,
// which the printers treat as no colour.
int DirEntryColour(const std::vector<DirColourRule>& rules, const DirListEntry& entry, bool longLayout) {
    static constexpr struct {
        const char* word;
        uint8_t bit;
    } Words[] = {{"dirs", AttrDirectory}, {"rdonly", AttrReadOnly}, {"hidden", AttrHidden},
                 {"system", AttrSystem}, {"archive", AttrArchive}};
    const char* name = EntryName(entry, longLayout);
    const char* dot = std::strrchr(name, '.');
    const char* ext = dot ? dot + 1 : "";
    for (const auto& rule : rules) {
        // The attribute words are all longer than three characters, so shorter patterns go
        // straight to the extension match. A word whose attribute is not set skips the rule
        // altogether; it is not retried as an extension.
        if (rule.pattern.size() > 3) {
            bool word = false;
            for (const auto& w : Words) {
                if (lstrcmpiA(rule.pattern.c_str(), w.word) == 0) {
                    word = true;
                    if (entry.attributes & w.bit) return rule.colour;
                }
            }
            if (word) continue;
        }
        if (MatchWildcard(rule.pattern.c_str(), ext, true) == 0) return rule.colour;
    }
    return -1;
}

// ---- Options ------------------------------------------------------------------------------

void ResetDirOptions() {
    DirOpts = DirOptions{};
    DirOpts.colourAllowed = OutputIsConsole();
    DirOpts.screenWidth = ScreenColumns();
    if (Shell.OsVersionNumber >= 350) DirOpts.flags |= DirLongNames;
    DirOpts.hour24 = Use24HourTimes();
}

// ---- Reading ------------------------------------------------------------------------------

int ReadDirListing(uint32_t kinds, const char* specIn, DirListing& listing, bool loadDescriptions,
                   bool longLayout, const FileRanges* ranges) {
    PathBuffer spec{};
    std::strncpy(spec.data(), specIn, MaxPathText);
    FileEntry entry;
    if (ranges) entry.ranges = *ranges;
    const uint32_t flags = kinds | FindQuiet | FindNoPath;
    const bool skipDots = (DirOpts.flags & (DirBare | DirHideDots)) != 0;
    const bool hour24 = DirOpts.hour24;
    for (int r = FindFile(FindFirst, spec.data(), flags, entry); r != 0; r = FindFile(FindNext, spec.data(), flags, entry)) {
        const WIN32_FIND_DATAA& d = entry.data;
        if (skipDots && IsDots(d.cFileName)) continue;
        // Room is made before an entry is added, so running out of memory here leaves the listing
        // intact and what was read is still sorted and shown. Capacity grows 256, 768, 1792 and so
        // on.
        if (listing.entries.size() == listing.entries.capacity()) {
            try {
                listing.entries.reserve(listing.entries.size() * 2 + 256);
            } catch (const std::bad_alloc&) {
                ReportError(8); // out of memory: the listing ends with what was read
                break;
            }
        }
        DirListEntry& e = listing.entries.emplace_back();
        e.attributes = static_cast<uint8_t>(d.dwFileAttributes & 0xFF);
        const bool isDir = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        e.size = isDir ? 0 : (static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
        if (longLayout) {
            char name[MAX_PATH];
            std::strncpy(name, d.cFileName, MAX_PATH - 1);
            name[MAX_PATH - 1] = '\0';
            CaseName(name);
            e.longName = listing.pool.Store(name);
            // PrintListing derives its column widths from this. It only grows during a command, so
            // later directories may get wider columns than their own names need.
            DirOpts.longest = std::max(DirOpts.longest, static_cast<int>(std::strlen(name)));
            if (DirOpts.flags & DirShortNames) {
                const size_t n = std::strlen(name);
                std::memcpy(e.shortName, name, std::min<size_t>(n, 12));
                // A name over 12 characters keeps 11 and ends in the mark: "longfilename.txt"
                // becomes "longfilenam" and CutMark.
                if (n > 12) e.shortName[11] = CutMark;
            } else if (DirOpts.flags & DirAltNames) {
                CopyShortName(e.shortName, d.cAlternateFileName);
                CaseName(e.shortName);
            }
        } else {
            CopyShortName(e.shortName, d.cFileName);
            CaseName(e.shortName);
        }
        const FILETIME* ft = &d.ftLastWriteTime;
        if (longLayout && DirOpts.timeStamp == 1) ft = &d.ftLastAccessTime;
        if (longLayout && DirOpts.timeStamp == 2) ft = &d.ftCreationTime;
        FILETIME local;
        SYSTEMTIME st;
        // A zero stamp, a failed conversion or a year before 1980 cannot be packed, so the fields
        // are left alone. The line builders print blanks when both are zero.
        if ((ft->dwLowDateTime | ft->dwHighDateTime) != 0 && FileTimeToLocalFileTime(ft, &local) &&
            FileTimeToSystemTime(&local, &st) && st.wYear >= 1980) {
            PackDirTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, hour24, e.date, e.time, e.amPm);
        }
    }
    CloseSharedSearch();
    if (listing.entries.empty()) {
        // When recursing, a directory without matches is normal and stays silent; DirCommand
        // reports an empty run through its result.
        if (!(DirOpts.flags & DirRecurse)) ReportError(2, specIn);
        return 0;
    }
    // The long layout prints no descriptions, so there the description table is read just for the
    // short-format lines or for the filter.
    if (loadDescriptions && (!longLayout || (DirOpts.flags & DirShortNames) || DirOpts.descFilter[0] != '\0')) {
        auto table = ReadDirectoryDescriptions(PathPart(specIn));
        int room = -1;
        if ((DirOpts.flags & DirCutDesc) && DirOpts.colourAllowed) {
            // The space left on a line after the 40 columns in front of the description, less 6
            // when attributes are shown: on an 80-column screen with attributes, 34 characters.
            room = DirOpts.screenWidth - 40 - ((DirOpts.flags & DirAttrs) ? 6 : 0);
            if (room < 1) room = 1;
        }
        std::string key;
        for (auto& e : listing.entries) {
            key = EntryName(e, longLayout);
            // The table is searched by upper-case name, since CaseName may have changed the case
            // of the entry's name.
            for (char& c : key) c = static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
            auto it = table.find(key);
            if (it == table.end()) continue;
            std::string text = it->second;
            if (room > 0 && static_cast<int>(text.size()) > room) {
                text.resize(static_cast<size_t>(room));
                text.back() = CutMark;
            }
            e.description = listing.pool.Store(text);
        }
        if (DirOpts.descFilter[0] != '\0') {
            auto& v = listing.entries;
            v.erase(std::remove_if(v.begin(), v.end(),
                                   [](const DirListEntry& e) { return MatchWildcard(DirOpts.descFilter, e.description, false) != 0; }),
                    v.end());
        }
    }
    // A leading 'u' keeps the order in which the entries were found; elsewhere in the letters it
    // has no effect.
    if (DirOpts.sortLetters[0] != 'u') SortDirListing(listing.entries, DirOpts.sortLetters, longLayout);
    return 0;
}

// Reads the directories beside spec's name part, for ListDirectory to descend into. The long
// layout is forced so that longName is always filled, which the caller needs to build the next
// path.
void ReadDirSubdirectories(const char* spec, uint32_t kinds, DirListing& subdirs) {
    PathBuffer dirs{};
    const size_t at = std::min(NamePosition(spec), MaxPathText);
    std::memcpy(dirs.data(), spec, at);
    dirs[at] = '\0';
    AppendPathComponent(dirs, "*.*");
    // Every subdirectory, whatever the attribute selection, the ranges or the description
    // filter: only the hidden and system kinds carry over.
    const uint32_t saveFlags = DirOpts.flags;
    char saveFilter[sizeof DirOpts.descFilter];
    std::memcpy(saveFilter, DirOpts.descFilter, sizeof saveFilter);
    DirOpts.descFilter[0] = '\0';
    // Without this, "." and ".." would be returned and the recursion would enter the same
    // directories again. ReadDirListing takes its options from DirOpts, so the changes are made
    // there and put back afterwards.
    DirOpts.flags |= DirHideDots;
    ReadDirListing((kinds & (AttrHidden | AttrSystem)) | AttrDirectory | FindDirsOnly, dirs.data(), subdirs, false, true,
                   nullptr);
    DirOpts.flags = saveFlags;
    std::memcpy(DirOpts.descFilter, saveFilter, sizeof saveFilter);
}

// ---- Colours ------------------------------------------------------------------------------

void ApplyDirColours(std::span<DirListEntry> table, DirColourState& state, bool longLayout) {
    if (!DirOpts.colourAllowed || (DirOpts.flags & DirNoColour)) return;
    const char* list = GetEnvVar("colordir");
    if (list == nullptr || *list == '\0') list = ConfigString(Config.ColorDir);
    if (list == nullptr || *list == '\0') return;
    if (state.firstCall) {
        // The attribute at the cursor is only meaningful once something was written there.
        const Console::ScreenPos pos = Console::GetCursorPos();
        PutText(" ");
        Console::SetCursorPos(pos.row, pos.column);
        state.firstCall = false;
    }
    DirOpts.defaultColour = Console::GetCursorColours().attribute;
    // The rules depend on the background found at the cursor on the first call, and later
    // directories reuse them instead of parsing again.
    if (!state.rulesRead) {
        state.rules = ParseDirColours(list, DirOpts.defaultColour);
        state.rulesRead = true;
    }
    for (auto& e : table) e.colour = static_cast<int16_t>(DirEntryColour(state.rules, e, longLayout));
}

namespace {

// ---- Printing -----------------------------------------------------------------------------

void PrintLine(const char* line, int colour) {
    if (!DirOpts.colourAllowed) {
        PrintFormatted("%Fs", line);
        return;
    }
    const int width = DirOpts.screenWidth > 0 ? DirOpts.screenWidth : 80;
    const size_t len = std::strlen(line);
    // Splits the line into pieces one screen wide, so a long line is counted as the rows it takes:
    // 200 characters on 80 columns go out as 80, 80 and 40. The test for pos == 0 lets an empty
    // line through once.
    for (size_t pos = 0; pos < len || pos == 0; pos += static_cast<size_t>(width)) {
        if (pos > 0) {
            if (colour >= 0) DirNewline();
            else DirCountLine();
        }
        PrintColoured(colour, "%.*Fs", static_cast<int>(std::min<size_t>(width, len - pos)), line + pos);
        if (len == 0) break;
    }
}

// The short-name layout, with description wrapping.
void BuildShortLine(const DirListEntry& e, int columns, char* line, size_t& len) {
    const bool isDir = (e.attributes & AttrDirectory) != 0;
    std::string name = e.shortName;
    if (DirOpts.flags & DirJustify) name = JustifyShortName(name);
    if (DirOpts.flags & DirBare) {
        AppendText(line, len, name);
        return;
    }
    // With five or more columns there is no room for a <DIR> mark, so directories get brackets
    // inside the same 14 characters: a 4-letter name takes 2 for brackets and 8 for padding.
    if (columns < 5 || !isDir) {
        AppendFormat(line, len, "%-*Fs", columns >= 5 ? 14 : 12, name.c_str());
    } else {
        const int pad = std::max(0, 14 - static_cast<int>(name.size()) - 2);
        AppendFormat(line, len, "[%Fs]%*s", name.c_str(), pad, "");
    }
    const char tsep = CurrentLocale().timeSeparator;
    if (columns <= 2) {
        if (isDir) AppendText(line, len, " <DIR>   ");
        else AppendFormat(line, len, "%9s", DirNumber(e.size, false));
        if (e.date != 0 || e.time != 0) {
            std::array<char, 16> d{};
            FormatDate(d, (e.date >> 5) & 0x0F, e.date & 0x1F, 1980 + (e.date >> 9));
            AppendFormat(line, len, "  %s ", d.data());
            if (!DirOpts.hour24) AppendFormat(line, len, "%2u%c%02u%c", e.time >> 11, tsep, (e.time >> 5) & 0x3F, e.amPm);
            else AppendFormat(line, len, " %2u%c%02u", e.time >> 11, tsep, (e.time >> 5) & 0x3F);
        } else {
            AppendText(line, len, "              ");
        }
        if (columns == 1 && DirOpts.screenWidth > 40) {
            if (DirOpts.flags & DirAttrs) AppendFormat(line, len, " %s", AttributeLetters(e.attributes));
            if (e.description[0] != '\0') AppendFormat(line, len, " %Fs", e.description);
        }
    } else if (columns == 4) {
        if (isDir) {
            AppendText(line, len, "  <D>");
        } else {
            uint32_t v;
            char u;
            SizeInUnits(e.size, v, u);
            AppendFormat(line, len, "%4lu%c", v, u);
        }
    }
}

// Bare output is the name alone; one column gives date, size and name, unless namesOnly is set.
// Otherwise the cell is the name padded to nameWidth, with a directory's brackets counted in that
// width.
void BuildLongLine(const DirListEntry& e, int columns, int nameWidth, bool namesOnly, char* line, size_t& len) {
    const bool isDir = (e.attributes & AttrDirectory) != 0;
    if (DirOpts.flags & DirBare) {
        AppendText(line, len, e.longName);
        return;
    }
    if (columns == 1 && !namesOnly) {
        const char tsep = CurrentLocale().timeSeparator;
        if (e.date != 0 || e.time != 0) {
            std::array<char, 16> d{};
            FormatDate(d, (e.date >> 5) & 0x0F, e.date & 0x1F, 1980 + (e.date >> 9));
            AppendText(line, len, d.data());
            AppendFormat(line, len, "  %2u%c%02u%c", e.time >> 11, tsep, (e.time >> 5) & 0x3F,
                         DirOpts.hour24 ? ' ' : e.amPm);
        } else {
            AppendText(line, len, "                ");
        }
        if (isDir) AppendText(line, len, "        <DIR>  ");
        else AppendFormat(line, len, "%15s", DirNumber(e.size, true));
        AppendText(line, len, "  ");
        if (DirOpts.flags & DirAttrs) AppendFormat(line, len, " %s  ", AttributeLetters(e.attributes));
        if (DirOpts.flags & DirAltNames) AppendFormat(line, len, "%-*Fs", 16, e.shortName);
        AppendFormat(line, len, "%-*Fs", nameWidth, e.longName);
        return;
    }
    if (isDir) {
        const int pad = std::max(0, nameWidth - static_cast<int>(std::strlen(e.longName)) - 2);
        AppendFormat(line, len, "[%Fs]%*s", e.longName, pad, "");
    } else {
        AppendFormat(line, len, "%-*Fs", nameWidth, e.longName);
    }
}

// Print a short-layout line, wrapping a long description under column 39.
void PrintWrapped(char* line, int colour) {
    const int width = DirOpts.screenWidth;
    // The width limit also guarantees that the loop below ends. From 53 columns on a cut falls at
    // 51 or later, so even after 39 blanks are put in front the remainder is at least 13
    // characters shorter; on a narrow screen it might not shrink.
    if ((DirOpts.flags & DirCutDesc) || width < 53 || static_cast<int>(std::strlen(line)) < width) {
        PrintLine(line, colour);
        return;
    }
    std::string rest = line;
    while (static_cast<int>(rest.size()) >= width) {
        bool drop = false;
        const size_t cut = DescriptionWrapPoint(rest, width, drop);
        PrintLine(rest.substr(0, cut).c_str(), colour);
        DirNewline();
        rest = std::string(39, ' ') + rest.substr(cut + (drop ? 1 : 0));
    }
    PrintLine(rest.c_str(), colour);
}

void PrintEntry(const DirListEntry& e, const char* spec, int columns, int nameWidth, const DirRun& run) {
    // PrintListing passes a nameWidth of 2 for the detailed one-column line and a larger one
    // whenever names are laid out in cells or wide names forced it down to one column.
    const bool namesOnly = nameWidth > 2; // several columns asked for, or names one per line
    char line[LineSize];
    line[0] = '\0';
    size_t len = 0;
    if (DirOpts.flags & DirFullPath) {
        AppendFormat(line, len, "%s%Fs", PathPart(spec), EntryName(e, LongLayout(run)));
        PrintLine(line, e.colour);
        return;
    }
    if (ShortPrint(run)) {
        BuildShortLine(e, columns, line, len);
        if (columns == 1) {
            PrintWrapped(line, e.colour);
            return;
        }
    } else {
        BuildLongLine(e, columns, nameWidth, namesOnly, line, len);
    }
    PrintLine(line, e.colour);
}

void PrintTotalsLines(const Totals& t, const char* spec, const DirRun& run, bool allocation) {
    PrintFormatted("%s", DirFooterLine(t.bytes, t.files, t.dirs));
    if (allocation && spec[0] != '\\' && t.files > 0 && run.drive.clusterSize != 0)
        PrintFormatted("    %s bytes allocated", DirNumber(t.allocated, true));
    DirNewline();
}

void ListDirectory(char* spec, DirRun& run, bool subdirectory);

// Adds up the totals in here first and then prints, so they are complete even when DirTotalsOnly
// suppresses the entries.
void PrintListing(DirListing& listing, const char* spec, DirRun& run, Totals& here) {
    auto& entries = listing.entries;
    const long count = static_cast<long>(entries.size());
    int columns = (DirOpts.flags & (DirFullPath | DirBare)) ? 1 : DirOpts.columns;
    if (columns < 1) columns = 1;
    bool vertical = (DirOpts.flags & DirVertical) != 0;
    int nameWidth = 2;
    const int width = DirOpts.screenWidth > 0 ? DirOpts.screenWidth : 80;
    if (!ShortPrint(run) && columns > 1) {
        // A cell needs the longest name plus 4, for a directory's brackets and the separator. On
        // 80 columns with a longest name of 30, four columns of 20 are too narrow, so 80 / 34
        // gives 2 columns and a nameWidth of 38. With a longest name of 50 just one fits, and
        // names go one per line.
        if (width / columns < DirOpts.longest + 4) columns = width / (DirOpts.longest + 4);
        if (columns < 2) {
            columns = 1;
            nameWidth = DirOpts.longest + 2;
            vertical = false;
        } else {
            nameWidth = width / columns - 2;
        }
    }
    const char* separator = !ShortPrint(run) ? "  " : (columns >= 5 ? "  " : "   ");
    const bool printing = !(DirOpts.flags & DirTotalsOnly);
    const uint64_t cluster = run.drive.clusterSize;
    for (const auto& e : entries) {
        if (e.attributes & AttrDirectory) ++here.dirs;
        else ++here.files;
        here.bytes += e.size;
        if (cluster != 0) {
            // Rounds the size up to whole clusters: 5000 bytes with 4096-byte clusters take 8192.
            // Entries of size zero cost one cluster on volume kind 1 in the long layout, apart
            // from the dot entries.
            if (e.size != 0) here.allocated += (e.size + cluster - 1) / cluster * cluster;
            else if (run.drive.volumeKind == 1 && LongLayout(run) && !IsDots(EntryName(e, true))) here.allocated += cluster;
        }
    }
    if (!printing) return;
    const int lineColumns = columns;
    long s = 0;
    while (s < count) {
        long e = count;
        if (vertical && lineColumns > 1 && DirOpts.paging && Paging.pageLength > 0) {
            // A vertical listing is laid out page by page so that each column can be read down
            // without paging on. With 20 rows left and 5 columns the next 100 entries form one
            // block. The minimum of one row keeps the loop moving when the page is already full.
            const long rowsLeft = std::max(1, Paging.pageLength - Paging.lineCount);
            e = std::min<long>(count, s + rowsLeft * lineColumns);
        }
        const long n = e - s;
        if (vertical && lineColumns > 1) {
            const long rows = (n + lineColumns - 1) / lineColumns;
            for (long r = 0; r < rows; ++r) {
                int shown = 0;
                for (int c = 0; c < lineColumns; ++c) {
                    const long idx = VerticalSlot(n, lineColumns, r, c);
                    // Empty cells occur at the right end of the last row, so the first one ends
                    // the row.
                    if (idx < 0) break;
                    if (shown++ > 0) PutText(separator);
                    PrintEntry(entries[static_cast<size_t>(s + idx)], spec, lineColumns, nameWidth, run);
                }
                DirNewline();
            }
        } else {
            int column = 0;
            for (long i = s; i < e; ++i) {
                PrintEntry(entries[static_cast<size_t>(i)], spec, lineColumns, nameWidth, run);
                if (lineColumns < 2 || ++column == lineColumns) {
                    DirNewline();
                    column = 0;
                } else {
                    PutText(separator);
                }
            }
            if (column != 0) DirNewline();
        }
        s = e;
    }
}

// Works in the caller's buffer, which must hold MaxPath characters: the pattern is completed in
// place and the buffer is lent to the recursive calls. The run's layout and drive facts must be
// set beforehand.
void ListDirectory(char* spec, DirRun& run, bool subdirectory) {
    const bool longLayout = LongLayout(run);
    if (DirOpts.flags & DirUpper) CharUpperA(spec);
    else if ((DirOpts.flags & DirLower) || (!longLayout && Shell.OsVersionNumber < 350)) CharLowerA(spec);
    if (IsDirectorySpec(spec)) {
        AppendPathComponent(std::span<char>(spec, MaxPath), "*.*");
    } else if (!longLayout && !std::strchr(spec, ';')) {
        const size_t at = NamePosition(spec);
        std::string name = spec + at;
        // Short-name patterns are completed: ".txt" becomes "*.txt" and "readme" becomes
        // "readme.*". A list with ';' is left alone, and so is a pattern that would no longer fit.
        if (!name.empty() && name[0] == '.') name = "*" + name;
        else if (name.find('.') == std::string::npos) name += ".*";
        if (at + name.size() <= MaxPathText) std::memcpy(spec + at, name.c_str(), name.size() + 1);
    }
    const bool loadDescriptions = DirOpts.descFilter[0] != '\0' ||
                                  (!(DirOpts.flags & DirTotalsOnly) && DirOpts.columns == 1 && Config.Descriptions != 0);
    uint32_t kinds = DirOpts.kinds | FindApplyRanges | (DirOpts.attrSelect ? FindSelectAttrs : 0u);
    Totals here;
    const Totals before = run.total;
    {
        // The inner block frees this listing and its names before descending, so a deep tree does
        // not keep the entries of every parent in memory.
        DirListing listing;
        ReadDirListing(kinds, spec, listing, loadDescriptions, longLayout, &DirOpts.ranges);
        if (!listing.entries.empty()) {
            if (!(DirOpts.flags & DirNoHeader)) {
                if (subdirectory) DirNewline();
                PrintFormatted(" Directory of  %s", spec);
                DirNewline();
                DirNewline();
            }
            if (!(DirOpts.flags & DirTotalsOnly)) ApplyDirColours(listing.entries, run.colours, LongLayout(run));
            PrintListing(listing, spec, run, here);
        }
    }
    run.total.bytes += here.bytes;
    run.total.allocated += here.allocated;
    run.total.files += here.files;
    run.total.dirs += here.dirs;
    const bool counted = here.files + here.dirs > 0;
    // Without recursion the totals appear even for an empty result; with it, directories that
    // matched nothing are passed over.
    if (!(DirOpts.flags & DirNoFooter) && (!(DirOpts.flags & DirRecurse) || counted))
        PrintTotalsLines(here, spec, run, true);
    if (!(DirOpts.flags & DirRecurse)) return;

    // Every subdirectory, whatever the selection.
    const size_t at = NamePosition(spec);
    const std::string pattern = spec + at;
    DirListing subdirs;
    ReadDirSubdirectories(spec, DirOpts.kinds, subdirs);
    bool visited = false;
    // Both the copy of the path and the pattern are needed because each recursive call overwrites
    // spec. The copy is put back after each call so the total below names this directory again.
    const std::string saved = spec;
    for (const auto& d : subdirs.entries) {
        std::array<char, MaxPath + 8> next{};
        FormatToBuffer(next, "%s%Fs\\%s", std::string(saved, 0, at), d.longName, pattern);
        // The buffer is larger than a path may be, so an overlong name shows up in this test. Such
        // a subdirectory is skipped together with everything beneath it.
        if (std::strlen(next.data()) > MaxPathText) continue; // too deep to name
        std::memcpy(spec, next.data(), std::strlen(next.data()) + 1);
        visited = true;
        ListDirectory(spec, run, true);
        std::memcpy(spec, saved.c_str(), saved.size() + 1);
    }
    // The run's totals minus the copy taken on entry give this directory and all below it, without
    // what earlier arguments added.
    Totals walk{run.total.bytes - before.bytes, run.total.allocated - before.allocated, run.total.files - before.files,
                run.total.dirs - before.dirs};
    if (visited && walk.files + walk.dirs > 0 && !(DirOpts.flags & DirNoFooter)) {
        DirNewline();
        PrintFormatted("    Total for:  %s", spec);
        DirNewline();
        PrintFormatted("%s", DirFooterLine(walk.bytes, walk.files, walk.dirs));
        if (run.drive.clusterSize != 0) PrintFormatted("    %s bytes allocated", DirNumber(walk.allocated, true));
        DirNewline();
    }
}

// One file argument: header, listing, free space.
int ListArgument(const char* arg, DirRun& run) {
    PathBuffer spec{};
    std::strncpy(spec.data(), arg, MaxPathText);
    if (MakeFullPath(spec, false) == nullptr) return 2;
    if (!(DirOpts.flags & DirNoHeader)) DirNewline();
    // Cleared first so that a UNC path, which skips the disk query, does not inherit the cluster
    // size of the previous argument. Zero then suppresses the allocated and free lines.
    run.drive = DriveInfo{};
    uint64_t freeBytes = 0;
    bool haveFree = false;
    if (!IsUncPath(spec.data())) {
        if (!(DirOpts.flags & DirNoHeader)) {
            if (ShowVolume(spec.data()) != 0) return 2;
            DirNewline();
        }
        DiskSpaceInfo space;
        if (DiskSpace(spec.data(), space) != 0) return 2;
        run.drive.clusterSize = space.clusterBytes;
        freeBytes = space.freeBytes;
        haveFree = true;
    }
    run.drive.volumeKind = VolumeKind(spec.data());
    // Must come before ListDirectory, because reading, sorting and printing all choose the name
    // field by it.
    run.longLayout = (DirOpts.flags & DirLongNames) || run.drive.volumeKind != 0;
    ListDirectory(spec.data(), run, false);
    if (!(DirOpts.flags & DirNoFooter) && haveFree && run.drive.clusterSize != 0) {
        PrintFormatted("%14s bytes free", DirNumber(freeBytes, true));
        DirNewline();
    }
    return 0;
}

// Read one switch word (after the switch character). Returns 0 or 2 after an error.
int ReadSwitchWord(const char* p) {
    while (*p != '\0') {
        const char c = static_cast<char>(UpperChar(static_cast<unsigned char>(*p)));
        ++p;
        switch (c) {
        case '1': DirOpts.columns = 1; break;
        case '2': DirOpts.columns = 2; break;
        case '4': DirOpts.columns = 4; break;
        case 'A':
            p = ParseAttributeSwitch(p);
            // Hidden, system and directory entries have to be found before the attribute selection
            // can choose among them; attrSelect makes ListDirectory ask for that choice.
            DirOpts.kinds |= AttrHidden | AttrSystem | AttrDirectory;
            DirOpts.attrSelect = true;
            break;
        case 'O': p = ParseSortOrder(p, DirOpts.sortLetters); break;
        case 'I':
            // The filter uses up the rest of the word. Quotes are stripped and let it contain
            // further text up to the closing one.
            if (*p == '"') ScanFormatted(p + 1, "%127[^\"]", DirOpts.descFilter);
            else std::strncpy(DirOpts.descFilter, p, sizeof DirOpts.descFilter - 1);
            return 0;
        // Two meanings share this letter: followed by a, c or w, with or without a colon, it picks
        // the time stamp and ends the word; otherwise it shows attributes in one column. A colon
        // with some other letter is a usage error.
        case 'T': {
            const char* q = p;
            if (*q == ':') ++q;
            const char l = static_cast<char>(LowerChar(static_cast<unsigned char>(*q)));
            if (l == 'a' || l == 'c' || l == 'w') {
                DirOpts.timeStamp = l == 'a' ? 1 : (l == 'c' ? 2 : 0);
                return 0;
            }
            if (*p == ':') {
                ReportUsage(DirUsage);
                return 2;
            }
            DirOpts.flags |= DirAttrs;
            DirOpts.columns = 1;
            break;
        }
        case 'P': DirOpts.paging = true; break;
        // Each wide cell takes 14 characters and a 2-character separator, so 80 columns give 5.
        // The minimum covers screens narrower than one cell.
        case 'W': DirOpts.columns = std::max(1, DirOpts.screenWidth / 16); break;
        case 'X':
            DirOpts.flags |= DirAltNames;
            DirOpts.columns = 1;
            break;
        case 'E': DirOpts.flags |= DirUpper; break;
        case 'L': DirOpts.flags |= DirLower; break;
        case 'S': DirOpts.flags |= DirRecurse; break;
        case 'J': DirOpts.flags |= DirJustify; break;
        case 'U': DirOpts.flags |= DirTotalsOnly; break;
        case 'V': DirOpts.flags |= DirVertical; break;
        case 'K': DirOpts.flags |= DirNoHeader; break;
        case 'M': DirOpts.flags |= DirNoFooter; break;
        case 'B': DirOpts.flags |= DirBare | DirNoHeader | DirNoFooter; break;
        case 'N': DirOpts.flags |= DirLongNames; break;
        case 'Z': DirOpts.flags |= DirShortNames; break;
        case 'F': DirOpts.flags |= DirFullPath | DirNoHeader | DirNoFooter; break;
        case 'D': DirOpts.flags |= DirNoColour; break;
        case 'H': DirOpts.flags |= DirHideDots; break;
        case 'R': DirOpts.flags |= DirCutDesc; break;
        default:
            // p has already moved on, so p - 1 names the rejected switch and the text after it.
            ReportError(87, p - 1);
            ReportUsage(DirUsage);
            return 2;
        }
    }
    return 0;
}

// Returns 0 when something was listed, 2 on an error or when no entry matched, ResultBreak when
// interrupted, or the error from ParseRanges. Null arguments list "*.*".
int DirCommand(char* args) {
    ResetDirOptions();
    ResetPaging();
    Selection.requiredAttributes = 0;
    Selection.excludedAttributes = 0;
    if (args != nullptr) {
        if (int rc = ParseRanges(args, DirOpts.ranges, false)) return rc;
    }
    const char sw = Config.SwitchChar ? Config.SwitchChar : '/';
    DirRun run;
    int result = 0;
    const bool finished = RecoveryPoint([&] {
        // The words are collected before any is acted on, because whether a file argument is
        // listed at once depends on what follows it.
        std::vector<std::string> words;
        PathBuffer word{};
        for (char* p = args; p != nullptr && TakeArgument(p, word.data(), static_cast<int>(word.size()));)
            words.emplace_back(word.data());
        auto list = [&](const char* spec) {
            // Bare names from several directories could not be told apart, so recursion turns them
            // into full paths. This is decided here, not while reading switches, since the two may
            // come in either order.
            if ((DirOpts.flags & DirRecurse) && (DirOpts.flags & DirBare)) DirOpts.flags |= DirFullPath;
            if (DirOpts.paging && Paging.pageLength == 0) PageByScreen();
            if (ListArgument(spec, run) != 0) result = 2;
        };
        // A file argument followed by another is listed at once; the last one waits for
        // the switches after it.
        const char* last = "*.*";
        for (size_t i = 0; i < words.size(); ++i) {
            if (words[i][0] == sw) {
                if (ReadSwitchWord(words[i].c_str() + 1) != 0) {
                    result = 2;
                    return;
                }
                continue;
            }
            bool another = false;
            // For "a.txt /W b.txt /P", a.txt is listed with no switch in force, and b.txt is held
            // back and listed with both. Switches add up and are not reset between arguments.
            for (size_t j = i + 1; j < words.size() && !another; ++j) another = words[j][0] != sw;
            if (another) list(words[i].c_str());
            else last = words[i].c_str();
        }
        list(last);
    });
    // A break can end the run inside ReadDirListing before its own close, so the shared search is
    // closed here whatever the outcome.
    CloseSharedSearch();
    if (!finished) return ResultBreak;
    if (result == 0 && run.total.files + run.total.dirs == 0) result = 2;
    return result;
}

} // namespace

// A null result from HandlerArguments needs no check here, since DirCommand tests for it before
// parsing ranges and taking words.
int CmdDir(int argc, char** argv) { return DirCommand(HandlerArguments(argc, argv)); }
