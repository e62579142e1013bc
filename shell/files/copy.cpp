/*
 * Copies and moves files and directory trees. Each command turns its text into a CopyJob, makes
 * the target a full path and loops over the matches of each source. The loop builds a target name,
 * applies switches and prompts, then transfers the file: COPY through CopyOneFile, MOVE by
 * renaming first and copying when that does not succeed. The job is shared by all levels of the
 * walk; its target, flags and append offset change from file to file, so the loops must restore or
 * rebuild them. Breaks end at the command's RecoveryPoint, after which descriptions are written
 * and the total is shown.
 */
#include "shell/files/copy.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "shell/config/config.h"
#include "shell/core/ask.h"
#include "shell/core/breaks.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/files/dates.h"
#include "shell/files/descriptions.h"
#include "shell/files/dir.h"
#include "shell/files/find.h"
#include "shell/files/paths.h"
#include "shell/files/ranges.h"
#include "shell/files/selection.h"
#include "shell/files/switches.h"
#include "shell/text/chars.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"

namespace {

constexpr const char* CopyUsage = "[/A:-rhsda /CHMNPQRSTUV] ?...[/AB] ?[/AB]";
constexpr const char* MoveUsage = "[/A:-rhsda /CDFHMNPQRSTUV] ?[... ?]";
// A letter's index here is its bit in the parsed mask. The two strings order their letters
// differently, so a mask means nothing until MapSwitches has translated it with its own string.
constexpr const char* CopyAllowed = "*ABCHMNPQRSTUVY";
constexpr const char* MoveAllowed = "*CDFHMNPQRSTUV";
constexpr uint32_t ErrAccessDenied = 5;
constexpr uint32_t ErrPathNotFound = 3;
constexpr size_t FileBufferSize = 65520;
constexpr size_t DeviceBufferSize = 1024;
constexpr size_t VerifyBlock = 64 * 1024;
constexpr char CtrlZ = 0x1A;

// The switches of both commands, whatever letter position they have in each allowed string.
enum JobSwitch : uint32_t {
    SwAttributes = 0x0001, // "/A:" given
    SwC = 0x0002,          // only targets that exist and are older
    SwD = 0x0004,          // MOVE: the target must be a directory
    SwH = 0x0008,          // hidden and system files too
    SwM = 0x0010,          // only files with the archive bit
    SwN = 0x0020,          // show, change nothing
    SwP = 0x0040,          // ask before each file
    SwQ = 0x0080,          // no file lines, no total
    SwR = 0x0100,          // ask before replacing
    SwS = 0x0200,          // subdirectories
    SwT = 0x0400,          // the total only
    SwU = 0x0800,          // only targets missing or older
    SwV = 0x1000,          // verify
    // Working state rather than a letter: CheckTarget sets it for one file and ShowAndAsk reads
    // it, so it has to be cleared before the next file.
    SwTargetExists = 0x10000, // the current target exists and is to be replaced (with /R)
    SwWholeDir = 0x20000,     // MOVE: moving a whole directory
};

uint32_t LetterSwitch(char letter) {
    switch (letter) {
    case 'C': return SwC;
    case 'D': return SwD;
    case 'H': return SwH;
    case 'M': return SwM;
    case 'N': return SwN;
    case 'P': return SwP;
    case 'Q': return SwQ;
    case 'R': return SwR;
    case 'S': return SwS;
    case 'T': return SwT;
    case 'U': return SwU;
    case 'V': return SwV;
    default: return 0; // A, B (modes) and the accepted no-effect letters F, Y
    }
}

// The parsed letter mask of `allowed` as JobSwitch bits.
uint32_t MapSwitches(uint32_t mask, const char* allowed) {
    // Bit 0 belongs to the leading "*". For the rest, C is index 3 in the COPY string and index 1
    // in the MOVE string; masks 0x08 and 0x02 both come out as SwC.
    uint32_t out = (mask & 1) ? uint32_t{SwAttributes} : 0u;
    for (size_t i = 1; allowed[i] != '\0'; ++i)
        if (mask & (1u << i)) out |= LetterSwitch(allowed[i]);
    // A question needs its file line in front of it, so /P overrules the switches that hide that
    // line.
    if (out & SwP) out &= ~(SwQ | SwT);
    return out;
}

using PathBuffer = std::array<char, MaxPath>;

// Text longer than MaxPathText is cut, and the result is terminated in either case.
void Put(PathBuffer& buf, std::string_view text) {
    const size_t n = std::min(text.size(), MaxPathText);
    std::memcpy(buf.data(), text.data(), n);
    buf[n] = '\0';
}

bool HasWildcard(std::string_view s) { return s.find_first_of("[?*") != std::string_view::npos; }

bool IsDirectory(const char* path) {
    const DWORD a = GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass as a directory.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Length of the part that must not be trimmed or created: 3 for "C:\x", 2 for "C:x", 1 for "\x", 0
// for "x". For "\\srv\share\dir" it is 12, which includes the separator after the share name.
size_t RootLength(std::string_view p) {
    if (IsUncPath(p)) {
        size_t at = p.find_first_of("\\/", 2);
        if (at == std::string_view::npos) return p.size();
        at = p.find_first_of("\\/", at + 1);
        return at == std::string_view::npos ? p.size() : at + 1;
    }
    if (p.size() >= 3 && p[1] == ':' && IsPathSeparator(p[2])) return 3;
    if (p.size() >= 2 && p[1] == ':') return 2;
    return IsPathSeparator(p.empty() ? 0 : p[0]) ? 1 : 0;
}

// "C:\a\\" becomes "C:\a", while "C:\" stays whole because its length equals its root length.
void TrimSeparators(std::string& p) {
    const size_t root = RootLength(p);
    while (p.size() > root && IsPathSeparator(p.back())) p.pop_back();
}

// Create `dir` with any missing parents.
void CreateDirectories(const std::string& dir) {
    // A directory that is there already counts as success and ends the recursion.
    if (CreateDirectoryA(dir.c_str(), nullptr) || IsDirectory(dir.c_str())) return;
    const size_t cut = dir.find_last_of("\\/");
    // Stops at the root: in "C:\a" the last separator is at 2, below the root length of 3, so
    // there is no parent to make.
    if (cut == std::string::npos || cut < RootLength(dir)) return;
    CreateDirectories(dir.substr(0, cut));
    // The second try comes after the parents exist. Its result is not returned; callers test the
    // directory itself.
    CreateDirectoryA(dir.c_str(), nullptr);
}

std::string Joined(std::string_view dir, std::string_view name) {
    std::string s(dir);
    // No separator is added after a colon, since "C:" plus "name" must stay relative to the
    // drive's current directory.
    if (!s.empty() && !IsPathSeparator(s.back()) && s.back() != ':') s += '\\';
    s += name;
    return s;
}

// The directory part without its trailing separator (the root keeps it).
std::string DirectoryOf(std::string_view path) {
    std::string dir(PathPart(path));
    TrimSeparators(dir);
    return dir;
}

// The packed DOS date << 16 | time of a file time, in local time.
uint32_t DosStamp(const FILETIME& ft) {
    // DOS times count in two-second steps, so files written within the same step compare as equal.
    // A time that cannot be converted gives 0 and ranks as the oldest.
    FILETIME local;
    WORD date = 0, time = 0;
    if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToDosDateTime(&local, &date, &time)) return 0;
    // With the date in the high half, a plain integer comparison orders by date and then by time:
    // noon on 1 January 2000 is 0x2821 and 0x6000, together 0x28216000.
    return (static_cast<uint32_t>(date) << 16) | time;
}

bool FindTarget(const char* target, WIN32_FIND_DATAA& data) {
    HANDLE h = FindFirstFileA(target, &data);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    // A directory of that name is not a file to be replaced, so it counts as no target; `data` is
    // to be used only after true.
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Free bytes of the drive of `path`; -1 for UNC paths, network drives and failures.
int64_t FreeSpace(const std::string& path) {
    // A path without a drive letter has no root to ask about here and gets -1, which callers must
    // keep apart from 0 free bytes.
    if (IsUncPath(path) || path.size() < 2 || path[1] != ':') return -1;
    const char root[4] = {path[0], ':', '\\', '\0'};
    if (GetDriveTypeA(root) == DRIVE_REMOTE) return -1;
    ULARGE_INTEGER avail, total, freeBytes;
    if (!GetDiskFreeSpaceExA(root, &avail, &total, &freeBytes)) return -1;
    return static_cast<int64_t>(freeBytes.QuadPart);
}

// A raw handle closed when it goes out of scope (standard handles are borrowed).
struct OsFile {
    HANDLE h = INVALID_HANDLE_VALUE;
    bool borrowed = false;
    OsFile() = default;
    OsFile(const OsFile&) = delete;
    OsFile& operator=(const OsFile&) = delete;
    ~OsFile() { close(); }
    // Both failure values are tested because CreateFile reports failure with INVALID_HANDLE_VALUE,
    // while GetStdHandle can also give null.
    bool open() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    void close() {
        if (open() && !borrowed) CloseHandle(h);
        // Resetting the handle makes a second close harmless, which matters because PartialTarget
        // may close the file before the destructor does.
        h = INVALID_HANDLE_VALUE;
    }
};

// A partial new target is taken away when its copy does not finish (also when a break
// unwinds through the copy).
struct PartialTarget {
    const char* path = nullptr;
    OsFile* file = nullptr;
    bool armed = false;
    ~PartialTarget() {
        if (!armed) return;
        // The order matters: the target was opened without sharing, so it must be closed before it
        // can be deleted, and a read-only attribute would make the deletion fail.
        file->close();
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path);
    }
};

bool IsConsoleDevice(const char* name) { return EqualsNoCase(NamePart(name), "CON"); }

// Reads the finished target through to its end and reports the first read error; the data itself
// is not compared with the source.
int VerifyTarget(const char* target) {
    // Makes a drive error come back as a failed call instead of a system dialog. The mode belongs
    // to the whole process, so the old one is put back before returning.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    OsFile f;
    // Without buffering the reads go to the drive and are not answered from the system's file
    // cache, which may still hold the data just written.
    f.h = CreateFileA(target, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_NO_BUFFERING, nullptr);
    int result = 0;
    if (!f.open()) {
        result = ReportError(0, target);
    } else {
        // Unbuffered reads need a sector-aligned buffer; a page-aligned block is.
        void* block = VirtualAlloc(nullptr, VerifyBlock, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (block == nullptr) {
            result = ReportError(8);
        } else {
            DWORD got = 0;
            for (;;) {
                // Unbuffered reads also need a length that is a multiple of the sector size, so
                // VerifyBlock cannot be changed to an arbitrary number.
                if (!ReadFile(f.h, block, static_cast<DWORD>(VerifyBlock), &got, nullptr)) {
                    result = ReportError(0, target);
                    break;
                }
                if (got == 0) break;
            }
            VirtualFree(block, 0, MEM_RELEASE);
        }
    }
    SetErrorMode(oldMode);
    return result;
}

} // namespace

void BuildTargetName(std::span<char> out, const char* pattern, const char* source) {
    if (out.empty()) return;
    const std::string_view pat = NamePart(pattern);
    const std::string_view src = NamePart(source);
    std::string result(PathPart(pattern));
    size_t j = 0;
    for (size_t i = 0; i < pat.size();) {
        const char c = pat[i];
        if (c == '*') {
            // Pattern characters between "*" and the next dot have no effect: "*abc.txt" works
            // like "*.txt".
            ++i;
            while (i < pat.size() && pat[i] != '.') ++i;
            // When no dot follows, the star takes the whole rest of the name with its dots, so "*"
            // turns "a.b.c" into "a.b.c".
            const bool dotFollows = i < pat.size();
            while (j < src.size() && !(dotFollows && src[j] == '.')) result += src[j++];
        } else if (c == '?') {
            if (j < src.size() && src[j] != '.') result += src[j++];
            ++i;
        } else if (c == '.') {
            while (j < src.size() && src[j] != '.') ++j;
            // The rest of this part of the source name is passed over together with its dot, so
            // the next pattern part lines up with the next name part.
            if (j < src.size()) ++j;
            result += '.';
            ++i;
        } else {
            result += c;
            // A literal uses up one source character, which keeps later "?" marks at their column.
            if (j < src.size() && src[j] != '.') ++j;
            ++i;
        }
    }
    const size_t nameStart = PathPart(pattern).size();
    // "*.*" on "makefile" first gives "makefile." and the dot is dropped here. A name ending in
    // two dots is left alone, so ".." survives.
    if (result.size() > nameStart && result.back() == '.' &&
        !(result.size() >= nameStart + 2 && result[result.size() - 2] == '.'))
        result.pop_back();
    // Cut to what fits in `out` with its NUL.
    const size_t n = std::min({result.size(), MaxPathText, out.size() - 1});
    std::memcpy(out.data(), result.data(), n);
    out[n] = '\0';
}

int CopyOneFile(const char* target, const char* source, uint32_t flags, int64_t& appendOffset) {
    // Tested before anything is opened: cutting the target for overwriting would otherwise destroy
    // the source.
    if (lstrcmpiA(source, target) == 0) return ReportError(ErrCopyToItself, source);
    constexpr uint32_t Modes = CopySourceText | CopySourceBinary | CopyTargetText | CopyTargetBinary;
    // A single mode given for one side holds for the other side too: CopySourceText alone also
    // turns on CopyTargetText. With two or more bits the caller has decided both sides, and with
    // none the later defaults apply.
    if (std::popcount(flags & Modes) == 1) {
        if (flags & CopySourceText) flags |= CopyTargetText;
        if (flags & CopySourceBinary) flags |= CopyTargetBinary;
        if (flags & CopyTargetText) flags |= CopySourceText;
        if (flags & CopyTargetBinary) flags |= CopySourceBinary;
    }
    const bool sourceDevice = (flags & (CopySourceDevice | CopySourcePipe)) != 0;
    const bool targetDevice = (flags & (CopyTargetDevice | CopyTargetPipe)) != 0;
    // A device such as the keyboard has no natural end, so unless binary was asked for, a Ctrl-Z
    // ends the input.
    if (sourceDevice && !(flags & CopySourceBinary)) flags |= CopySourceText;
    const DWORD sourceAttrs = sourceDevice ? 0 : GetFileAttributesA(source);
    const DWORD keptBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           ((flags & CopyKeepReadOnly) ? FILE_ATTRIBUTE_READONLY : 0);
    // The archive bit is set on every target. A source with 0x03 (read-only and hidden) gives
    // 0x22, or 0x23 with CopyKeepReadOnly.
    const DWORD targetAttrs =
        ((sourceAttrs == INVALID_FILE_ATTRIBUTES ? 0 : sourceAttrs) & keptBits) | FILE_ATTRIBUTE_ARCHIVE;

    // The usual case: let the system copy the whole file.
    if ((flags & CopyOverwrite) && !sourceDevice && !targetDevice &&
        !(flags & (CopySourceText | CopyTargetText)) && !IsConsoleDevice(source)) {
        // Text mode and appending need the loop further down, since this call can neither stop at
        // a Ctrl-Z nor start in the middle of a file. FALSE allows an existing target to be
        // replaced.
        if (!CopyFileA(source, target, FALSE)) return ReportError(0, target);
        // The system call carries over the source's attributes, so read-only has to be taken off
        // again unless it is to be kept.
        SetFileAttributesA(target, targetAttrs);
        return (flags & CopyVerify) ? VerifyTarget(target) : 0;
    }

    if (targetDevice) {
        // A device has no old contents to keep or cut, so it is treated as overwritten, and it
        // gets text mode unless one side is binary.
        flags |= CopyOverwrite;
        if (!(flags & (CopySourceBinary | CopyTargetBinary))) flags |= CopySourceText | CopyTargetText;
    }
    const size_t size = (flags & CopySourceDevice) ? DeviceBufferSize : FileBufferSize;
    std::vector<char> buffer(size + 1);

    OsFile in;
    if ((flags & CopySourceDevice) && IsConsoleDevice(source)) {
        in.h = GetStdHandle(STD_INPUT_HANDLE);
        // The handle belongs to the shell, which still needs it after this copy.
        in.borrowed = true;
    } else {
        // Other programs may go on writing to a device, but a file is held against writers while
        // it is being read.
        const DWORD share = sourceDevice ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
        in.h = CreateFileA(source, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (!in.open()) return ReportError(0, source);

    OsFile out;
    const bool overwrite = (flags & CopyOverwrite) != 0;
    if ((flags & CopyTargetDevice) && IsConsoleDevice(target)) {
        out.h = GetStdHandle(STD_OUTPUT_HANDLE);
        out.borrowed = true;
    } else if (targetDevice) {
        out.h = CreateFileA(target, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    } else {
        // OPEN_ALWAYS and a cut rather than CREATE_ALWAYS, which refuses hidden targets.
        out.h = CreateFileA(target, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
        // The position is 0 right after opening, so setting the end of file here empties the
        // target. When appending, the old text must stay.
        if (out.open() && overwrite) SetEndOfFile(out.h);
    }
    if (!out.open()) return ReportError(0, target);
    // Declared after `out`, so it is destroyed first, while its pointer to that file is still
    // valid. Only an overwritten file is armed: a device cannot be deleted, and an append target
    // holds earlier text.
    PartialTarget partial{target, &out, overwrite && !targetDevice};

    // Where appended data goes: after the text already there.
    const bool appending = (flags & CopyAppend) != 0;
    if (appending && !overwrite && !targetDevice) {
        int64_t at = appendOffset;
        // Zero means the end of the text is not known yet. That is so for an existing target, and
        // after a first file that went through CopyFileA, which does not update the offset. Later
        // calls use the value they are handed.
        if (at == 0) {
            LARGE_INTEGER end{};
            GetFileSizeEx(out.h, &end);
            at = end.QuadPart;
            // Text ends at the first Ctrl-Z, and new text has to start on top of it: in a 100-byte
            // file with Ctrl-Z at offset 99, the append begins at 99. For a binary source the full
            // length counts.
            if (!(flags & CopySourceBinary)) {
                int64_t pos = 0;
                DWORD got = 0;
                while (ReadFile(out.h, buffer.data(), static_cast<DWORD>(size), &got, nullptr) && got > 0) {
                    const void* z = std::memchr(buffer.data(), CtrlZ, got);
                    if (z != nullptr) {
                        at = pos + (static_cast<const char*>(z) - buffer.data());
                        break;
                    }
                    pos += got;
                }
            }
            appendOffset = at;
        }
        LARGE_INTEGER move{};
        move.QuadPart = at;
        // The scan has moved the file position, so it must be set explicitly even when the text
        // runs to the end of the file.
        SetFilePointerEx(out.h, move, nullptr, FILE_BEGIN);
    }

    const bool sourceText = (flags & CopySourceText) != 0;
    const bool targetText = (flags & CopyTargetText) != 0;
    int result = 0;
    bool ok = true;
    for (;;) {
        PollBreak();
        DWORD got = 0;
        if (!ReadFile(in.h, buffer.data(), static_cast<DWORD>(size), &got, nullptr)) {
            const DWORD error = GetLastError();
            // A pipe whose writer has closed reports an error instead of a zero-length read; both
            // are taken as the normal end.
            if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) {
                result = ReportError(error, source);
                ok = false;
                break;
            }
            got = 0;
        }
        size_t n = got;
        bool finish = n == 0;
        if (sourceText) {
            const void* z = std::memchr(buffer.data(), CtrlZ, n);
            if (z != nullptr) {
                // The Ctrl-Z and everything behind it are left out. If it is the first byte, n
                // becomes 0, and for a text target the block consists of the closing Ctrl-Z alone.
                n = static_cast<size_t>(static_cast<const char*>(z) - buffer.data());
                finish = true;
            }
        }
        size_t write = n;
        // For a file a short read already is the end, so the Ctrl-Z can go out with the last
        // block. A device may return one line at a time, so there a short read says nothing about
        // the end.
        if (targetText && (finish || (got < size && !(flags & CopySourceDevice)))) {
            if (!(flags & CopyTargetDevice)) buffer[write++] = CtrlZ;
            finish = true;
        }
        if (write > 0) {
            DWORD done = 0;
            if (!WriteFile(out.h, buffer.data(), static_cast<DWORD>(write), &done, nullptr) || done < write) {
                // A failed write to a device just ends the copy without an error. For other
                // targets a short write counts as a full disk.
                if (!(flags & CopyTargetDevice)) {
                    ReportError(ErrDiskSpace, target);
                    result = CopyDiskFull;
                    ok = false;
                }
                break;
            }
            // Counts n and not `write`: from offset 100, 40 bytes and a Ctrl-Z move the offset to
            // 140, where the Ctrl-Z sits.
            if (appending) appendOffset += static_cast<int64_t>(n); // a closing Ctrl-Z is written over next
        }
        if (finish) break;
    }
    if (appending && !targetDevice) SetEndOfFile(out.h); // nothing stale after the appended text
    in.close();
    // After a failed append the target stays, since deleting it would also lose what earlier
    // sources put there.
    if (ok || appending) partial.armed = false;
    out.close();
    // A device source has no attributes to hand on, so the target keeps those it was created with.
    if (!targetDevice && (ok || appending) && !sourceDevice) SetFileAttributesA(target, targetAttrs);
    if (!ok) return result;
    return ((flags & CopyVerify) && !(flags & CopyTargetDevice)) ? VerifyTarget(target) : 0;
}

namespace {

// The descriptions that go along with the files, gathered per pair of directories so each
// description file is read and written once for all the files between them.
class DescriptionBatch {
public:
    DescriptionBatch() = default;
    DescriptionBatch(const DescriptionBatch&) = delete;
    DescriptionBatch& operator=(const DescriptionBatch&) = delete;
    // Covers the returns that come before an explicit Flush, so gathered pairs are not lost.
    ~DescriptionBatch() { Flush(); }

    void Add(const char* source, const char* target) {
        const std::string_view from = PathPart(source), to = PathPart(target);
        // A change of either directory closes the group: the pairs so far are written out before
        // the new names are stored.
        if (!known_ || !EqualsNoCase(from, sourceDir_) || !EqualsNoCase(to, targetDir_)) {
            Flush();
            sourceDir_.assign(from);
            targetDir_.assign(to);
            known_ = true;
            // Most directories have no description file: nothing is gathered for them.
            const std::string file = sourceDir_ + CurrentDescriptionName();
            // Looked up once per pair of directories instead of once per file.
            haveFile_ = GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES;
        }
        if (haveFile_) pairs_.emplace_back(source, target);
    }
    void Flush() {
        if (!pairs_.empty()) CopyDescriptions(pairs_);
        pairs_.clear();
        // Forgetting the pair makes the next Add look for the description file again, as it may
        // have appeared or gone in the meantime.
        known_ = false;
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::string sourceDir_, targetDir_;
    bool known_ = false;
    bool haveFile_ = false;
};

// The state of one source argument of COPY or MOVE.
struct CopyJob {
    bool move = false;
    uint32_t switches = 0;
    // Changes during the loop: after the first file CopyOverwrite can give way to CopyAppend.
    uint32_t copyFlags = 0;
    uint32_t searchFlags = 0;
    unsigned long count = 0;
    // 0 means the end of the target's text still has to be found; see CopyOneFile.
    int64_t appendOffset = 0;
    bool appendStarted = false; // a first file has gone to the append target
    bool stopAll = false;       // a break, Esc or full disk: no further sources
    bool diskFull = false;
    std::string namePattern;    // the source argument's name part, kept for subdirectories
    std::string firstArgument;  // the first source as written
    std::string targetSpec;     // may become the fixed append target
    FileRanges ranges;
    DescriptionBatch descriptions;
};

// StepEndLoop ends just the search that is running, and subdirectories and later sources still
// follow. StepStopAll ends the whole command.
enum FileStep { StepNext, StepEndLoop, StepStopAll };

// Name of a directory's subdirectories, gathered before any of them is worked on.
std::vector<std::string> Subdirectories(const std::string& dir, uint32_t kinds) {
    // Work on a subdirectory can create and remove directories, which would disturb a search still
    // running over the same parent.
    std::vector<std::string> names;
    PathBuffer spec{};
    Put(spec, Joined(dir, "*"));
    FileEntry entry;
    PathBuffer found{};
    const uint32_t flags = FindDirsOnly | FindPrivate | FindQuiet | FindSkipDots | AttrDirectory | kinds;
    for (int r = FindFile(FindFirst, spec.data(), flags, entry, found); r != 0;
         r = FindFile(FindNext, spec.data(), flags, entry, found))
        names.emplace_back(entry.data.cFileName);
    return names;
}

// Decide about an existing target under /C, /R and /U: false skips the file.
bool CheckTarget(CopyJob& job, const char* target, const WIN32_FIND_DATAA& source, bool appendingToTarget) {
    // Cleared before any return, or a file without an existing target would inherit the question
    // of the one before it.
    job.switches &= ~SwTargetExists;
    if (!(job.switches & (SwC | SwR | SwU))) return true;
    WIN32_FIND_DATAA existing;
    // A missing target rules a file out under /C, which wants existing ones; /U and /R let it
    // through.
    if (!FindTarget(target, existing)) return !(job.switches & SwC);
    if (job.switches & (SwC | SwU)) {
        // Equal stamps skip the file too, so running the same /U copy twice transfers nothing the
        // second time.
        if (DosStamp(source.ftLastWriteTime) <= DosStamp(existing.ftLastWriteTime)) return false;
    }
    // Adding to a target that this command has already started is no replacement, so it raises no
    // question.
    if ((job.switches & SwR) && !appendingToTarget) job.switches |= SwTargetExists;
    return true;
}

// The file line and the prompt: StepNext to go on, or a skip / end signalled through
// `skip`.
FileStep ShowAndAsk(CopyJob& job, const char* source, const char* arrow, const char* target, bool& skip) {
    skip = false;
    const bool exists = (job.switches & SwTargetExists) != 0;
    // An existing target under /R shows its line even with /Q or /T, because the question is
    // printed behind it.
    const bool show = !(job.switches & (SwQ | SwT)) || exists;
    if (show) PrintFormatted("%s%s%s", source, arrow, target);
    if ((job.switches & SwP) || exists) {
        const int answer = AskYesNo(exists ? " (Replace)" : "", true);
        if (answer == 'R') {
            // "R" answers yes for this file and drops /P and /R, so the remaining files go through
            // without questions.
            job.switches &= ~(SwP | SwR);
        } else if (answer == 'N') {
            skip = true;
        } else if (answer != 'Y') {
            return StepEndLoop; // Esc, or the end of the input
        }
    } else if (show) {
        // Needed only when nothing was asked; AskYesNo ends its own line.
        PutNewline();
    }
    return StepNext;
}

uint32_t SearchFlagsFor(uint32_t switches) {
    uint32_t flags = FindPrivate | FindSelectAttrs | FindApplyRanges;
    // With /A: hidden and system files must be part of the search, or the selection could not pick
    // them.
    if (switches & (SwH | SwAttributes)) flags |= AttrHidden | AttrSystem;
    return flags;
}

// ---- COPY -----------------------------------------------------------------------------

// After a file: a target without wildcards collects every further match, and a wildcard
// target that is being appended to keeps the first name it gave.
void AfterCopiedFile(CopyJob& job, const char* target) {
    const bool appending = (job.copyFlags & CopyAppend) != 0;
    if (!(job.copyFlags & (CopyTargetDevice | CopyTargetPipe))) {
        // For "copy *.txt all.txt" the first match overwrites all.txt, and from here on every
        // further match is appended to it.
        if (!HasWildcard(NamePart(job.targetSpec))) {
            job.copyFlags |= CopyAppend;
        } else if (appending && !job.appendStarted) {
            // For "copy a+b *.*" the first file gives the target the name a. The fixed name
            // replaces the pattern, or b would go to a target of its own.
            job.targetSpec = target;
        }
    }
    if (job.copyFlags & CopyAppend) {
        // The two flags are together only for the first file of a join, which replaces the old
        // target; left on, CopyOverwrite would wipe out the first file at the second.
        job.copyFlags &= ~CopyOverwrite;
        job.appendStarted = true;
    }
}

FileStep CopyEntry(CopyJob& job, const char* source, const WIN32_FIND_DATAA* data) {
    // CheckTarget does this too, but it is not called for devices.
    job.switches &= ~SwTargetExists;
    const bool targetDevice = (job.copyFlags & (CopyTargetDevice | CopyTargetPipe)) != 0;
    const bool sourceDevice = (job.copyFlags & (CopySourceDevice | CopySourcePipe)) != 0;
    PathBuffer target{};
    if (targetDevice) {
        Put(target, job.targetSpec);
    } else {
        BuildTargetName(target, job.targetSpec.c_str(), source);
    }
    const bool appending = (job.copyFlags & CopyAppend) != 0;
    if (data != nullptr && !targetDevice && !CheckTarget(job, target.data(), *data, appending && job.appendStarted))
        return StepNext;
    // Without append the equal names fall through to CopyOneFile, which reports them. With append,
    // a source met after the target was started has already been overwritten, which is what the
    // message tells.
    if (lstrcmpiA(source, target.data()) == 0) {
        if (appending && job.appendStarted && !EqualsNoCase(job.firstArgument, source))
            ReportError(ErrContentsLost, source);
        // In "copy a+b a" the first source is already in place, so it is not copied or counted;
        // marking the append as started lets b go behind it.
        if (appending) {
            // The target already holds this file's text: later sources are added after it.
            AfterCopiedFile(job, target.data());
            return StepNext;
        }
    }
    bool skip = false;
    const char* arrow = appending && job.appendStarted ? " =>> " : " => ";
    if (ShowAndAsk(job, source, arrow, target.data(), skip) == StepEndLoop) return StepEndLoop;
    if (skip) return StepNext;
    if (!(job.switches & SwN)) {
        const int rc = CopyOneFile(target.data(), source, job.copyFlags, job.appendOffset);
        if (rc == ResultBreak || rc == CopyDiskFull) {
            // Kept apart from a break because the command returns a different result for each.
            job.diskFull = rc == CopyDiskFull;
            return StepStopAll;
        }
        if (rc != 0) return StepNext; // a failed file starts no append onto the old target
        ++job.count;
        // An appended target is made of several files, so no single source's description is passed
        // on.
        if (!sourceDevice && !targetDevice && !appending) job.descriptions.Add(source, target.data());
    } else {
        ++job.count;
    }
    AfterCopiedFile(job, target.data());
    return StepNext;
}

// One source (a pattern or a device) into the job's target; with /S the subdirectories too.
// Returns 0 or 2; job.stopAll tells a break, Esc-free stop or full disk.
int CopyLoop(CopyJob& job, const std::string& sourceSpec, bool sourceIsDevice, int depth) {
    // At each level the target arrives as a bare directory, is created and then gets its pattern:
    // "D:\dst" becomes "D:\dst\*.*".
    if (job.switches & SwS) {
        std::string dir = job.targetSpec;
        TrimSeparators(dir);
        if (!(job.switches & SwN)) CreateDirectories(dir);
        if (!(job.switches & SwN) && !IsDirectory(dir.c_str())) return ReportError(ErrPathNotFound, dir.c_str());
        job.targetSpec = Joined(dir, "*.*");
    }
    // Saved now because the recursion below overwrites job.targetSpec.
    const std::string targetDir = DirectoryOf(job.targetSpec);
    if (sourceIsDevice) {
        // A device has no directory entry: the null data skips the date and existence checks.
        if (CopyEntry(job, sourceSpec.c_str(), nullptr) == StepStopAll) job.stopAll = true;
        return 0;
    }
    FileEntry entry;
    entry.ranges = job.ranges;
    PathBuffer spec{}, found{};
    Put(spec, sourceSpec);
    // Below the top level an empty match is normal, since the pattern need not occur in every
    // subdirectory.
    const uint32_t flags = job.searchFlags | (depth > 0 ? uint32_t{FindQuiet} : 0u);
    for (int r = FindFile(FindFirst, spec.data(), flags, entry, found); r != 0;
         r = FindFile(FindNext, spec.data(), flags, entry, found)) {
        PollBreak();
        if ((job.switches & SwM) && !(entry.data.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE)) continue;
        const FileStep step = CopyEntry(job, found.data(), &entry.data);
        if (step == StepStopAll) {
            job.stopAll = true;
            return 0;
        }
        if (step == StepEndLoop) break;
    }
    // The search is given up before going down, so nested levels do not each hold one.
    entry.search.reset();
    if (job.switches & SwS) {
        const std::string sourceDir = DirectoryOf(sourceSpec);
        for (const std::string& name : Subdirectories(sourceDir, job.searchFlags & (AttrHidden | AttrSystem))) {
            // With "D:\dst\*.*" and the subdirectory "sub", the next level receives "D:\dst\sub"
            // and adds its own "*.*".
            job.targetSpec = Joined(targetDir, name);
            CopyLoop(job, Joined(Joined(sourceDir, name), job.namePattern), false, depth + 1);
            if (job.stopAll) return 0;
        }
        // Puts this level's target back for whatever the caller does next.
        job.targetSpec = Joined(targetDir, "*.*");
    }
    return 0;
}

struct CopySource {
    std::string text;
    int mode = 0; // 'A', 'B' or 0 as given right after it
};

// Blanks around each "+" outside quotes go, so "a + b" is the one argument "a+b".
void JoinPluses(std::string& s) {
    std::string out;
    out.reserve(s.size());
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Inside quotes everything is copied unchanged until the same quote character returns, so
        // a name containing " + " stays whole.
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
            continue;
        }
        if (c == '"' || c == '`') quote = c;
        if (c == '+') {
            while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
            out += c;
            while (i + 1 < s.size() && (s[i + 1] == ' ' || s[i + 1] == '\t')) ++i;
            continue;
        }
        out += c;
    }
    s.swap(out);
}

// The pieces of an argument between "+" signs outside quotes.
std::vector<std::string> SplitPluses(std::string_view word, bool& any) {
    std::vector<std::string> parts(1);
    char quote = 0;
    for (char c : word) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '`') {
            quote = c;
        } else if (c == '+') {
            // Set but not cleared here, so one flag gathers the answer over all words of the
            // command.
            any = true;
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    // "a++b" and "+b" leave no empty names behind. A lone "a+" still sets `any`, so it is treated
    // as a join with one source.
    std::erase_if(parts, [](const std::string& p) { return p.empty(); });
    return parts;
}

uint32_t SourceModeBits(int mode) {
    return mode == 'A' ? uint32_t{CopySourceText} : mode == 'B' ? uint32_t{CopySourceBinary} : 0u;
}

// Recognise a device or pipe name; `name` becomes the device's own name.
uint32_t DeviceKind(std::string& name, bool source) {
    if (IsUncPath(name)) return NamesPipe(name.c_str()) ? uint32_t{source ? CopySourcePipe : CopyTargetPipe} : 0u;
    PathBuffer probe{};
    Put(probe, name);
    if (NamesDevice(probe.data())) {
        name = probe.data();
        return source ? CopySourceDevice : CopyTargetDevice;
    }
    if (NamesPipe(name.c_str())) return source ? CopySourcePipe : CopyTargetPipe;
    return 0;
}

int CopyCommand(char* args) {
    if (args == nullptr) {
        ReportUsage(CopyUsage);
        return 2;
    }
    std::string line(args);
    // Has to come before the words are split, since blanks separate arguments.
    JoinPluses(line);
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    CopyJob job;
    if (int rc = ParseRanges(text.data(), job.ranges, false)) return rc;
    // The selection is shared between commands; clearing it keeps an earlier command's /A: from
    // applying here.
    Selection.requiredAttributes = Selection.excludedAttributes = 0;

    const char sw = Config.SwitchChar ? Config.SwitchChar : '/';
    std::string switchText;
    std::vector<CopySource> words;
    int defaultMode = 0;
    bool firstWord = true;
    uint32_t extra = 0;
    for (char* p = text.data();;) {
        while (*p == ' ' || *p == '\t' || *p == ',') ++p;
        if (*p == '\0') break;
        char* end = ArgumentEnd(p);
        if (*p == sw) {
            // A switch joined to the next source by "+" ("a /A+b"): the "+" starts that source.
            for (char* q = p + 1; q < end; ++q)
                if (*q == '+') {
                    end = q;
                    break;
                }
        }
        const std::string_view word(p, static_cast<size_t>(end - p));
        p = end;
        if (word[0] == sw && word.size() > 1) {
            const char letter = AsciiUpper(word[1]);
            if (EqualsNoCase(word.substr(1), "-Y")) {
                extra |= SwR;
            } else if (word.size() == 2 && (letter == 'A' || letter == 'B')) {
                // In "/B a b" the mode becomes the default for all sources; in "a /A b /B" each
                // letter belongs to the name before it.
                if (firstWord || words.empty()) { // before any name: the mode of every source
                    defaultMode = letter;
                } else if (!words.empty()) {
                    words.back().mode = letter;
                }
            } else {
                // The other switches are collected in a text of their own, so ParseSwitches sees
                // no file names.
                switchText.append(word).append(" ");
            }
        } else {
            words.push_back({std::string(word), 0});
        }
        firstWord = false;
    }
    uint32_t mask = 0;
    if (!switchText.empty() && ParseSwitches(switchText.data(), CopyAllowed, mask, false, CopyUsage) != 0) return 2;
    job.switches = MapSwitches(mask, CopyAllowed) | extra;
    if (job.switches & SwP) job.switches &= ~(SwQ | SwT);
    if (words.empty()) {
        ReportUsage(CopyUsage);
        return 2;
    }

    CopySource target;
    // The last word is the target. With one word the files go to the current directory under their
    // own names.
    if (words.size() >= 2) {
        target = words.back();
        words.pop_back();
    } else if (job.switches & SwS) {
        PathBuffer cwd{};
        if (DriveCurrentDirectory("", false, cwd) != 0) return 2;
        target.text = cwd.data();
    } else {
        target.text = "*.*";
    }
    uint32_t baseFlags = CopyOverwrite;
    if (target.mode == 'A') baseFlags |= CopyTargetText;
    if (target.mode == 'B') baseFlags |= CopyTargetBinary;
    const uint32_t targetKind = DeviceKind(target.text, false);
    baseFlags |= targetKind;
    // A device has neither a date nor contents to be replaced, so both checks are pointless for
    // it.
    if (targetKind) job.switches &= ~(SwR | SwU);
    if (!targetKind) {
        PathBuffer full{};
        Put(full, target.text);
        if (MakeFullPath(full, false) == nullptr) return 2;
        target.text = full.data();
        const bool isDir = IsDirectorySpec(full.data()) != 0;
        // With /S the bare directory is kept, because CopyLoop creates it and adds the pattern
        // itself.
        if (!(job.switches & SwS) && isDir) {
            target.text = Joined(target.text, "*.*");
        } else if (!isDir && IsPathSeparator(target.text.back())) {
            return ReportError(ErrPathNotFound, target.text.c_str());
        }
    }
    if (job.switches & SwV) baseFlags |= CopyVerify;

    // The sources, split at "+", each with the mode in force for it.
    bool plus = false;
    std::vector<CopySource> sources;
    for (const CopySource& w : words) {
        std::vector<std::string> parts = SplitPluses(w.text, plus);
        // A mode belongs to the name right before it: "a+b /B" gives b the mode B and leaves a
        // with the one in force.
        for (size_t i = 0; i < parts.size(); ++i)
            sources.push_back({std::move(parts[i]), i + 1 == parts.size() ? w.mode : 0});
    }
    if (sources.empty()) {
        ReportUsage(CopyUsage);
        return 2;
    }
    int mode = defaultMode;
    if (plus) {
        // Joined files are treated as text, so the Ctrl-Z of one file does not end up in the
        // middle of the result. A leading /B turns that off.
        if (defaultMode != 'B') mode = 'A';
        // CopyOverwrite stays set beside it, so the first source still replaces an old target.
        if (!targetKind) baseFlags |= CopyAppend;
    }
    job.firstArgument = sources.front().text;
    job.searchFlags = SearchFlagsFor(job.switches);
    // The unchanged copy from which the job's target is restored between sources.
    const std::string targetSpec = target.text;
    job.targetSpec = targetSpec;

    int result = 0;
    const bool finished = RecoveryPoint([&] {
        for (size_t i = 0; i < sources.size() && !job.stopAll; ++i) {
            std::string source = sources[i].text;
            if (sources[i].mode != 0) mode = sources[i].mode;
            const uint32_t kind = DeviceKind(source, true);
            if (!kind) {
                PathBuffer full{};
                Put(full, source);
                if (MakeFullPath(full, false) == nullptr) {
                    result = 2;
                    break;
                }
                source = full.data();
                if (IsDirectorySpec(full.data())) source = Joined(source, "*.*");
                // Refuses a target inside the source tree, where the walk would meet its own
                // output: "C:\a\b\" starts with "C:\a\". The added backslash also catches a target
                // equal to the source directory.
                if ((job.switches & SwS) && StartsWithNoCase(job.targetSpec + "\\", PathPart(source))) {
                    ReportError(ErrCopyLoop);
                    result = 2;
                    break;
                }
            }
            // A mode given for a later source also holds for those after it.
            job.copyFlags = (baseFlags & ~(CopySourceText | CopySourceBinary)) | SourceModeBits(mode) | kind;
            // The flags are rebuilt from baseFlags for each source and so contain CopyOverwrite
            // again; after an append has started that would erase the earlier sources.
            if (job.appendStarted) job.copyFlags = (job.copyFlags | CopyAppend) & ~CopyOverwrite;
            job.namePattern = std::string(NamePart(source));
            if (CopyLoop(job, source, kind != 0, 0) != 0) result = 2;
            // In "copy a b c.txt" the append flag is still on after a, so b is added to c.txt.
            // Otherwise the next source starts afresh with the original target.
            if (!(job.copyFlags & CopyAppend)) {
                job.targetSpec = targetSpec;
                job.appendStarted = false;
                job.appendOffset = 0;
            }
        }
    });
    // Outside the recovery block, so files copied before a break still get their descriptions.
    job.descriptions.Flush();
    if (!finished || (job.stopAll && !job.diskFull)) result = ResultBreak;
    // A full disk is an error and not a break, and this must come after the line above.
    if (job.diskFull) result = 2;
    if (!(job.switches & SwQ)) PrintFormatted("%6Lu %s copied\n", job.count, job.count == 1 ? "file" : "files");
    // Copying nothing counts as failure, also when each file was skipped by a switch or an answer.
    if (job.count == 0 && result == 0) result = 2;
    return result;
}

// ---- MOVE -----------------------------------------------------------------------------

FileStep MoveEntry(CopyJob& job, const char* source, const WIN32_FIND_DATAA& data, int matches) {
    PathBuffer target{};
    BuildTargetName(target, job.targetSpec.c_str(), source);
    // A second match under a fixed name would replace the file just moved, and its source is gone,
    // so the loop ends here.
    if (matches > 1 && !HasWildcard(NamePart(job.targetSpec))) {
        ReportError(ErrCantCreate, target.data());
        return StepEndLoop;
    }
    if (!CheckTarget(job, target.data(), data, false)) return StepNext;
    if (lstrcmpiA(source, target.data()) == 0) {
        ReportError(ErrCopyToItself, source);
        return StepEndLoop;
    }
    bool skip = false;
    if (ShowAndAsk(job, source, " -> ", target.data(), skip) == StepEndLoop) return StepEndLoop;
    if (skip) return StepNext;
    if (job.switches & SwN) {
        ++job.count;
        return StepNext;
    }
    const DWORD attrs = data.dwFileAttributes;
    const bool readOnly = (attrs & FILE_ATTRIBUTE_READONLY) != 0;
    // A read-only source could not be deleted after a copy. The attribute goes back on the source
    // if the copy fails, and onto the target if the move succeeds.
    if (readOnly) SetFileAttributesA(source, attrs & ~FILE_ATTRIBUTE_READONLY);
    bool moved = false;
    // With the same first letter the file can usually be renamed in place without copying data.
    // UNC paths both begin with a backslash and so try this too.
    if (AsciiUpper(source[0]) == AsciiUpper(target[0])) {
        moved = MoveFileA(source, target.data()) != 0;
        if (!moved) {
            // Only a target in the way is taken away before the second try.
            const DWORD error = GetLastError();
            if ((error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) && DeleteFileA(target.data()))
                moved = MoveFileA(source, target.data()) != 0;
        }
    }
    if (!moved) {
        // Reached for another drive or after a failed rename. The source is deleted only once this
        // has returned 0, so a failed copy leaves it in place.
        const int rc = CopyOneFile(target.data(), source, job.copyFlags, job.appendOffset);
        if (rc != 0) {
            if (readOnly) SetFileAttributesA(source, attrs);
            if (rc == ResultBreak || rc == CopyDiskFull) {
                job.diskFull = rc == CopyDiskFull;
                return StepStopAll;
            }
            return StepNext;
        }
        SetFileAttributesA(source, attrs & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
        if (!DeleteFileA(source)) ReportError(0, source);
    }
    if (readOnly) SetFileAttributesA(target.data(), attrs);
    ++job.count;
    job.descriptions.Add(source, target.data());
    return StepNext;
}

// Move one source into `targetSpec`; with /S the subdirectories too. Returns 0, 2 or 3.
int MoveLoop(CopyJob& job, const std::string& sourceSpec, std::string targetSpec, bool wholeDir, int depth) {
    const std::string sourceDir = DirectoryOf(sourceSpec);
    bool targetIsDir = IsDirectorySpec(targetSpec.c_str()) != 0;
    // A whole directory needs a directory to go to, also without /D or /S.
    if (!targetIsDir && ((job.switches & (SwD | SwS)) || wholeDir) && !(job.switches & SwN)) {
        TrimSeparators(targetSpec);
        CreateDirectories(targetSpec);
        if (!IsDirectory(targetSpec.c_str())) return ReportError(ErrPathNotFound, targetSpec.c_str());
        // Going by files alone, the description of the directory itself would be left behind.
        if (wholeDir) CopyDescription(sourceDir.c_str(), targetSpec.c_str());
        targetIsDir = true;
    }
    std::string targetDir = targetSpec;
    if (targetIsDir) {
        // The bare directory is kept for the subdirectories, while the files of this level use it
        // with "*.*" added.
        TrimSeparators(targetDir);
        targetSpec = Joined(targetDir, "*.*");
    }
    job.targetSpec = targetSpec;
    // The count runs over the whole command; the difference tells whether this level moved
    // anything.
    const unsigned long before = job.count;
    FileEntry entry;
    entry.ranges = job.ranges;
    PathBuffer spec{}, found{};
    Put(spec, sourceSpec);
    const uint32_t flags = job.searchFlags | (depth > 0 ? uint32_t{FindQuiet} : 0u);
    int matches = 0;
    for (int r = FindFile(FindFirst, spec.data(), flags, entry, found); r != 0;
         r = FindFile(FindNext, spec.data(), flags, entry, found)) {
        PollBreak();
        ++matches;
        if ((job.switches & SwM) && !(entry.data.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE)) continue;
        const FileStep step = MoveEntry(job, found.data(), entry.data, matches);
        if (step == StepStopAll) {
            job.stopAll = true;
            return ResultBreak;
        }
        if (step == StepEndLoop) break;
    }
    // An open search could keep the directory from going away when it is removed below.
    entry.search.reset();
    job.descriptions.Flush(); // before the purge drops the sources' entries
    if (!(job.switches & SwN) && (job.count > before || (job.switches & SwS))) PurgeDescriptions(sourceDir.c_str());
    if (job.switches & SwS) {
        for (const std::string& name : Subdirectories(sourceDir, job.searchFlags & (AttrHidden | AttrSystem))) {
            // Passing true makes the next level create its directory at the target, even where the
            // pattern matches nothing in it.
            const int rc = MoveLoop(job, Joined(Joined(sourceDir, name), job.namePattern), Joined(targetDir, name),
                                    true, depth + 1);
            if (rc != 0) return rc;
        }
        // The subdirectories are done first, so an emptied tree goes from the bottom up.
        // RemoveDirectory refuses a directory that still holds files, which protects those left
        // out by a switch or an answer; a root is not tried at all.
        if (!(job.switches & SwN) && sourceDir.size() > RootLength(sourceDir)) {
            PathBuffer current{};
            // The directory the drive currently stands in is left, even when it is empty.
            const bool isCurrent = DriveCurrentDirectory(sourceDir, true, current) == 0 &&
                                   lstrcmpiA(current.data(), sourceDir.c_str()) == 0;
            if (!isCurrent && RemoveDirectoryA(sourceDir.c_str()))
                PurgeDescriptions(DirectoryOf(sourceDir).c_str());
        }
    }
    return 0;
}

int MoveCommand(char* args) {
    if (args == nullptr) {
        ReportUsage(MoveUsage);
        return 2;
    }
    CopyJob job;
    job.move = true;
    if (int rc = ParseRanges(args, job.ranges, false)) return rc;
    uint32_t mask = 0;
    if (ParseSwitches(args, MoveAllowed, mask, false, MoveUsage) != 0) return 2;
    job.switches = MapSwitches(mask, MoveAllowed);
    std::vector<std::string> words;
    for (char* p = args;;) {
        while (*p == ' ' || *p == '\t' || *p == ',') ++p;
        if (*p == '\0') break;
        char* end = ArgumentEnd(p);
        words.emplace_back(p, static_cast<size_t>(end - p));
        p = end;
    }
    if (words.empty()) {
        ReportUsage(MoveUsage);
        return 2;
    }
    std::string target;
    if (words.size() >= 2) {
        target = words.back();
        words.pop_back();
    } else {
        // Without a target argument there is no directory name to insist on or to create.
        job.switches &= ~SwD;
        if (job.switches & SwS) {
            PathBuffer cwd{};
            if (DriveCurrentDirectory("", false, cwd) != 0) return 2;
            target = cwd.data();
        } else {
            target = "*.*";
        }
    }
    {
        // DeviceKind rewrites the name it is given, so it gets a copy and the message shows the
        // name as typed.
        std::string probe = target;
        if (DeviceKind(probe, false) != 0) return ReportError(ErrAccessDenied, target.c_str());
    }
    PathBuffer full{};
    Put(full, target);
    if (MakeFullPath(full, false) == nullptr) return 2;
    target = full.data();
    if (!IsDirectorySpec(target.c_str())) {
        // Only the question is asked here; after a yes, MoveLoop creates the directory, since /D
        // is still set.
        if (job.switches & SwD) {
            PrintFormatted("Create \"%s\"", target.c_str());
            if (AskYesNo("", false) != 'Y') return 2;
        } else if (IsPathSeparator(target.back()) || words.size() > 1) {
            return ReportError(ErrPathNotFound, target.c_str());
        }
    }
    // A moved file keeps its read-only bit, which COPY takes off.
    job.copyFlags = CopyOverwrite | CopyKeepReadOnly | ((job.switches & SwV) ? uint32_t{CopyVerify} : 0u);
    job.searchFlags = SearchFlagsFor(job.switches);
    int result = 0;
    int64_t freed = 0;
    const bool finished = RecoveryPoint([&] {
        for (const std::string& word : words) {
            PathBuffer src{};
            Put(src, word);
            if (MakeFullPath(src, false) == nullptr) {
                result = 2;
                break;
            }
            std::string source = src.data();
            bool wholeDir = false;
            if (IsDirectorySpec(src.data())) {
                std::string dir = source, to = target;
                TrimSeparators(dir);
                TrimSeparators(to);
                // With the same parent and no such target, "C:\w\old" to "C:\w\new" is a plain
                // rename: the tree goes in one step and counts as 1. If the rename fails, the
                // contents are moved file by file below.
                if (EqualsNoCase(DirectoryOf(dir), DirectoryOf(to)) && GetFileAttributesA(to.c_str()) == INVALID_FILE_ATTRIBUTES) {
                    if (job.switches & SwN) {
                        ++job.count;
                        continue;
                    }
                    if (MoveFileA(dir.c_str(), to.c_str())) {
                        UpdateDescriptions(dir.c_str(), to.c_str(), DescRead | DescWrite | DescPurge);
                        ++job.count;
                        continue;
                    }
                }
                source = Joined(dir, "*.*");
                wholeDir = true;
            }
            if ((job.switches & SwS) && StartsWithNoCase(target + "\\", PathPart(source))) {
                ReportError(ErrCopyLoop);
                result = 2;
                break;
            }
            job.namePattern = std::string(NamePart(source));
            if (wholeDir) job.switches |= SwWholeDir;
            // Measured on the source's drive around each move, so a move within one drive normally
            // adds nothing. A value of -1 leaves the source out, and a drive that got fuller does
            // not reduce the sum.
            const int64_t spaceBefore = FreeSpace(source);
            const int rc = MoveLoop(job, source, target, wholeDir, 0);
            const int64_t spaceAfter = FreeSpace(source);
            if (spaceBefore >= 0 && spaceAfter > spaceBefore) freed += spaceAfter - spaceBefore;
            job.switches &= ~SwWholeDir;
            if (rc == ResultBreak || job.stopAll) break;
            if (rc != 0) result = 2;
        }
    });
    // Pairs left by a break inside MoveLoop are written here, before the total.
    job.descriptions.Flush();
    if (!finished || (job.stopAll && !job.diskFull)) result = ResultBreak;
    if (job.diskFull) result = 2;
    if (!(job.switches & SwQ)) {
        PrintFormatted("%6Lu %s moved", job.count, job.count == 1 ? "file" : "files");
        // Shown only for a real gain, so renames and /N end with the count alone.
        if (freed > 0 && job.count > 0) PrintFormatted(" %14s bytes freed", DirNumber(static_cast<uint64_t>(freed), true));
        PutNewline();
    }
    if (job.count == 0 && result == 0) result = 2;
    return result;
}

} // namespace

int CmdCopy(int argc, char** argv) { return CopyCommand(HandlerArguments(argc, argv)); }

int CmdMove(int argc, char** argv) { return MoveCommand(HandlerArguments(argc, argv)); }
