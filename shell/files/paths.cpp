/*
 * Takes paths apart, joins them and turns them into full ones. MakeFullPath is the main route: it
 * strips quotes, asks DriveCurrentDirectory for the starting directory, has BuildFullPath resolve
 * the dots against it and puts the name in the shell's case. BuildFullPath itself touches no disk
 * and works from its arguments alone; the lookups of drives, volumes and attributes sit in the
 * functions around it. IsDirectorySpec builds on MakeFullPath and falls back on FindFile, which in
 * turn calls VolumeKind and ApplyNameCaseForKind. Kinds of fixed disks are remembered in Selection
 * between calls.
 */
#include "shell/files/paths.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "shell/config/config.h"
#include "shell/core/breaks.h"
#include "shell/core/redirect.h"
#include "shell/core/shell_state.h"
#include "shell/files/find.h"
#include "shell/files/selection.h"
#include "shell/files/wildcard.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

namespace {

constexpr int ErrFileNotFound = 2;
constexpr int ErrInvalidDrive = 15;
constexpr int ErrNameTooLong = 206;

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool HasDrive(std::string_view p) { return p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == ':'; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool DriveExists(char letter) {
    const int bit = UpperAscii(letter) - 'A';
    // The range test comes first, as a character before 'A' would make the shift count negative.
    return bit >= 0 && bit < 26 && (GetLogicalDrives() & (1u << bit)) != 0;
}

// Copy `text` into `out` as a NUL-terminated string of at most 259 characters.
size_t CopyBounded(std::span<char> out, std::string_view text) {
    if (out.empty()) return 0;
    const size_t limit = std::min(out.size() - 1, MaxPathText);
    const size_t n = std::min(text.size(), limit);
    std::memmove(out.data(), text.data(), n);
    out[n] = '\0';
    return n;
}

size_t BoundedLength(std::span<const char> buf) {
    // A buffer without a terminator counts as full instead of being read past its end.
    const void* nul = std::memchr(buf.data(), '\0', buf.size());
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - buf.data()) : buf.size();
}

// Length of the part of a full directory that ".." never removes: "X:\" or "\\server\share".
size_t RootLength(std::string_view dir) {
    // A bare "C:" has length 2 and "C:\dir" 3. Without a drive or share the answer is 0, even for
    // a leading separator, and then ".." can remove everything.
    if (HasDrive(dir)) return (dir.size() >= 3 && IsPathSeparator(dir[2])) ? 3 : 2;
    if (IsUncPath(dir)) {
        size_t i = 2;
        while (i < dir.size() && !IsPathSeparator(dir[i])) ++i; // server
        if (i < dir.size()) ++i;
        while (i < dir.size() && !IsPathSeparator(dir[i])) ++i; // share
        return i;
    }
    return 0;
}

// Runs of three or more dots climb one level per dot after the first: each run becomes
// that many ".." components. On a long-name volume a run inside a name ends the expansion.
// Returns the expanded length, or -1 when it does not fit in `out`.
int ExpandDotRuns(std::string_view text, bool longNames, std::span<char> out) {
    // With "....\x" the run is 4, so three ".." are written and the result is "..\..\..\x". Output
    // can be longer than the input, so emit checks the room for each character.
    size_t o = 0;
    auto emit = [&](char c) {
        if (o >= out.size()) return false;
        out[o++] = c;
        return true;
    };
    bool stopped = false;
    size_t i = 0;
    while (i < text.size()) {
        if (!stopped && text[i] == '.') {
            size_t j = i;
            while (j < text.size() && text[j] == '.') ++j;
            const size_t run = j - i;
            if (run >= 3) {
                const bool whole = (i == 0 || IsPathSeparator(text[i - 1])) &&
                                   (j == text.size() || IsPathSeparator(text[j]));
                if (longNames && !whole) {
                    // From here on dots are copied as they stand, later whole runs included:
                    // "a...\..." stays unchanged on a long-name volume.
                    stopped = true;
                } else {
                    for (size_t k = 0; k + 1 < run; ++k) {
                        if (k > 0 && !emit('\\')) return -1;
                        if (!emit('.') || !emit('.')) return -1;
                    }
                    i = j;
                    continue;
                }
            }
            for (; i < j; ++i) {
                if (!emit('.')) return -1;
            }
            continue;
        }
        if (!emit(text[i])) return -1;
        ++i;
    }
    return static_cast<int>(o);
}

} // namespace

// The device test until the redirection module provides it: the bare device names and
// anything that opens as a character device.
bool NamesDevice(char* name) { return IsDeviceName(name) != 0; }

bool NamesPipe(const char* name) {
    std::string_view n(name ? name : "");
    if (IsUncPath(n)) {
        // Skips the server, so "\\srv\pipe\x" is tested as "\pipe\x". A UNC path with nothing
        // after the server becomes empty and fails the length test.
        const size_t next = n.find_first_of("\\/", 2);
        n = next == std::string_view::npos ? std::string_view() : n.substr(next);
    }
    if (n.size() < 6 || CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, n.data(), 5, "\\PIPE", 5) != CSTR_EQUAL ||
        !IsPathSeparator(n[5])) {
        return false;
    }
    return n.find_first_of("[?*") == std::string_view::npos;
}

size_t NamePosition(std::string_view path) {
    const size_t at = path.find_last_of("\\/:");
    // A colon ends the directory too: "C:x.txt" has its name at 2. PathPart and NamePart split at
    // this point, so together they give the path back.
    return at == std::string_view::npos ? 0 : at + 1;
}

std::string_view PathPart(std::string_view path) {
    const size_t pos = NamePosition(path);
    return pos == 0 ? std::string_view() : path.substr(0, pos);
}

std::string_view NamePart(std::string_view path) { return path.substr(NamePosition(path)); }

std::string_view ExtensionPart(std::string_view path) {
    const size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos) return {};
    std::string_view ext = path.substr(dot);
    if (ext.find_first_of("\\/") != std::string_view::npos) return {};
    const size_t stop = ext.find_first_of(";\"");
    if (stop != std::string_view::npos) ext = ext.substr(0, stop);
    return ext;
}

bool AppendPathComponent(std::span<char> path, std::string_view component) {
    if (path.empty()) return component.empty();
    const size_t limit = std::min(path.size() - 1, MaxPathText);
    size_t len = BoundedLength(path);
    if (len >= path.size()) len = path.size() - 1;
    // With no room left, the path stays as it is and the call succeeds just for an empty
    // component.
    if (len >= 258 || len >= limit) return component.empty();
    // An empty component still adds the separator, which is how VolumeKind and IsDirectorySpec
    // complete a share root.
    if (len == 0 || (path[len - 1] != '\\' && path[len - 1] != '/' && path[len - 1] != ':')) {
        path[len++] = '\\';
    }
    const size_t room = limit - len;
    const size_t n = std::min(room, component.size());
    std::memmove(path.data() + len, component.data(), n);
    path[len + n] = '\0';
    // On false the path has already been extended by the part that fitted.
    return n == component.size();
}

void JoinPathAndName(std::span<char> out, std::string_view name, std::string_view spec) {
    // Built in a separate buffer, so out may be the same memory as name or spec. Each part is cut
    // to MaxPathText, which keeps the sum inside joined.
    std::array<char, 2 * MaxPath> joined{};
    const std::string_view dir = PathPart(spec);
    const size_t d = std::min(dir.size(), MaxPathText);
    std::memcpy(joined.data(), dir.data(), d);
    const size_t n = std::min(name.size(), MaxPathText);
    std::memcpy(joined.data() + d, name.data(), n);
    CopyBounded(out, std::string_view(joined.data(), d + n));
}

int BuildFullPath(std::string_view path, std::string_view currentDir, bool longNames, std::span<char> out) {
    // The drive letter is dropped and not compared: the caller has to pass the directory of that
    // drive. For "D:..\x\.\y" with "D:\a\b" the loop removes b, adds x, skips the dot and adds y,
    // giving "D:\a\x\y".
    std::string_view rest = HasDrive(path) ? path.substr(2) : path;

    std::array<char, 1024> expandedBuf{};
    const int expandedLen = ExpandDotRuns(rest, longNames, expandedBuf);
    if (expandedLen < 0 || static_cast<size_t>(expandedLen) > MaxPathText) return ErrFileNotFound;
    const std::string_view expanded(expandedBuf.data(), static_cast<size_t>(expandedLen));

    if (currentDir.size() > MaxPathText) return ErrNameTooLong;
    std::array<char, MaxPath> result{};
    size_t len = CopyBounded(result, currentDir);
    // The length that ".." may not cut below. The trailing separators go first, since otherwise
    // ".." on "C:\a\" would remove the separator and leave a.
    const size_t floor = RootLength(currentDir);
    while (len > floor && IsPathSeparator(result[len - 1])) result[--len] = '\0';
    if (!expanded.empty() && IsPathSeparator(expanded[0])) {
        // A leading separator means from the root: "\x" in "C:\a" starts again at "C:\".
        len = std::min(len, floor);
        result[len] = '\0';
    }

    size_t i = 0;
    while (i < expanded.size()) {
        size_t j = i;
        while (j < expanded.size() && !IsPathSeparator(expanded[j])) ++j;
        const std::string_view comp = expanded.substr(i, j - i);
        i = (j < expanded.size()) ? j + 1 : j;
        if (comp.empty() || comp == ".") continue;
        if (comp == "..") {
            // Walks back over the last component, then over its separator. "C:\a" stops at the
            // floor and keeps "C:\"; "\\s\p\a" becomes "\\s\p"; at the root itself nothing is
            // removed.
            size_t cut = len;
            while (cut > floor && !IsPathSeparator(result[cut - 1])) --cut;
            if (cut > floor) --cut; // the separator before the removed component
            len = std::max(cut, std::min(floor, len));
            result[len] = '\0';
            continue;
        }
        if (!AppendPathComponent(result, comp)) return ErrNameTooLong;
        len = BoundedLength(result);
    }
    // The loop drops a separator at the end of the input, so "sub\" gets its own back here.
    if (!expanded.empty() && IsPathSeparator(expanded.back()) && len > 0 && !IsPathSeparator(result[len - 1])) {
        if (len >= MaxPathText) return ErrNameTooLong;
        result[len++] = '\\';
        result[len] = '\0';
    }
    if (len == 2 && HasDrive(std::string_view(result.data(), len))) { // a bare drive is its root
        result[len++] = '\\';
        result[len] = '\0';
    }
    if (len >= out.size()) return ErrNameTooLong;
    CopyBounded(out, std::string_view(result.data(), len));
    return 0;
}

int DriveCurrentDirectory(std::string_view pathOrDrive, bool quiet, std::span<char> out) {
    std::array<char, MaxPath> cwd{};
    const DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(cwd.size()), cwd.data());
    const bool haveCwd = n > 0 && n < cwd.size();
    if (HasDrive(pathOrDrive)) {
        const char letter = UpperAscii(pathOrDrive[0]);
        if (!DriveExists(letter)) {
            if (!quiet) {
                std::array<char, 4> drive{};
                FormatToBuffer(drive, "%c:", letter);
                ReportError(ErrInvalidDrive, drive.data());
            }
            return ErrInvalidDrive;
        }
        // The current drive's directory is the process's own; "=X:" keeps the others.
        if (haveCwd && HasDrive(cwd.data()) && UpperAscii(cwd[0]) == letter) {
            CopyBounded(out, cwd.data());
            return 0;
        }
        std::array<char, 4> var{};
        FormatToBuffer(var, "=%c:", letter);
        std::array<char, MaxPath> dir{};
        const DWORD m = GetEnvironmentVariableA(var.data(), dir.data(), static_cast<DWORD>(dir.size()));
        if (m > 0 && m < dir.size()) {
            // The remembered directory may have been deleted since, so it is checked before use.
            const DWORD attrs = GetFileAttributesA(dir.data());
            if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
                CopyBounded(out, dir.data());
                return 0;
            }
        }
        std::array<char, 4> root{};
        FormatToBuffer(root, "%c:\\", letter);
        // Records the root, so later lookups of this drive find a usable directory instead of the
        // missing one.
        SetProcessVariable(var.data(), root.data());
        CopyBounded(out, root.data());
        return 0;
    }
    if (!haveCwd) {
        const uint32_t code = GetLastError() ? GetLastError() : ErrFileNotFound;
        if (!quiet) ReportError(code, nullptr);
        return static_cast<int>(code);
    }
    CopyBounded(out, cwd.data());
    return 0;
}

namespace {

uint16_t QueryVolumeKind(const char* rootPath) {
    DWORD maxComponent = 0;
    DWORD fsFlags = 0;
    std::array<char, 32> fsName{};
    // An empty drive would otherwise raise a system dialog. The mode belongs to the process and is
    // put back at once.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    const BOOL ok = GetVolumeInformationA(rootPath, nullptr, 0, nullptr, &maxComponent, &fsFlags, fsName.data(),
                                          static_cast<DWORD>(fsName.size()));
    SetErrorMode(oldMode);
    if (!ok) return 0; // counts as FAT without long names
    const std::string_view fs(fsName.data());
    auto is = [&](const char* name) { return lstrcmpiA(fsName.data(), name) == 0; };
    if (fs.size() >= 3 && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, fsName.data(), 3, "FAT", 3) == CSTR_EQUAL) {
        // The prefix test covers "FAT" and "FAT32". The component limit tells whether long names
        // are there: a limit of 255 gives 3, one of 12 gives 0.
        return maxComponent <= 128 ? 0 : 3;
    }
    if (is("HPFS")) return 1;
    if (is("NTFS")) return 2;
    if (maxComponent <= 12) return 0;
    if (GetDriveTypeA(rootPath) == DRIVE_REMOTE && maxComponent <= 128) return 0;
    return 4;
}

} // namespace

uint16_t VolumeKind(std::string_view path) {
    std::array<char, MaxPath> root{};
    if (IsUncPath(path)) {
        size_t end = RootLength(path);
        CopyBounded(root, path.substr(0, end));
        AppendPathComponent(root, "");
    } else if (HasDrive(path)) {
        FormatToBuffer(root, "%c:\\", UpperAscii(path[0]));
    } else {
        std::array<char, MaxPath> cwd{};
        const DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(cwd.size()), cwd.data());
        if (n == 0 || n >= cwd.size()) return 0;
        return VolumeKind(std::string_view(cwd.data(), n).substr(0, RootLength(cwd.data())));
    }
    // A fixed disk keeps its file system for the life of the process, so its kind is asked
    // once: searches and path lookups ask for it all the time. Only fixed disks are kept,
    // so a kept kind needs no second look at the drive type, which is slow to ask for (a
    // tree walk asks once per directory).
    const int slot = HasDrive(root.data()) ? UpperAscii(root[0]) - 'A' : -1;
    // Kinds are stored plus one, so 0 can mean not asked yet: kind 2 is kept as 3.
    if (slot >= 0 && slot < 26 && Selection.fixedVolumeKinds[slot] != 0)
        return static_cast<uint16_t>(Selection.fixedVolumeKinds[slot] - 1);
    const bool fixed = slot >= 0 && slot < 26 && GetDriveTypeA(root.data()) == DRIVE_FIXED;
    const uint16_t kind = QueryVolumeKind(root.data());
    if (fixed) Selection.fixedVolumeKinds[slot] = static_cast<uint8_t>(kind + 1);
    return kind;
}


void ApplyNameCaseForKind(char* name, uint16_t volumeKind) {
    if (name == nullptr) return;
    // Names on volumes of kind 0 are the ones changed. From version 350 on they too keep their
    // case unless UpperCase is set.
    if ((Shell.OsVersionNumber >= 350 && !Config.UpperCase) || volumeKind != 0) return;
    for (char* p = name; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        *p = static_cast<char>(Config.UpperCase ? UpperChar(c) : LowerChar(c));
    }
}

void ApplyNameCase(char* name) {
    if (name == nullptr) return;
    // ApplyNameCaseForKind makes this test as well; making it first spares the volume query.
    if (Shell.OsVersionNumber >= 350 && !Config.UpperCase) return; // shown as stored
    ApplyNameCaseForKind(name, VolumeKind(name));
}

char* MakeFullPath(std::span<char> path, bool quiet) {
    if (path.empty()) return nullptr;
    PollBreak();
    // Compacts in place: len never passes i, so no unread character is overwritten. The stripped
    // text stays in the buffer even when the call fails later.
    size_t len = 0;
    const size_t total = BoundedLength(path);
    for (size_t i = 0; i < total && len < MaxPathText; ++i) {
        if (path[i] != '"') path[len++] = path[i];
    }
    while (len > 0 && (path[len - 1] == ' ' || path[len - 1] == '\t')) --len;
    path[std::min(len, path.size() - 1)] = '\0';
    if (len == 0) return nullptr;
    const std::string_view text(path.data(), len);

    // A colon at index 1 is a drive; a later one marks a name such as "LPT1:". These, UNC paths
    // and pipes go back without being resolved, so dots in them remain.
    const bool colonLater = text.find(':', 2) != std::string_view::npos && text.size() > 2;
    if (IsUncPath(text) || colonLater ||
        (text.size() >= 6 && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text.data(), 6, "\\pipe\\", 6) == CSTR_EQUAL)) {
        ApplyNameCase(path.data());
        return path.data();
    }

    std::array<char, MaxPath> current{};
    if (DriveCurrentDirectory(text, quiet, current) != 0) return nullptr;
    bool longNames = true;
    // The kind matters just to runs of three or more dots, so other paths are spared the query.
    if (text.find("...") != std::string_view::npos) longNames = VolumeKind(current.data()) != 0;

    std::array<char, MaxPath> full{};
    const int rc = BuildFullPath(text, current.data(), longNames, full);
    if (rc != 0) {
        if (!quiet) ReportError(static_cast<uint32_t>(rc), path.data());
        return nullptr;
    }
    CopyBounded(path, full.data());
    ApplyNameCase(path.data());
    return path.data();
}

int IsDirectorySpec(const char* spec) {
    if (spec == nullptr || *spec == '\0') return 0;
    const std::string_view text(spec);
    // The wildcard test first: it needs no system call, and a tree walk asks about every
    // directory's "*.*" pattern.
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '*' || c == '?' || c == '[' || c == ';')) return 0;
    }
    if (HasDrive(text) && !DriveExists(text[0])) return 0;
    std::array<char, MaxPath> full{};
    CopyBounded(full, text);
    if (MakeFullPath(full, true) == nullptr) return 0;
    size_t len = BoundedLength(full);
    std::string_view f(full.data(), len);
    // The root of an existing drive is a directory even with no disk in it, so no attributes are
    // asked for here.
    if (len == 3 && HasDrive(f) && IsPathSeparator(f[2])) return 1;
    const size_t colon = f.find(':', 2);
    // A name ending in a colon past the drive position, such as "LPT1:", is a directory unless
    // NamesDevice claims it.
    if (colon != std::string_view::npos && colon + 1 == len && len > 2) {
        std::array<char, MaxPath> name{};
        CopyBounded(name, f);
        return NamesDevice(name.data()) ? 0 : 1;
    }
    const size_t floor = RootLength(f);
    while (len > floor && len > 1 && IsPathSeparator(full[len - 1])) full[--len] = '\0';
    const DWORD attrs = GetFileAttributesA(full.data());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) return 1;
    {
        // A directory whose attributes cannot be read may still be listed by its parent. 0x2317 is
        // FindSingle, FindQuiet and FindDirsOnly, with hidden, system and directory entries
        // allowed; the copy is needed because FindFile may rewrite its spec.
        std::array<char, MaxPath> probe{};
        CopyBounded(probe, full.data());
        FileEntry entry;
        if (FindFile(FindFirst, probe.data(), 0x2317, entry) != 0) return 1;
    }
    if (IsUncPath(f)) {
        // A share answers only with its root's separator: "\\server\share\".
        std::array<char, MaxPath> share{};
        CopyBounded(share, full.data());
        AppendPathComponent(share, "");
        const DWORD a = GetFileAttributesA(share.data());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return 1;
    }
    return 0;
}

// The result points into full, into path or at a literal, so both buffers have to outlive its use.
// name must not be null.
const char* UnquotedFullPath(const char* name, std::span<char> path, std::span<char> full) {
    if (path.empty() || full.empty()) return "";
    size_t n = 0;
    for (const char* s = name; *s != '\0' && n + 1 < path.size(); ++s) {
        if (*s != '"') path[n++] = *s;
    }
    path[n] = '\0';
    const DWORD got = GetFullPathNameA(path.data(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // GetFullPathName returns the needed size when the buffer is too small, so a value not below
    // full.size() is a failure; the unquoted text is then returned, possibly still relative.
    return (got > 0 && got < full.size()) ? full.data() : path.data();
}
