/*
 * Shows and changes file attributes. CmdAttrib parses ranges and switches, splits the rest into
 * words and walks them in order: "+" and "-" words update the masks in one AttribJob, and file
 * words go through ProcessArgument, ProcessSpec and ChangeOne, which apply the masks as they stand
 * at that moment. The masks add up over the whole command, so the order in which words are handled
 * decides the result.
 */
#include "shell/files/attrib.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "shell/core/breaks.h"
#include "shell/core/parser.h"
#include "shell/core/results.h"
#include "shell/files/file_ops.h"
#include "shell/files/find.h"
#include "shell/files/paging.h"
#include "shell/files/selection.h"
#include "shell/files/switches.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"

namespace {

// A letter's index is its bit number in the parsed mask: D is at index 1 and so is 1 << 1. The
// enum below must follow any change here.
constexpr const char* AttribAllowed = "*DPQS";
constexpr const char* AttribUsage = "[/A:-rhsda /DPQS] [+|-AHRS] ?...";
constexpr uint32_t ErrFileNotFound = 2;
constexpr uint32_t ErrInvalidParameter = 87;
constexpr uint32_t ShownBits = 0x37;   // read-only, hidden, system, directory, archive
constexpr uint32_t WrittenBits = 0x27; // the directory bit is never written

// Bits of AttribAllowed.
enum AttribSwitch : uint32_t {
    AttribDirs = 1u << 1,    // /D: directories too; a directory argument means itself
    AttribPage = 1u << 2,    // /P
    AttribQuiet = 1u << 3,   // /Q
    AttribSubdirs = 1u << 4, // /S
};

struct AttribJob {
    uint32_t switches = 0;
    // With `keep` at ShownBits and `set` at 0 nothing changes, and ChangeOne takes exactly this
    // state as a request to show only.
    uint32_t keep = ShownBits;
    uint32_t set = 0;
    FileRanges ranges;
    uint32_t matched = 0; // matches of the file name being processed
};

uint32_t LetterBit(char c) {
    // Clearing bit 0x20 folds lower case to upper case, so 'r' and 'R' give the same bit.
    switch (c & ~0x20) {
    case 'A': return AttrArchive;
    case 'H': return AttrHidden;
    case 'R': return AttrReadOnly;
    case 'S': return AttrSystem;
    default: return 0;
    }
}

// A "+" or "-" argument changes the masks; false for a letter that is no attribute.
bool ReadChangeLetters(const char* word, AttribJob& job) {
    const bool clear = word[0] == '-';
    for (const char* p = word + 1; *p != '\0'; ++p) {
        // A repeated sign is skipped, so "+r+h" reads like "+rh"; the opposite sign inside a word
        // is refused as an unknown letter.
        if (*p == word[0]) continue;
        const uint32_t bit = LetterBit(*p);
        if (bit == 0) return false;
        if (clear) {
            // The bit leaves both masks because `set` is applied last: after "+r -r" a bit left in
            // `set` would still switch read-only on. The "+" branch needs no such care, since
            // `set` wins over `keep`.
            job.keep &= ~bit;
            job.set &= ~bit;
        } else {
            job.set |= bit;
        }
    }
    return true;
}

int ChangeOne(AttribJob& job, const char* name, uint32_t attributes) {
    const uint32_t old = attributes & ShownBits;
    // For example, old 0x21 (read-only and archive) with "-r" has keep 0x36 and set 0, which gives
    // 0x20.
    const uint32_t now = ChangedAttributes(old, job.keep, job.set);
    if (!(job.switches & AttribQuiet)) {
        std::array<char, 6> text{};
        AttributeText(old, text);
        PrintFormatted("%s", text.data());
        if (job.keep != ShownBits || job.set != 0) {
            AttributeText(now, text);
            PrintFormatted(" -> %s", text.data());
        }
        PrintFormatted("  %s", name);
        DirNewline();
    }
    if (now == old) return 0;
    const DWORD written = now & WrittenBits;
    // Zero is not a usable attribute value for a file, so a file that loses its last bit is given
    // FILE_ATTRIBUTE_NORMAL.
    if (!SetFileAttributesA(name, written != 0 ? written : FILE_ATTRIBUTE_NORMAL)) return ReportError(0, name);
    return 0;
}

// The matches of `spec` (a full path with a name pattern), then with /S the same pattern
// in every subdirectory.
int ProcessSpec(AttribJob& job, const PathBuffer& spec) {
    int result = 0;
    const uint32_t kinds = AttrReadOnly | AttrHidden | AttrSystem | ((job.switches & AttribDirs) ? AttrDirectory : 0u);
    {
        // The block ends the life of this entry before the walk goes into subdirectories.
        FileEntry entry;
        entry.ranges = job.ranges;
        const uint32_t flags = FindPrivate | FindQuiet | FindSkipDots | FindSelectAttrs | FindApplyRanges | kinds;
        PathBuffer search = spec;
        PathBuffer found{};
        for (int r = FindFile(FindFirst, search.data(), flags, entry, found); r != 0;
             r = FindFile(FindNext, search.data(), flags, entry, found)) {
            ++job.matched;
            if (ChangeOne(job, found.data(), entry.data.dwFileAttributes) != 0) result = ResultError;
        }
    }
    if (job.switches & AttribSubdirs) {
        const std::string_view pattern = NamePart(spec.data());
        FileEntry entry;
        const uint32_t flags = FindPrivate | FindQuiet | FindSkipDots | FindDirsOnly | kinds | AttrDirectory;
        PathBuffer search{};
        CopyPath(search, PathPart(spec.data()));
        AppendPathComponent(search, "*.*");
        PathBuffer sub{};
        for (int r = FindFile(FindFirst, search.data(), flags, entry, sub); r != 0;
             r = FindFile(FindNext, search.data(), flags, entry, sub)) {
            // Linked directories are not entered, so the walk stays in its own tree and cannot
            // circle back through a link.
            if (IsLinkedDirectory(entry.data.dwFileAttributes)) continue;
            if (!AppendPathComponent(sub, pattern)) continue;
            if (ProcessSpec(job, sub) != 0) result = ResultError;
        }
    }
    return result;
}

// One file pattern as the user gave it. Returns -1 when it cannot be made full (which
// ends the command).
int ProcessArgument(AttribJob& job, const char* arg) {
    PathBuffer spec{};
    CopyPath(spec, arg);
    if (MakeFullPath(spec, false) == nullptr) return -1;
    // Without /D a directory stands for its contents, so "C:\work" becomes "C:\work\*.*". With /D
    // the trailing separators go instead, and the directory itself is what the search matches.
    if (!(job.switches & AttribDirs)) {
        if (IsDirectorySpec(spec.data()) && !AppendPathComponent(spec, "*.*")) return ReportError(206, arg);
    } else {
        TrimTrailingSeparators(spec.data());
    }
    // Reset here and not in ProcessSpec, which calls itself: with /S a match in any subdirectory
    // is enough to avoid the "not found" error.
    job.matched = 0;
    int result = ProcessSpec(job, spec);
    if (job.matched == 0) result = ReportError(ErrFileNotFound, spec.data());
    return result;
}

} // namespace

void AttributeText(uint32_t attributes, std::span<char, 6> out) {
    static constexpr struct {
        uint32_t bit;
        char letter;
    } Letters[] = {{AttrReadOnly, 'R'}, {AttrHidden, 'H'}, {AttrSystem, 'S'}, {AttrArchive, 'A'}, {AttrDirectory, 'D'}};
    for (size_t i = 0; i < 5; ++i) out[i] = (attributes & Letters[i].bit) ? Letters[i].letter : '_';
    out[5] = '\0';
}

int CmdAttrib(int argc, char** argv) {
    ResetPaging();
    AttribJob job;
    char empty[] = "";
    char* args = HandlerArguments(argc, argv);
    if (args == nullptr) args = empty;
    if (int rc = ParseRanges(args, job.ranges, false); rc != 0) return rc;
    if (ParseSwitches(args, AttribAllowed, job.switches, false, AttribUsage) != 0) return ResultError;
    if (job.switches & AttribPage) PageByScreen();

    std::vector<PathBuffer> words;
    PathBuffer word{};
    // SIZE_MAX means no file word was given; no index can equal it, and "*.*" is used at the end.
    size_t lastFile = SIZE_MAX;
    for (char* p = args; TakeArgument(p, word.data(), static_cast<int>(word.size()));) {
        if (word[0] != '-' && word[0] != '+') lastFile = words.size();
        words.push_back(word);
    }
    int result = 0;
    const bool finished = RecoveryPoint([&] {
        // Every file argument but the last is processed where it stands; the last one (or
        // "*.*") waits for the letters written after it.
        for (size_t i = 0; i < words.size(); ++i) {
            // In "+r a b -h" the file a gets +r at once, while b waits for the end of the list and
            // gets both +r and -h.
            if (i == lastFile) continue;
            if (words[i][0] == '-' || words[i][0] == '+') {
                if (!ReadChangeLetters(words[i].data(), job)) {
                    ReportError(ErrInvalidParameter, words[i].data());
                    ReportUsage(AttribUsage);
                    result = ResultError;
                    return;
                }
                continue;
            }
            const int r = ProcessArgument(job, words[i].data());
            if (r == -1) {
                result = ResultError;
                return;
            }
            if (r != 0) result = ResultError;
        }
        PathBuffer last{};
        CopyPath(last, lastFile == SIZE_MAX ? "*.*" : words[lastFile].data());
        if (ProcessArgument(job, last.data()) != 0) result = ResultError;
    });
    // A break leaves the walk early; files changed before it stay changed.
    if (!finished) return ResultBreak;
    return result;
}
