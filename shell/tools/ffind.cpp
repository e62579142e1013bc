/*
 * Searches directories for files by name, and optionally for text or byte strings inside them,
 * printing names or matches and a closing count. FfindCommand resets the shared directory options,
 * reads the leading switches into one FfindSearch, then takes each file word through
 * PrepareSpecification and SearchDirectory. SearchDirectory lists a directory, hands its entries
 * to SearchEntries and calls itself for subdirectories. A text search also works on the shared
 * View, which ViewForSearch must allocate before SearchFileText attaches a file to it.
 */
#include "shell/tools/ffind.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "shell/config/config.h"
#include "shell/core/breaks.h"
#include "shell/core/parser.h"
#include "shell/core/prompt.h"
#include "shell/core/results.h"
#include "shell/files/dir.h"
#include "shell/files/find.h"
#include "shell/files/paging.h"
#include "shell/files/paths.h"
#include "shell/files/selection.h"
#include "shell/files/switches.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"
#include "shell/tools/view_buffer.h"

namespace {

constexpr const char* FfindUsage = "[/A:-rhsda /O:-acdeginrsu /D[a-z] /BCEKLMNPSV] [/T|X\"text\"] ?...";
constexpr uint32_t ErrInvalidParameter = 87;
constexpr uint32_t ErrNotEnoughMemory = 8;

using PathBuffer = std::array<char, MaxPath>;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Cuts text that does not fit and always ends it with a NUL. The capacity must be at least 1,
// since one byte is set aside for that NUL.
void CopyBounded(char* dest, size_t capacity, std::string_view text) {
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

// The text after T or X: inside double quotes (to the closing quote or the end of the
// word), or the rest of the word.
void TakeSearchText(const char* p, FfindSearch& search) {
    if (*p == '"') {
        const char* start = p + 1;
        const char* end = std::strchr(start, '"');
        CopyBounded(search.text, sizeof search.text,
                    std::string_view(start, end ? static_cast<size_t>(end - start) : std::strlen(start)));
    } else {
        CopyBounded(search.text, sizeof search.text, p);
    }
}

// One switch word, after its switch character. Returns 0, or 1 after a usage error.
int ReadSwitchWord(const char* p, FfindSearch& search) {
    const char sw = Config.SwitchChar ? Config.SwitchChar : '/';
    // Several switches may share a word, as in "/sv". T, and X with a byte string, take the rest
    // of the word and return at once, so they have to come last: "/cTfoo" looks for "foo" with
    // case, but "/Tfooc" looks for "fooc".
    while (*p != '\0') {
        const char c = UpperAscii(*p++);
        switch (c) {
        case 'A':
            p = ParseAttributeSwitch(p);
            // Hidden and system files and directories are all let into the listing here;
            // attrSelect then makes SearchDirectory add FindSelectAttrs to the kinds it reads
            // with.
            search.kinds = AttrHidden | AttrSystem | AttrDirectory;
            search.attrSelect = true;
            break;
        case 'B': DirOpts.flags |= DirBare | DirNoHeader | DirNoFooter; break;
        case 'C': search.flags |= FfindCase; break;
        // Letters and dashes after D are all taken as drives, so "/ds" means drive S and not the S
        // switch. With none, the current drive set by FfindCommand stays in place. Either way
        // subdirectories are searched as well.
        case 'D': {
            size_t n = 0;
            while ((IsAsciiLetter(*p) || *p == '-') && n < FfindDriveListMax) search.drives[n++] = UpperAscii(*p++);
            if (n > 0) search.drives[n] = '\0';
            search.flags |= FfindDrives | FfindSubdirs;
            break;
        }
        case 'E': DirOpts.flags |= DirUpper; break;
        case 'K': DirOpts.flags |= DirNoHeader; break;
        case 'L': search.flags |= FfindLineNumbers; break;
        case 'M': DirOpts.flags |= DirNoFooter; break;
        case 'O': p = ParseSortOrder(p, DirOpts.sortLetters); break;
        case 'P': DirOpts.paging = true; break;
        case 'S': search.flags |= FfindSubdirs; break;
        case 'T':
            if (*p == '\0' || (p[0] == '"' && p[1] == '"')) {
                ReportError(ErrInvalidParameter, p);
                return ReportUsage(FfindUsage);
            }
            TakeSearchText(p, search);
            search.flags |= FfindText;
            return 0;
        case 'V': search.flags |= FfindAllMatches; break;
        case 'X':
            // When X ends the word or T follows it, only the offset display is turned on here, and
            // the next round of the loop reads the T with its text.
            search.flags |= FfindHex;
            // "XT..." is a text shown by offsets; anything else after X is a byte string.
            if (*p != '\0' && UpperAscii(*p) != 'T') {
                TakeSearchText(p, search);
                // A malformed byte string would quietly search for whatever bytes precede
                // the fault ("4g5" is byte 4); refuse it like any other bad switch text.
                if (!IsHexByteString(search.text)) {
                    ReportError(ErrInvalidParameter, search.text);
                    return ReportUsage(FfindUsage);
                }
                search.flags |= FfindText | FfindHexBytes;
                return 0;
            }
            break;
        default:
            if (c == sw) break; // "/s/v" reads as "/s /v"
            // p has already moved past the letter, so p - 1 makes the message start at the switch
            // that was not recognized.
            ReportError(ErrInvalidParameter, p - 1);
            return ReportUsage(FfindUsage);
        }
    }
    return 0;
}

// True for a spec that fixes its own place, such as "\src" or "d:*.c"; FfindCommand then searches
// it once instead of once per drive.
bool HasDriveOrRoot(const char* spec) { return IsPathSeparator(spec[0]) || (spec[0] != '\0' && spec[1] == ':'); }

// A file pattern made full and cased; a directory gets "*.*", a name without an
// extension ".*".
int PrepareSpecification(const char* word, FfindSearch& search) {
    PathBuffer spec{};
    CopyBounded(spec.data(), spec.size(), word);
    if (MakeFullPath(spec, false) == nullptr) return ResultError;
    if (DirOpts.flags & DirUpper) CharUpperA(spec.data());
    // Decides how names are treated from here on: SearchEntries prints long or short names by it,
    // and SearchDirectory lowers the case of the spec only when it is false.
    search.longLayout = FileSystemKind(spec.data()) != 0;
    if (IsDirectorySpec(spec.data())) {
        AppendPathComponent(spec, "*.*");
    } else if (ExtensionPart(spec.data()).empty()) {
        const size_t len = std::strlen(spec.data());
        // The three bytes copied are ".*" and its NUL. A path with no room for them keeps its name
        // without an extension.
        if (len + 2 <= MaxPathText) std::memcpy(spec.data() + len, ".*", 3);
    }
    CopyBounded(search.spec, sizeof search.spec, spec.data());
    // The bare pattern is kept apart from the full spec because SearchDirectory joins it to every
    // subdirectory it enters.
    CopyBounded(search.pattern, sizeof search.pattern, NamePart(spec.data()));
    return ResultOk;
}

void PrintCountLine(const FfindSearch& search) {
    DirNewline();
    if (search.flags & FfindText)
        PrintFormatted("  %Lu %s in", search.linesFound, search.linesFound == 1 ? "line" : "lines");
    PrintFormatted("%6Lu %s", search.filesFound, search.filesFound == 1 ? "file" : "files");
    DirNewline();
}

// The text of the line at the view's top after what search.line already holds: up to a CR,
// a LF or the end of the file, NULs shown as blanks.
void AppendTopLine(FfindSearch& search) {
    // Appending leaves room for a prefix such as "[12] " that the caller has already put in the
    // line. Text past FfindLineSize - 1 characters is cut.
    size_t n = std::strlen(search.line);
    SeekView(View, View.topOffset);
    while (n < FfindLineSize - 1) {
        const int c = NextChar(View);
        if (c < 0 || c == '\r' || c == '\n') break;
        search.line[n++] = c == 0 ? ' ' : static_cast<char>(c);
    }
    search.line[n] = '\0';
}

// One file of a text search: its matches shown and counted. Returns 0, or 2 when it would
// not open.
int SearchFileText(FfindSearch& search, const char* name) {
    RegisteredReadFile file(name);
    if (file.handle() < 0) return ReportError(0, name);
    // Seeking to the end gives the size, and the second seek returns to the start before the view
    // takes the handle. A failed seek counts as an empty file.
    const int64_t size = HandleSeek(file.handle(), 0, 2);
    HandleSeek(file.handle(), 0, 0);
    AttachView(View, file.handle(), size < 0 ? 0 : size);
    const bool hex = (search.flags & FfindHex) != 0;
    uint32_t flags = SearchFfind | SearchFromStart;
    if (hex) flags |= SearchNoReposition;
    if (search.flags & FfindHexBytes) flags |= SearchHex;
    if (search.flags & FfindCase) flags |= SearchCaseSensitive;
    uint32_t matches = 0;
    while (SearchText(View, flags) == 1) {
        ++matches;
        // The bare form needs only the name, so the first match settles the file and the rest of
        // it is not searched.
        if (DirOpts.flags & DirBare) {
            PrintPagedText(name, 0);
            break;
        }
        if (matches == 1 && !(DirOpts.flags & DirNoHeader)) {
            DirNewline();
            FormatToBuffer(search.line, "---- %s", name);
            PrintPagedText(search.line, 0);
        }
        if (hex) {
            // Grouped like "%Lu", but in 64 bits: a file may pass 4 GB.
            FormatToBuffer(search.line, "Offset: %s", DirNumber(static_cast<uint64_t>(View.matchStart), true).c_str());
        } else {
            search.line[0] = '\0';
            // topLine counts from 0, hence the 1 added for display.
            if (search.flags & FfindLineNumbers) FormatToBuffer(search.line, "[%ld] ", static_cast<int32_t>(View.topLine + 1));
            AppendTopLine(search);
        }
        PrintPagedText(search.line, 0);
        if (!(search.flags & FfindAllMatches)) break;
        // Only the first search begins at the start of the file. Later ones go on from the top
        // position moved below; with the flag still set the same match would be found again.
        flags &= ~static_cast<uint32_t>(SearchFromStart);
        if (hex) {
            // Resumes just past the match: one at offset 100 with length 3 continues at 103. The
            // minimum step of 1 keeps the loop moving if the length is 0.
            View.topOffset = View.matchStart + std::max<int64_t>(1, View.matchLength);
        } else {
            // Text matches are taken one per line, so a line holding the text twice is shown and
            // counted once. topLine moves along with topOffset to keep the printed line numbers
            // right.
            const LineMove m = MoveLines(View, View.topOffset, 1);
            if (m.lines < 1) break; // the match was on the last line
            View.topOffset += m.distance;
            View.topLine += m.lines;
        }
        if (View.topOffset >= View.size) break;
    }
    View.handle = -1; // the file closes with its owner
    if (matches > 0) {
        search.linesFound += matches;
        ++search.filesFound;
    }
    return ResultOk;
}

// The view buffer for the length of a text search, released however the search ends.
class ViewForSearch {
public:
    ViewForSearch() = default;
    ViewForSearch(const ViewForSearch&) = delete;
    ViewForSearch& operator=(const ViewForSearch&) = delete;
    // allocated_ is set only after success, so the destructor leaves View alone when nothing was
    // allocated or no text search was asked for.
    int Allocate(const FfindSearch& search) {
        if (AllocateView(View) != 0) return ReportError(ErrNotEnoughMemory);
        allocated_ = true;
        View.hex = false;
        View.highBit = false;
        View.lineLimit = ViewMaxLineWidth;
        View.topOffset = 0;
        View.topLine = 0;
        View.column = 0;
        // A break waiting while a large file is read ends the search at once.
        View.beforeRead = [] {
            PollBreak();
            return false;
        };
        CopyBounded(View.ffindText, sizeof View.ffindText, search.text);
        return ResultOk;
    }
    ~ViewForSearch() {
        if (!allocated_) return;
        View.beforeRead = nullptr;
        View.handle = -1;
        ReleaseView(View);
    }

private:
    bool allocated_ = false;
};

// The entries of one directory: their names, or their matches.
int SearchEntries(FfindSearch& search, const DirListing& listing) {
    int result = ResultOk;
    const std::string_view dir = PathPart(search.spec);
    std::array<char, MaxPath + 8> full{};
    for (const DirListEntry& e : listing.entries) {
        FormatToBuffer(full, "%s%Fs", dir, search.longLayout ? e.longName : e.shortName);
        if (!(search.flags & FfindText)) {
            PrintPagedText(full.data(), 0);
            ++search.filesFound;
            continue;
        }
        // A file that fails marks the result but does not keep the remaining entries from being
        // searched.
        if (SearchFileText(search, full.data()) != 0) result = ResultError;
    }
    return result;
}

// One directory of the file name given, then (with /S) each of its subdirectories.
int SearchDirectory(FfindSearch& search) {
    Shell.IgnoreBreak = 0;
    if (DirOpts.flags & DirUpper) CharUpperA(search.spec);
    else if (!search.longLayout) CharLowerA(search.spec);
    int result = ResultOk;
    {
        // The inner block frees this listing before the subdirectories are entered, so a deep tree
        // does not hold the file entries of every level at once.
        DirListing listing;
        const uint32_t kinds = search.kinds | FindApplyRanges | (search.attrSelect ? FindSelectAttrs : 0u);
        ReadDirListing(kinds, search.spec, listing, false, search.longLayout, &DirOpts.ranges);
        result = SearchEntries(search, listing);
    }
    if (search.flags & FfindSubdirs) {
        DirListing subdirs;
        ReadDirSubdirectories(search.spec, search.kinds, subdirs);
        const size_t at = NamePosition(search.spec);
        // The recursive calls overwrite search.spec, so each new path is built from this copy:
        // "C:\src\*.c" with subdirectory "lib" becomes "C:\src\lib\*.c".
        const std::string saved = search.spec;
        for (const DirListEntry& d : subdirs.entries) {
            std::array<char, MaxPath + 8> next{};
            FormatToBuffer(next, "%s%Fs\\%s", std::string_view(saved).substr(0, at), d.longName, search.pattern);
            if (std::strlen(next.data()) > MaxPathText) continue; // too deep to name
            CopyBounded(search.spec, sizeof search.spec, next.data());
            // A file that would not open is reported where it happened; the walk goes on.
            if (SearchDirectory(search) != 0) result = ResultError;
        }
        CopyBounded(search.spec, sizeof search.spec, saved);
    }
    Shell.IgnoreBreak = 1;
    return result;
}

int FfindCommand(char* args) {
    const KnownOutput output; // every found name and line asks whether it goes to the console
    ResetDirOptions();
    ResetPaging();
    // The selection and DirOpts are shared state, so they are cleared before the switches below
    // fill them in.
    Selection.requiredAttributes = 0;
    Selection.excludedAttributes = 0;
    DirOpts.flags |= DirRecurse | DirNoColour | DirHideDots;
    DirOpts.colourAllowed = false;
    if (args != nullptr) {
        if (int rc = ParseRanges(args, DirOpts.ranges, false)) return rc;
    }
    FfindSearch search;
    const std::string current = [] {
        std::array<char, MaxPath> dir{};
        DriveCurrentDirectory("", true, dir);
        return std::string(dir.data());
    }();
    // Default for /D without letters: the current drive, or C when the current directory does not
    // begin with a drive letter.
    search.drives[0] = IsAsciiLetter(current[0]) && current.size() > 1 && current[1] == ':' ? UpperAscii(current[0]) : 'C';

    const char sw = Config.SwitchChar ? Config.SwitchChar : '/';
    int first = 0;
    // Switches count only before the first file word. The loop leaves first at that word, and a
    // later word starting with the switch character is taken as a file name.
    for (char* word; args != nullptr && (word = NthWord(args, first)) != nullptr && word[0] == sw; ++first) {
        if (int rc = ReadSwitchWord(word + 1, search)) return rc;
    }
    if (args == nullptr || NthWord(args, first) == nullptr) return ReportUsage(FfindUsage);
    if (DirOpts.paging) PageByScreen();
    // Directories have no text to search, so a text search drops them even if /A let them in.
    if (search.flags & FfindText) search.kinds &= ~static_cast<uint32_t>(AttrDirectory);
    DirOpts.kinds = search.kinds;

    ViewForSearch view;
    if ((search.flags & FfindText) && view.Allocate(search) != 0) return ResultError;
    const std::string drives = ExpandDriveList(search.drives);
    int result = ResultOk;
    bool stopped = false;
    // result and stopped live outside the lambda so that they can be read after it. When the
    // search is cut short, finished is false and the clean-up below still runs before ResultBreak
    // is returned.
    const bool finished = RecoveryPoint([&] {
        for (int n = first; !stopped; ++n) {
            const char* w = NthWord(args, n);
            if (w == nullptr) break;
            const std::string word = w;
            const bool eachDrive = (search.flags & FfindDrives) && !HasDriveOrRoot(word.c_str());
            // With /Dc-e, the word "*.txt" is searched as "C:\*.txt", "D:\*.txt" and "E:\*.txt".
            const size_t rounds = eachDrive ? drives.size() : 1;
            for (size_t d = 0; d < rounds && !stopped; ++d) {
                std::string spec = word;
                if (eachDrive) spec = std::string{drives[d], ':', '\\'} + word;
                // A spec that cannot be made into a full path ends the whole command, unlike a
                // file that will not open, which only changes the result.
                if (PrepareSpecification(spec.c_str(), search) != 0) {
                    result = ResultError;
                    stopped = true;
                    break;
                }
                if (SearchDirectory(search) != 0) result = ResultError;
            }
        }
    });
    CloseSharedSearch();
    Shell.IgnoreBreak = 1;
    if (!finished) return ResultBreak;
    if (!(DirOpts.flags & (DirNoFooter | DirBare))) PrintCountLine(search);
    // Finding nothing is reported as an error result even when the search itself went well.
    return search.filesFound == 0 ? ResultError : result;
}

} // namespace

// Ranges run in either direction and both ends are included: "a-ce" gives "ABCE" and "c-a" gives
// "CBA". Characters that are not letters are skipped, and repeated letters are kept, so such a
// drive is searched again.
std::string ExpandDriveList(std::string_view list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        const char c = UpperAscii(list[i]);
        if (!IsAsciiLetter(c)) continue;
        if (i + 2 < list.size() && list[i + 1] == '-' && IsAsciiLetter(list[i + 2])) {
            const char to = UpperAscii(list[i + 2]);
            const int step = to >= c ? 1 : -1;
            for (char l = c;; l = static_cast<char>(l + step)) {
                out += l;
                if (l == to) break;
            }
            // Skips the dash and the end letter; the loop's own step passes the start letter.
            i += 2;
            continue;
        }
        out += c;
    }
    return out;
}

int CmdFfind(int argc, char** argv) { return FfindCommand(HandlerArguments(argc, argv)); }
