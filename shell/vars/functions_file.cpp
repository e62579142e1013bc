// The file functions: names and paths (@FULL, @PATH, @FILENAME, @NAME, @EXT, @ALTNAME),
// what a file is (@ATTRIB, @FILEAGE, @FILEDATE, @FILETIME, @DEVICE), counts and sizes over
// a pattern (@FILES, @FILESIZE), lines of a text file (@LINE, @LINES), the directory search
// of its own (@FINDFIRST, @FINDNEXT, @FINDCLOSE), the command search (@SEARCH) and new
// files (@UNIQUE).
#include <windows.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "shell/core/breaks.h"
#include "shell/core/shell_state.h"
#include "shell/input/popup_select.h"
#include "shell/core/redirect.h"
#include "shell/core/resolve.h"
#include "shell/core/results.h"
#include "shell/files/dates.h"
#include "shell/files/descriptions.h"
#include "shell/files/find.h"
#include "shell/files/paths.h"
#include "shell/files/selection.h"
#include "shell/files/switches.h"
#include "shell/system/datetime.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"
#include "shell/vars/functions_internal.h"

namespace {

// Admits directories as well as files, so @ALTNAME, @ATTRIB and the directory search can match
// either. FileKinds differs only in leaving AttrDirectory out, for @FILESIZE.
constexpr uint32_t AnyKind = AttrHidden | AttrSystem | AttrDirectory | AttrReadOnly;
constexpr uint32_t FileKinds = AttrHidden | AttrSystem | AttrReadOnly;
constexpr uint32_t AttributeLetterBits = AttrReadOnly | AttrHidden | AttrSystem | AttrDirectory | AttrArchive;
constexpr const char* EndOfData = "**EOF**";

// Text longer than MaxPathText is cut without telling the caller. The terminator comes after the
// cut, so `out` must have room for MaxPathText + 1 bytes.
void CopyPath(char* out, std::string_view text) {
    const size_t n = text.size() < MaxPathText ? text.size() : MaxPathText;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// The first file or directory that `name` (wildcards allowed) names.
bool FindOne(const char* name, WIN32_FIND_DATAA& data) {
    if (name[0] == '\0') return false;
    char path[MaxPath];
    CopyPath(path, name);
    if (MakeFullPath(path, true) == nullptr) return false;
    char spec[MaxPath];
    // The search works on its own copy, so `path` still holds the full name for the fallback
    // below.
    CopyPath(spec, path);
    FileEntry entry;
    if (FindFile(FindFirst, spec, FindSingle | FindQuiet | AnyKind, entry) != 0) {
        data = entry.data;
        return true;
    }
    // A drive's root has no directory entry of its own.
    WIN32_FILE_ATTRIBUTE_DATA a;
    // GetFileAttributesExA takes a literal name, so a pattern that matched nothing stops here
    // instead of being looked up as a file.
    if (std::strpbrk(path, "*?[") != nullptr || !GetFileAttributesExA(path, GetFileExInfoStandard, &a)) return false;
    // Zeroing first leaves cAlternateFileName empty, which makes @ALTNAME hand back its argument
    // for an entry filled in here.
    data = WIN32_FIND_DATAA{};
    data.dwFileAttributes = a.dwFileAttributes;
    data.ftCreationTime = a.ftCreationTime;
    data.ftLastAccessTime = a.ftLastAccessTime;
    data.ftLastWriteTime = a.ftLastWriteTime;
    data.nFileSizeHigh = a.nFileSizeHigh;
    data.nFileSizeLow = a.nFileSizeLow;
    CopyPath(data.cFileName, NamePart(path));
    return true;
}

// File times are stored in UTC. The conversion applies the time zone offset in force now, not the
// one in force on the file's date. `st` is usable only when this returns true.
bool LocalWriteTime(const WIN32_FIND_DATAA& data, SYSTEMTIME& st) {
    FILETIME local;
    return FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) && FileTimeToSystemTime(&local, &st);
}

// Restores the shell-wide attribute selection that a function borrowed.
class SelectionScope {
public:
    SelectionScope() : saved_(Selection) {}
    ~SelectionScope() {
        // Only the two attribute masks go back; a change to another member of Selection made
        // during the scope stays.
        Selection.requiredAttributes = saved_.requiredAttributes;
        Selection.excludedAttributes = saved_.excludedAttributes;
    }
    SelectionScope(const SelectionScope&) = delete;
    SelectionScope& operator=(const SelectionScope&) = delete;

private:
    FileSelectionState saved_;
};

// The attribute argument of @FILES, @FINDFIRST and @FINDNEXT, as "/A:" letters, applied
// to the search flags.
uint32_t ApplyAttributeArgument(const char* attrs, uint32_t flags) {
    char word[MaxPath];
    const char* p = attrs;
    TakeField(p, word, sizeof word);
    // Without an argument neither Selection nor the flags change, so FindSelectAttrs stays off.
    if (word[0] == '\0') return flags;
    // The masks start from zero, so the letters here don't mix with what the running command had
    // selected. This overwrites shared state, so the caller must already hold a SelectionScope.
    Selection.requiredAttributes = 0;
    Selection.excludedAttributes = 0;
    ParseAttributeSwitch(word);
    return flags | FindSelectAttrs;
}

// A pattern argument made full; a directory stands for all that it holds.
bool PatternOf(const FunctionCall& call, char* spec) {
    FileArgument(call, spec);
    // `spec` arrives as a bare pointer, and the span claims MaxPath bytes for it, so callers must
    // pass a buffer of at least that size.
    if (spec[0] == '\0' || MakeFullPath(std::span<char>(spec, MaxPath), true) == nullptr) return false;
    // If C:\WORK is a directory, the pattern becomes C:\WORK\*.*, and the caller counts or sums
    // its entries rather than the directory itself.
    if (IsDirectorySpec(spec)) AppendPathComponent(std::span<char>(spec, MaxPath), "*.*");
    return true;
}

// Keeps the one file a function reads registered, so that a break closes it; the
// registration it replaced comes back afterwards.
class TransientFile {
public:
    // Handles 0 to 2 are neither registered nor closed. OpenLines returns 0 for CON, and the
    // shell's standard input must outlive the function.
    explicit TransientFile(int h) : h_(h), saved_(Transients.openFile) {
        if (h_ >= 3) Transients.openFile = h_;
    }
    ~TransientFile() {
        if (h_ < 3) return;
        // The old registration returns before the close, so Transients.openFile doesn't go on
        // naming a handle that is already closed.
        Transients.openFile = saved_;
        HandleClose(h_);
    }
    // A copy would close the same handle a second time, by when its number might belong to another
    // file.
    TransientFile(const TransientFile&) = delete;
    TransientFile& operator=(const TransientFile&) = delete;

private:
    int h_;
    int saved_;
};

// Lines of a handle: a line ends at CR, LF or Ctrl+Z, and one CR and then one LF after it
// belong to it; a Ctrl+Z at the start of a line ends the data.
class LineReader {
public:
    explicit LineReader(int h) : h_(h) {}

    // The next line, cut to `capacity` - 1 characters (the rest of a longer line is skipped).
    // 1 with a line, 0 at the end, -1 after a read error.
    int Next(char* out, size_t capacity) {
        size_t n = 0;
        // Tells a last line without a line end from the real end: "a", LF, "b" gives "a", then
        // "b", then 0, while "a", LF gives "a", then 0.
        bool any = false;
        for (;;) {
            const int c = Peek();
            if (c == -2) return -1;
            // Ctrl+Z is not consumed; end_ makes it final. For "ab", Ctrl+Z, "cd" the first call
            // returns 1 with "ab", the next returns 0, and "cd" is not reached.
            if (c == -1 || c == 0x1A) {
                // The last line may lack its line end.
                if (c == 0x1A) end_ = true;
                out[n] = '\0';
                return any ? 1 : 0;
            }
            if (c == '\r' || c == '\n') break;
            any = true;
            // One byte is kept for the terminator, so a capacity of 8 stores 7 characters. The
            // position moves on even when nothing is stored, which is how the rest of a long line
            // is skipped.
            if (n + 1 < capacity) out[n++] = static_cast<char>(c);
            ++pos_;
        }
        out[n] = '\0';
        // Each test peeks afresh, so a CR and LF split between two blocks still count as one line
        // end. LF followed by CR is two line ends, the second closing an empty line.
        if (Peek() == '\r') ++pos_;
        if (Peek() == '\n') ++pos_;
        return 1;
    }

private:
    // The next byte, -1 at the end, -2 after an error.
    int Peek() {
        // Once the end is seen there are no more reads; on a console or pipe another read could
        // wait for new input.
        if (end_) return -1;
        if (pos_ == len_) {
            // Breaks are polled once per block read, not per byte, so a long file can still be
            // interrupted.
            PollBreak();
            const int got = HandleRead(h_, buf_, sizeof buf_);
            if (got < 0) return -2;
            if (got == 0) {
                end_ = true;
                return -1;
            }
            len_ = static_cast<size_t>(got);
            pos_ = 0;
        }
        // Without the unsigned cast a byte 0xFF would come out as -1 and look like the end, and
        // 0xFE as -2, an error.
        return static_cast<unsigned char>(buf_[pos_]);
    }

    int h_;
    char buf_[4096];
    size_t pos_ = 0;
    size_t len_ = 0;
    bool end_ = false;
};

// Open the file of @LINE and @LINES: "CON" is standard input. -1 with the error set.
int OpenLines(const char* name) {
    // The name is matched in any case. The 0 returned is also what TransientFile uses to leave the
    // handle open, and what @SELECT tests to know that it read standard input.
    if (EqualsNoCase(name, "CON")) return 0;
    return HandleOpen(name, OpenRead | OpenText);
}

int FindMatch(FunctionCall& call, FindMode mode, const char* attrs) {
    // The borrowed masks last for this one call. @FINDNEXT therefore doesn't inherit the letters
    // given to @FINDFIRST; without its own argument it searches without FindSelectAttrs.
    SelectionScope scope;
    const uint32_t flags = ApplyAttributeArgument(attrs, FindPrivate | FindQuiet | FindSkipDots | AnyKind);
    char found[MaxPath];
    // The pattern and the search state live in Functions, not on the stack, which lets a later
    // @FINDNEXT go on from here. No further match gives an empty result, not an error.
    if (FindFile(mode, Functions.findPattern, flags, Functions.find, found) == 0) return SetResult(call, "");
    return SetResult(call, found);
}

} // namespace

int FnFull(FunctionCall& call) {
    char path[MaxPath];
    FileArgument(call, path);
    if (path[0] == '\0') return SetResult(call, "");
    // The failure goes back as ResultError negated, while Windows error codes are returned
    // elsewhere as they are.
    if (MakeFullPath(path, false) == nullptr) return -ResultError;
    return SetResult(call, path);
}

int FnPath(FunctionCall& call) {
    char path[MaxPath];
    FileArgument(call, path);
    return SetResult(call, PathPart(path));
}

int FnFilename(FunctionCall& call) {
    char path[MaxPath];
    FileArgument(call, path);
    return SetResult(call, NamePart(path));
}

int FnName(FunctionCall& call) {
    char path[MaxPath];
    FileArgument(call, path);
    std::string_view name = NamePart(path);
    // Only the last dot counts, and only within the name part: "a.tar.gz" gives "a.tar", and
    // ".profile" gives an empty result.
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return SetResult(call, name);
}

int FnExt(FunctionCall& call) {
    char path[MaxPath];
    FileArgument(call, path);
    std::string_view ext = ExtensionPart(path);
    if (!ext.empty()) ext.remove_prefix(1);
    // After the dot is dropped, at most three characters remain, so ".html" gives "htm".
    return SetResult(call, ext.substr(0, 3));
}

int FnAltname(FunctionCall& call) {
    char path[MaxPath];
    FileArgument(call, path);
    WIN32_FIND_DATAA data;
    // A missing file and a file without a separate short name end alike: the argument comes back
    // as it was given.
    if (!FindOne(path, data) || data.cAlternateFileName[0] == '\0') return SetResult(call, call.first);
    char out[MaxPath];
    // The alternate name covers only the file itself, so the directory has to come from the
    // argument.
    JoinPathAndName(out, data.cAlternateFileName, path);
    return SetResult(call, out);
}

int FnAttrib(FunctionCall& call) {
    char path[MaxPath];
    FileArgument(call, path);
    const char* p = call.afterFirst;
    char letters[MaxPath];
    char option[MaxPath];
    TakeField(p, letters, sizeof letters);
    TakeField(p, option, sizeof option);
    uint32_t wanted = 0;
    for (const char* l = letters; *l != '\0'; ++l) {
        // Underscores are skipped, so text in the form this function returns, such as "R__A_", can
        // be passed back as letters. The test must precede the case folding, which would change
        // '_' into another character.
        if (*l == '_') continue;
        switch (*l | 0x20) {
        case 'r': wanted |= AttrReadOnly; break;
        case 'h': wanted |= AttrHidden; break;
        case 's': wanted |= AttrSystem; break;
        case 'd': wanted |= AttrDirectory; break;
        case 'a': wanted |= AttrArchive; break;
        // N adds no bit: alone it leaves `wanted` at 0, which an exact comparison meets only for
        // an entry with none of the five attributes.
        case 'n': break;
        default: return FnInvalidParameter;
        }
    }
    WIN32_FIND_DATAA data;
    // The letters were checked first, so a bad letter is an error even when the file doesn't
    // exist.
    if (!FindOne(path, data)) return SetResult(call, "");
    // Only the bits a letter names take part; the system reports others (normal, indexed...)
    // that no letter can ask for.
    const uint32_t attrs = data.dwFileAttributes & AttributeLetterBits;
    if (letters[0] == '\0') {
        const char text[6] = {(attrs & AttrReadOnly) ? 'R' : '_', (attrs & AttrHidden) ? 'H' : '_',
                              (attrs & AttrSystem) ? 'S' : '_', (attrs & AttrArchive) ? 'A' : '_',
                              (attrs & AttrDirectory) ? 'D' : '_', '\0'};
        return SetResult(call, text);
    }
    const bool partial = (option[0] | 0x20) == 'p';
    // For a file with R and A set, "R" alone is false because A is also set; with the option P it
    // is true because R is among the bits.
    return SetFlag(call, partial ? (attrs & wanted) == wanted : attrs == wanted);
}

int FnFileage(FunctionCall& call) {
    char path[MaxPath];
    FileArgument(call, path);
    WIN32_FIND_DATAA data;
    if (!FindOne(path, data)) return SetResult(call, "");
    FILETIME local;
    WORD date = 0, time = 0;
    // The DOS format covers the years 1980 to 2107 in steps of two seconds; a time it can't hold
    // gives an empty result.
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToDosDateTime(&local, &date, &time)) {
        return SetResult(call, "");
    }
    // With the date in the high half, a later time gives a larger number. Midnight on 1 January
    // 1980 has date 33 and time 0, so the result is 33 * 65536 = 2162688.
    return SetUnsigned(call, (static_cast<uint32_t>(date) << 16) | time);
}

int FnFiledate(FunctionCall& call) {
    char path[MaxPath];
    FileArgument(call, path);
    WIN32_FIND_DATAA data;
    SYSTEMTIME st;
    if (!FindOne(path, data) || !LocalWriteTime(data, st)) return SetResult(call, "");
    char text[16];
    FormatDate(text, st.wMonth, st.wDay, st.wYear);
    // A leading blank from a one-digit first field becomes a zero, so the text keeps its width.
    if (text[0] == ' ') text[0] = '0';
    return SetResult(call, text);
}

int FnFiletime(FunctionCall& call) {
    char path[MaxPath];
    FileArgument(call, path);
    WIN32_FIND_DATAA data;
    SYSTEMTIME st;
    if (!FindOne(path, data) || !LocalWriteTime(data, st)) return SetResult(call, "");
    // Written straight into the caller's buffer: five past nine gives 09, the locale's separator,
    // then 05.
    FormatToBuffer(std::span<char>(call.result, FunctionBufferSize), "%02u%c%02u", st.wHour,
                   CurrentLocale().timeSeparator, st.wMinute);
    return 0;
}

int FnDescript(FunctionCall& call) {
    char path[MaxPath];
    FileArgument(call, path);
    if (path[0] == '\0') return SetResult(call, "");
    if (MakeFullPath(path, false) == nullptr) return -ResultError;
    char text[DescriptionTextMax + 1];
    GetDescription(path, text);
    return SetResult(call, text);
}

int FnDevice(FunctionCall& call) {
    char name[MaxPath];
    FileArgument(call, name);
    return SetFlag(call, name[0] != '\0' && IsDeviceName(name) != 0);
}

int FnFiles(FunctionCall& call) {
    char spec[MaxPath];
    if (!PatternOf(call, spec)) return SetNumber(call, 0);
    // Must stand before ApplyAttributeArgument, which changes the shared selection; the masks
    // return when the function ends.
    SelectionScope scope;
    uint32_t flags = FindPrivate | FindQuiet | AnyKind;
    char attrs[MaxPath];
    const char* p = call.afterFirst;
    TakeField(p, attrs, sizeof attrs);
    // A lone N is handled here and not passed on as attribute letters: it counts files and leaves
    // directories out.
    if (EqualsNoCase(attrs, "n")) {
        flags &= ~static_cast<uint32_t>(AttrDirectory);
    } else {
        flags = ApplyAttributeArgument(attrs, flags);
    }
    FileEntry entry;
    int64_t count = 0;
    for (FindMode mode = FindFirst; FindFile(mode, spec, flags, entry) != 0; mode = FindNext) ++count;
    return SetNumber(call, count);
}

int FnFilesize(FunctionCall& call) {
    uint64_t divisor = 1;
    bool grouped = false;
    // The unit is checked before any search, so a bad unit is an error, whereas a pattern without
    // matches gives -1.
    if (!ReadSizeUnit(call.afterFirst, divisor, grouped)) return FnInvalidParameter;
    char spec[MaxPath];
    if (!PatternOf(call, spec)) return SetNumber(call, -1);
    FileEntry entry;
    uint64_t total = 0;
    bool any = false;
    for (FindMode mode = FindFirst; FindFile(mode, spec, FindPrivate | FindQuiet | FileKinds, entry) != 0;
         mode = FindNext) {
        any = true;
        // The cast comes before the shift, because shifting a 32-bit value by 32 is undefined. A
        // high half of 1 and a low half of 0 make 4294967296 bytes.
        total += (static_cast<uint64_t>(entry.data.nFileSizeHigh) << 32) | entry.data.nFileSizeLow;
    }
    // The flag keeps "nothing matched" (-1) apart from matched files that are all empty (0).
    if (!any) return SetNumber(call, -1);
    // Rounds up: with a divisor of 1024, a total of 1025 bytes is written as 2.
    return SetSize(call, total, divisor, grouped, true);
}

int FnLine(FunctionCall& call) {
    char name[FunctionBufferSize];
    const char* p = call.args;
    // The field is taken from the whole argument text, so a name with blanks stays in one piece up
    // to the comma, and `p` is left at the line number.
    TakeField(p, name, sizeof name);
    RemoveQuotes(name);
    int64_t n = 0;
    if (name[0] == '\0' || !ReadInteger(p, n, 0, INT32_MAX)) return FnInvalidParameter;
    const int h = OpenLines(name);
    if (h < 0) return static_cast<int>(GetLastError());
    TransientFile file(h);
    LineReader reader(h);
    char line[FunctionBufferSize];
    for (int64_t i = 0;; ++i) {
        const int got = reader.Next(line, sizeof line);
        // The error code is fetched before the destructors run, so closing the file can't change
        // it.
        if (got < 0) return static_cast<int>(GetLastError());
        if (got == 0) return SetResult(call, EndOfData);
        // Lines count from 0, so 0 gives the first line. The lines before `n` are read and
        // overwritten; a number past the end gives the end marker above.
        if (i == n) return SetResult(call, line);
    }
}

int FnLines(FunctionCall& call) {
    char name[MaxPath];
    FileArgument(call, name);
    if (name[0] == '\0') return FnInvalidParameter;
    const int h = OpenLines(name);
    if (h < 0) return static_cast<int>(GetLastError());
    TransientFile file(h);
    LineReader reader(h);
    // Small on purpose: the text isn't used, and Next consumes a whole line whatever the capacity.
    char line[8];
    int64_t count = 0;
    for (;;) {
        const int got = reader.Next(line, sizeof line);
        if (got < 0) return static_cast<int>(GetLastError());
        if (got == 0) break;
        ++count;
    }
    // The result is the number of the last line as @LINE counts: three lines give 2, and an empty
    // file gives -1.
    return SetNumber(call, count - 1);
}

int FnFindfirst(FunctionCall& call) {
    Functions.find.search.reset();
    // Set even if nothing matches, so @FINDNEXT is let through until @FINDCLOSE clears it.
    Functions.findActive = true;
    // The pattern is kept because the call record ends with this call.
    CopyPath(Functions.findPattern, call.first);
    return FindMatch(call, FindFirst, call.afterFirst);
}

int FnFindnext(FunctionCall& call) {
    if (!Functions.findActive) return SetResult(call, "");
    // The pattern remains the one from @FINDFIRST; the first argument here is ignored, and only
    // the text after it is read, as attributes.
    return FindMatch(call, FindNext, call.afterFirst);
}

int FnFindclose(FunctionCall& call) {
    Functions.findActive = false;
    // Ownership is given up before the close, so the handle isn't closed again later. With no
    // search open the result is 0; a failed close puts the error code in the result.
    HANDLE h = Functions.find.search.release();
    if (h != INVALID_HANDLE_VALUE && !FindClose(h)) return SetNumber(call, GetLastError());
    return SetNumber(call, 0);
}

int FnSearch(FunctionCall& call) {
    char name[MaxPath];
    FileArgument(call, name);
    if (name[0] == '\0') return SetResult(call, "");
    const char* found = SearchExecutable(name);
    if (found == nullptr) return SetResult(call, "");
    char path[MaxPath];
    CopyPath(path, found);
    // A failed attempt may have altered `path`, so the name is copied again as the search found
    // it.
    if (MakeFullPath(path, true) == nullptr) CopyPath(path, found);
    return SetResult(call, path);
}

int FnUnique(FunctionCall& call) {
    char dir[MaxPath];
    FileArgument(call, dir);
    if (dir[0] == '\0') {
        const DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
        // When the buffer is too small the call returns the size it needs, so a value of sizeof
        // dir or more means that `dir` holds no directory.
        if (n == 0 || n >= sizeof dir) return static_cast<int>(GetLastError());
    } else if (MakeFullPath(dir, false) == nullptr) {
        return -ResultError;
    }
    char name[MAX_PATH + 1];
    // With 0 as the number, Windows picks a free name and creates the file empty. The file
    // therefore already exists when the name is returned.
    if (GetTempFileNameA(dir, "KIV", 0, name) == 0) return static_cast<int>(GetLastError());
    return SetResult(call, name);
}

namespace {

constexpr size_t SelectArea = 65520 - 255; // bytes of lines @SELECT holds
constexpr size_t SelectIndexStep = 256;     // line positions are added in steps of this many
constexpr size_t SelectLineMax = 260;
constexpr size_t SelectTitleMax = 79;

// Keeps breaks from being recorded while a list is read.
class IgnoreBreakScope {
public:
    // The old value is kept rather than assumed to be 0, and it comes back on the early error
    // returns too.
    IgnoreBreakScope() : saved_(Shell.IgnoreBreak) { Shell.IgnoreBreak = 1; }
    ~IgnoreBreakScope() { Shell.IgnoreBreak = saved_; }
    IgnoreBreakScope(const IgnoreBreakScope&) = delete;
    IgnoreBreakScope& operator=(const IgnoreBreakScope&) = delete;

private:
    long saved_;
};

// Standard input read to its end becomes a copy of standard output, so that what follows
// reads the console.
void StandardInputFromOutput() {
    HANDLE self = GetCurrentProcess();
    HANDLE copy = nullptr;
    // The copy is inheritable, so child processes can use it as their input. If the duplication
    // fails, standard input stays as it was.
    if (DuplicateHandle(self, GetStdHandle(STD_OUTPUT_HANDLE), self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        SetStdHandle(STD_INPUT_HANDLE, copy);
    }
}

} // namespace

int FnSelect(FunctionCall& call) {
    // The file, a comma, then top, left, bottom and right with blanks or commas between
    // them, any commas, and the title (the rest).
    char name[FunctionBufferSize];
    const char* p = call.args;
    TakeField(p, name, sizeof name);
    RemoveQuotes(name);
    int32_t corners[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) p = SkipSeparator(p);
        if (!ReadInt32(p, corners[i])) return FnInvalidParameter;
    }
    const int32_t top = corners[0], left = corners[1], bottom = corners[2], right = corners[3];
    // The space inside the frame is the difference less one, so corners 5, 10, 7, 12 leave one row
    // and one column, the least accepted.
    if (int64_t{bottom} - top < 2 || int64_t{right} - left < 2) return FnInvalidParameter;
    while (*p == ',') ++p;
    char title[SelectTitleMax + 1];
    const std::string_view rest(p);
    const size_t titleLength = rest.size() < SelectTitleMax ? rest.size() : SelectTitleMax;
    std::memcpy(title, rest.data(), titleLength);
    title[titleLength] = '\0';

    // The lines, one after another with their NULs, and where each one starts.
    std::vector<char> area;
    // Offsets, not pointers, are kept while `area` is being filled; the pointers are made once it
    // no longer changes.
    std::vector<size_t> starts;
    {
        // The block ends before the list is shown, so by then the file is closed and the previous
        // break setting is back.
        IgnoreBreakScope quiet;
        const int h = OpenLines(name);
        if (h < 0) return static_cast<int>(GetLastError());
        TransientFile file(h);
        LineReader reader(h);
        area.reserve(SelectArea);
        char line[SelectLineMax + 1];
        for (;;) {
            const int got = reader.Next(line, sizeof line);
            if (got < 0) return static_cast<int>(GetLastError());
            if (got == 0) break;
            const size_t n = std::strlen(line) + 1;
            // The terminators count towards the limit of 65265 bytes. A file that doesn't fit is
            // refused as a whole rather than shown in part.
            if (area.size() + n > SelectArea) return FnNotEnoughMemory;
            if (starts.size() == starts.capacity()) starts.reserve(starts.size() + SelectIndexStep);
            starts.push_back(area.size());
            area.insert(area.end(), line, line + n);
        }
        if (h == 0) StandardInputFromOutput();
    }
    // The popup is not opened with an empty list.
    if (starts.empty()) return ErrFileEmpty;
    std::vector<const char*> entries;
    entries.reserve(starts.size());
    for (const size_t start : starts) entries.push_back(area.data() + start);

    int count = static_cast<int>(entries.size());
    PickClose closed = PickNothing;
    const int chosen = PopupSelect(top, left, bottom - top - 1, right - left - 1, entries.data(), count, 0, title, closed);
    Shell.IgnoreBreak = 0;
    if (closed == PickBreak) AbortCommand();
    // A negative choice means that no line was picked, and the result is empty. The entries point
    // into `area`, which must live until the result is written.
    return SetResult(call, chosen >= 0 ? entries[static_cast<size_t>(chosen)] : "");
}
