/*
 * Runs directory searches over a ";" list of patterns, handing out one accepted file per call. For
 * the current element, PrepareElement makes a pattern for the system and a stricter one for
 * MatchPattern; FindFile walks the system's hits and Accept filters them. The search lives in two
 * places between calls: the handle, in the entry or in Transients, and the caller's spec, which is
 * rewritten as elements are used up. A FindFirst call must therefore come before FindNext, with
 * the same spec buffer, entry and flags kept for the following calls.
 */
#include "shell/files/find.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "shell/config/config.h"
#include "shell/core/breaks.h"
#include "shell/core/shell_state.h"
#include "shell/files/paths.h"
#include "shell/files/selection.h"
#include "shell/files/wildcard.h"
#include "shell/text/messages.h"

namespace {

constexpr uint32_t ErrFileNotFound = 2;
constexpr uint32_t ErrNoMoreFiles = 18;
constexpr uint32_t KindBits = AttrHidden | AttrSystem | AttrDirectory;

bool IsDots(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// End of the include-list element starting at `p`: the first ";" outside quotes and classes.
const char* ElementEnd(const char* p) {
    // Inside quotes a "[" opens no class, and inside a class a quote is an ordinary character. In
    // "a[;]b;c" the first ";" is part of the class, so the element ends at the second.
    bool quoted = false;
    bool inClass = false;
    for (; *p != '\0'; ++p) {
        if (*p == '"' && !inClass) {
            quoted = !quoted;
        } else if (!quoted && !inClass && *p == '[') {
            inClass = true;
        } else if (inClass && *p == ']') {
            inClass = false;
        } else if (!quoted && !inClass && *p == ';') {
            break;
        }
    }
    return p;
}

// Position of the name part of a file pattern: after the last backslash, slash or colon
// of its first element (later elements may not carry one), where a final ".." still
// belongs to the directory.
size_t SpecNamePosition(const char* spec) {
    std::string_view s(spec, static_cast<size_t>(ElementEnd(spec) - spec));
    const size_t pos = NamePosition(s);
    // Treating ".." as directory leaves the name part empty, and FindFile takes an empty name as
    // not found without asking the system.
    if (s.substr(pos) == "..") return s.size();
    return pos;
}

// The current element, prepared once per search: the pattern the matcher reads (quotes and
// trailing blanks gone, classes kept) and the one the system reads (classes as "?").
struct Element {
    std::array<char, MaxPath> match{};
    size_t matchLen = 0;
    std::array<char, MaxPath> system{};
    size_t dirLen = 0; // the directory part at the start of `system`
    bool wild = false;
};

void PrepareElement(const char* spec, size_t namePos, const char* end, Element& e) {
    e = Element{};
    size_t s = 0;
    for (size_t i = 0; i < namePos && s < MaxPathText; ++i) {
        if (spec[i] != '"') e.system[s++] = spec[i];
    }
    e.dirLen = s;
    bool inClass = false;
    for (const char* p = spec + namePos; p < end; ++p) {
        const char c = *p;
        if (c == '"') continue;
        if (e.matchLen < MaxPathText) e.match[e.matchLen++] = c;
        if (inClass) {
            if (c == ']') inClass = false;
            continue;
        }
        if (c == '[') {
            inClass = true;
            e.wild = true;
            // The system knows no classes, so one "?" stands for the whole class: "[ab]x.txt" is
            // searched as "?x.txt", and Accept later drops the names the class excludes.
            if (s < MaxPathText) e.system[s++] = '?';
            continue;
        }
        if (c == '*' || c == '?') e.wild = true;
        if (s < MaxPathText) e.system[s++] = c;
    }
    while (e.matchLen > 0 && (e.match[e.matchLen - 1] == ' ' || e.match[e.matchLen - 1] == '\t')) --e.matchLen;
    while (s > e.dirLen && (e.system[s - 1] == ' ' || e.system[s - 1] == '\t')) --s;
    e.system[s] = '\0';
}

// The directory part of the search followed by the found name, cut to 259 characters.
void BuildFoundPath(std::span<char> out, const Element& e, const char* name) {
    const size_t limit = std::min(out.size() - 1, MaxPathText);
    size_t n = std::min(e.dirLen, limit);
    std::memcpy(out.data(), e.system.data(), n);
    for (const char* p = name; *p != '\0' && n < limit; ++p) out[n++] = *p;
    out[n] = '\0';
}

bool Uses(uint32_t flags, uint32_t bit) { return (flags & bit) != 0; }
// Single lookups keep their handle in the entry too, so they never disturb a listing that
// is using the shell-wide search.
bool OwnHandle(uint32_t flags) { return (flags & (FindPrivate | FindSingle)) != 0; }

HANDLE CurrentHandle(uint32_t flags, FileEntry& entry) {
    if (OwnHandle(flags)) return entry.search.get();
    // A null shared handle is turned into INVALID_HANDLE_VALUE, so callers have one value to test.
    return Transients.openSearch ? static_cast<HANDLE>(Transients.openSearch) : INVALID_HANDLE_VALUE;
}

void CloseSearch(uint32_t flags, FileEntry& entry) {
    if (OwnHandle(flags)) {
        entry.search.reset();
    } else {
        CloseSharedSearch();
    }
}

bool AttributesSelected(uint32_t attrs) {
    return (attrs & Selection.requiredAttributes) == Selection.requiredAttributes &&
           (attrs & Selection.excludedAttributes) == 0;
}

bool Accept(const FileEntry& entry, uint32_t flags, const Element& e) {
    const WIN32_FIND_DATAA& d = entry.data;
    const uint32_t attrs = d.dwFileAttributes;
    const bool dots = IsDots(d.cFileName);
    if (Uses(flags, FindSkipDots) && dots) return false;
    // Leaves the kind bits the caller did not allow. With flags 0x07 a directory (0x10) gives a
    // nonzero result and is rejected, while a hidden file (0x02) passes.
    if ((attrs & KindBits) & ~(flags & FindKindsMask)) return false;
    if (Uses(flags, FindDirsOnly) && (!(attrs & AttrDirectory) || dots)) return false;
    if (Uses(flags, FindSelectAttrs) && !AttributesSelected(attrs)) return false;
    if (Uses(flags, FindApplyRanges) && !RangesAccept(entry.ranges, d)) return false;
    // The system also matches short 8.3 names and saw classes as "?", so its hits are tested again
    // against the long name; MatchPattern answers 0 for a match.
    return MatchPattern(std::string_view(e.match.data(), e.matchLen), d.cFileName, true) == 0;
}

// Date in the high half and time in the low half, so two packed values compare in time order. A
// time that cannot be converted, such as one before 1980, gives 0.
uint32_t PackedLocal(const FILETIME& ft) {
    FILETIME local;
    WORD date = 0, time = 0;
    if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToDosDateTime(&local, &date, &time)) return 0;
    return (static_cast<uint32_t>(date) << 16) | time;
}

const FILETIME& StampTime(const WIN32_FIND_DATAA& d, uint16_t stamp) {
    switch (stamp) {
    case StampAccess: return d.ftLastAccessTime;
    case StampCreation: return d.ftCreationTime;
    default: return d.ftLastWriteTime;
    }
}

} // namespace

void CloseSharedSearch() {
    if (Transients.openSearch != nullptr) {
        HANDLE h = static_cast<HANDLE>(Transients.openSearch);
        Transients.openSearch = nullptr;
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
    }
}

bool RangesAccept(const FileRanges& ranges, const WIN32_FIND_DATAA& data) {
    // The date and the time range may look at different stamps of the file, so the two are packed
    // separately; from the second just the low 16 bits, the time of day, are used.
    const uint32_t dateTime = PackedLocal(StampTime(data, ranges.dateStamp));
    const uint32_t timeStamp = PackedLocal(StampTime(data, ranges.timeStamp));
    const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return RangesAcceptPacked(ranges, dateTime, static_cast<uint16_t>(timeStamp & 0xFFFF), size);
}

int FindFile(FindMode mode, char* spec, uint32_t flags, FileEntry& entry, std::span<char> out) {
    if (spec == nullptr) return 0;
    bool first = mode == FindFirst;
    const size_t namePos = SpecNamePosition(spec);
    if (first) {
        CloseSearch(flags, entry);
        entry.volumeKind = VolumeKind(spec);
    }
    Element e;
    bool inList = false; // an empty element of an include list is passed over silently
    for (;;) {
        const char* end = ElementEnd(spec + namePos);
        // Elements after the first share its directory, so a separator or colon anywhere behind
        // the ";" is a syntax error, as in "a\*.c;b\*.h".
        if (first && *end == ';' && std::strpbrk(end + 1, "\\/:") != nullptr) {
            CloseSearch(flags, entry);
            ReportError(ErrSyntax);
            return 0;
        }
        PrepareElement(spec, namePos, end, e);

        uint32_t failure = ErrNoMoreFiles;
        bool candidate = false;
        HANDLE h = INVALID_HANDLE_VALUE;
        // Stays set once this call has seen a ";", so the last element, which has none, still
        // counts as part of the list.
        inList = inList || *end == ';';
        if (e.matchLen == 0) {
            failure = ErrFileNotFound;
        } else if (first) {
            PollBreak();
            h = FindFirstFileA(e.system.data(), &entry.data);
            if (h == INVALID_HANDLE_VALUE || h == nullptr) {
                failure = GetLastError();
                if (failure == 0) failure = ErrFileNotFound;
            } else {
                candidate = true;
                if (OwnHandle(flags)) {
                    entry.search.reset(h);
                } else {
                    Transients.openSearch = h;
                }
            }
        } else {
            h = CurrentHandle(flags, entry);
            // A plain name gave its one file on the first call, so this skips to closing the
            // search and taking the next element.
            if (h != INVALID_HANDLE_VALUE && e.wild) {
                PollBreak();
                candidate = FindNextFileA(h, &entry.data) != 0;
                if (!candidate) failure = GetLastError();
            }
        }

        while (candidate) {
            if (Accept(entry, flags, e)) {
                if (Uses(flags, FindSingle)) CloseSearch(flags, entry);
                if (Uses(flags, FindNoPath)) return -1;
                if (!out.empty()) {
                    BuildFoundPath(out, e, entry.data.cFileName);
                    ApplyNameCaseForKind(out.data(), entry.volumeKind);
                    return 1;
                }
                if (!Config.UpperCase && entry.volumeKind == 0 && !Uses(flags, FindKeepCase) &&
                    Shell.OsVersionNumber < 350) {
                    for (char* c = entry.data.cFileName; *c; ++c) *c = static_cast<char>(LowerChar(static_cast<unsigned char>(*c)));
                }
                return -1;
            }
            if (!e.wild) { // a plain name has nothing more to find
                failure = ErrFileNotFound;
                break;
            }
            PollBreak();
            h = CurrentHandle(flags, entry);
            candidate = FindNextFileA(h, &entry.data) != 0;
            if (!candidate) failure = GetLastError();
        }

        // The element is used up.
        if (first && !Uses(flags, FindQuiet) && !(inList && e.matchLen == 0)) {
            std::array<char, MaxPath> element{};
            const size_t n = std::min<size_t>(static_cast<size_t>(end - spec), MaxPathText);
            std::memcpy(element.data(), spec, n);
            ReportError(failure ? failure : ErrFileNotFound, element.data());
        }
        CloseSearch(flags, entry);
        if (*end != ';') return 0;
        // Turns "src\*.c;*.h" into "src\*.h". The ranges overlap, which needs memmove, and end
        // points into spec, so the report above has to be built first. The next FindNext call
        // continues from this shortened text.
        std::memmove(spec + namePos, end + 1, std::strlen(end + 1) + 1);
        first = true;
    }
}

int FileExists(const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    // FindFile rewrites its spec, so it gets a copy. Kind bits 0x07 let hidden and system files
    // count and keep directories out; with no out buffer a hit comes back as -1.
    std::array<char, MaxPath> probe{};
    const size_t n = std::min(std::strlen(name), MaxPathText);
    std::memcpy(probe.data(), name, n);
    FileEntry entry;
    return FindFile(FindFirst, probe.data(), FindSingle | FindQuiet | 0x07, entry) != 0 ? 1 : 0;
}
