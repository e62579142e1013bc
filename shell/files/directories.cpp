/*
 * Changes, remembers, creates and removes directories for the shell's commands. Directory changes
 * go through ChangeDirectory, which resolves the name, tries the search list and relies on
 * SetDirectory for the system call and the per-drive environment entry. PUSHD and POPD add a
 * packed byte stack on top of it, held with the previous directory in the global Directories. MD
 * and RD take their arguments one by one, go on after a failure and return a failing result at the
 * end. Handlers return 0 on success and a nonzero result otherwise.
 */
#include "shell/files/directories.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "shell/core/breaks.h"
#include "shell/core/exec_hooks.h"
#include "shell/core/shell_state.h"
#include "shell/files/find.h"
#include "shell/files/paths.h"
#include "shell/files/ranges.h"
#include "shell/files/selection.h"
#include "shell/files/switches.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

// Zero-filled at start, which is already a valid state: an empty first name means an empty stack,
// and an empty `previous` means "-" has nothing to go back to.
DirectoryState Directories{};

namespace {

// These are system error numbers, so they can be compared with GetLastError as well as handed to
// ReportError.
constexpr uint32_t ErrAccessDenied = 5;
constexpr uint32_t ErrAlreadyExists = 183;
constexpr uint32_t ErrNameTooLong = 206;
constexpr const char* MdUsage = "[/S] ~...";
constexpr const char* RdUsage = "[/S] ~...";

using PathBuffer = std::array<char, MaxPath>;

// Cuts text that is too long without telling the caller, and always terminates the result. `out`
// must hold at least one byte and must not overlap `text`, because memcpy is used.
void Copy(std::span<char> out, std::string_view text) {
    const size_t n = std::min({text.size(), MaxPathText, out.size() - 1});
    std::memcpy(out.data(), text.data(), n);
    out[n] = '\0';
}

// Setting bit 0x20 folds upper case onto lower case. An empty string is fine: the letter test
// fails first, so p[1] is not read.
bool HasDrive(const char* p) { return ((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z') && p[1] == ':'; }

// Length of the part of a full path that is its root: "X:\" or "\\server\share".
size_t RootLength(const char* p) {
    // "C:\dir" gives 3 and "C:dir" gives 2.
    if (HasDrive(p)) return IsPathSeparator(p[2]) ? 3 : 2;
    std::string_view s(p);
    if (IsUncPath(s)) {
        // Skips the two leading separators, the server name, one separator and the share name.
        // "\\server\share\dir" gives 14, so the separator after the share is not counted.
        size_t i = 2;
        while (i < s.size() && !IsPathSeparator(s[i])) ++i;
        if (i < s.size()) ++i;
        while (i < s.size() && !IsPathSeparator(s[i])) ++i;
        return i;
    }
    return IsPathSeparator(p[0]) ? 1 : 0;
}

// Stops at the root, so "C:\dir\" becomes "C:\dir" while "C:\" keeps the backslash without which
// it would mean the drive's current directory.
void TrimTrailingSeparators(char* path) {
    const size_t root = RootLength(path);
    size_t len = std::strlen(path);
    while (len > root && IsPathSeparator(path[len - 1])) path[--len] = '\0';
}

// One character beyond RootLength is accepted if it is a separator, so "\\server\share\" counts as
// a root just like "\\server\share". "C:\x" is also one longer than its root, but ends in a letter
// and is refused.
bool IsRoot(const char* path) {
    const size_t len = std::strlen(path);
    return len > 0 && len <= RootLength(path) + 1 && (len == RootLength(path) || IsPathSeparator(path[len - 1]));
}

// The current drive answers (no error boxes for an empty floppy or a lost share).
bool CurrentDriveReady() {
    PathBuffer cwd{};
    const DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(cwd.size()), cwd.data());
    // A return value as large as the buffer or larger is the size that would have been needed, not
    // a length, so the buffer holds no usable path then.
    if (n == 0 || n >= cwd.size()) return false;
    PathBuffer root{};
    Copy(root, std::string_view(cwd.data(), RootLength(cwd.data())));
    AppendPathComponent(root, "");
    DWORD spc, bps, freeClusters, total;
    // The error mode belongs to the whole process, so the old value is put back straight after the
    // one call that touches the disk.
    const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS);
    const BOOL ok = GetDiskFreeSpaceA(root.data(), &spc, &bps, &freeClusters, &total);
    SetErrorMode(old);
    return ok != 0;
}

// The _cdpath list ("_cdpath", or "cdpath" when that is not set); empty when neither is.
void ReadCdPath(std::array<char, 1024>& list) {
    list[0] = '\0';
    DWORD n = GetEnvironmentVariableA("_cdpath", list.data(), static_cast<DWORD>(list.size()));
    // A value that does not fit in the list is treated like one that is not set, and so is an
    // empty one; both fall through to the second name.
    if (n == 0 || n >= list.size()) n = GetEnvironmentVariableA("cdpath", list.data(), static_cast<DWORD>(list.size()));
    if (n == 0 || n >= list.size()) list[0] = '\0';
}

bool IsCdPathSeparator(char c) { return c == ' ' || c == ',' || c == ';' || c == '='; }

// The directory stack: names oldest first; `used` counts their bytes with terminators.
size_t StackUsed() {
    // Hops from name to name until it meets the empty one. The result is also the offset where the
    // next name goes.
    size_t used = 0;
    while (used < DirStackSize && Directories.stack[used] != '\0') {
        used += std::strlen(Directories.stack + used) + 1;
    }
    return used;
}

// Adds a name at the end, dropping the oldest ones until it fits with its terminator and the
// closing empty name. With names of 99 characters, two take 200 bytes; a third would make 300,
// over the limit of 254, so the first is dropped and 200 are in use again.
bool PushDirectory(const char* name) {
    const size_t len = std::strlen(name);
    if (len + 1 >= DirStackSize - 1) return false; // could never fit, even alone
    size_t used = StackUsed();
    while (used > 0 && used + len + 1 >= DirStackSize - 1) {
        const size_t oldest = std::strlen(Directories.stack) + 1;
        // The regions overlap, hence memmove. The closing empty name is not moved along and is
        // written anew below.
        std::memmove(Directories.stack, Directories.stack + oldest, used - oldest);
        used -= oldest;
        Directories.stack[used] = '\0';
    }
    std::memcpy(Directories.stack + used, name, len + 1);
    // This second NUL is the empty name that ends the stack; without it StackUsed would run on
    // into bytes left by names removed earlier.
    Directories.stack[used + len + 1] = '\0';
    return true;
}

// Take the newest name off the stack into `out`; false when the stack is empty.
bool PopDirectory(PathBuffer& out) {
    const size_t used = StackUsed();
    if (used == 0) return false;
    size_t start = 0;
    size_t last = 0;
    // Names can only be walked forwards, so `last` trails one step behind and ends at the start of
    // the newest name.
    while (start < used) {
        last = start;
        start += std::strlen(Directories.stack + start) + 1;
    }
    Copy(out, Directories.stack + last);
    // Clearing the first byte turns the newest name into the empty name that ends the stack. With
    // a single name, `last` is 0 and the stack is empty.
    Directories.stack[last] = '\0';
    return true;
}

// MD /S: every missing parent from the root down; the walk stops at a failure other than
// "already exists" or "access denied" (a parent we may not list but may enter).
void CreateParents(const char* full) {
    const size_t len = std::strlen(full);
    PathBuffer prefix{};
    // Starting past the root keeps the drive or share itself from being created. For "C:\a\b\c"
    // the prefixes are "C:\a" and "C:\a\b"; the last component is left to the caller, whose own
    // create call also brings any failure here to light.
    for (size_t i = RootLength(full) + 1; i < len; ++i) {
        if (!IsPathSeparator(full[i])) continue;
        Copy(prefix, std::string_view(full, i));
        if (!CreateDirectoryA(prefix.data(), nullptr)) {
            const DWORD e = GetLastError();
            if (e != ErrAlreadyExists && e != ErrAccessDenied) return;
        }
    }
}

// RD /S: remove every file of the tree (read-only, hidden and system ones too) and the
// emptied directories. A directory link is removed as a link; what it points at is left
// alone. Returns 0, or 2 when something could not be removed (each failure is reported).
int RemoveTreeContents(const char* dir) {
    PathBuffer pattern{};
    Copy(pattern, dir);
    AppendPathComponent(pattern, "*");
    WIN32_FIND_DATAA data;
    PollBreak();
    FindHandle search(FindFirstFileA(pattern.data(), &data));
    // A directory that cannot be searched counts as success here; if it was not empty, the
    // caller's RemoveDirectoryA fails and reports it.
    if (!search.open()) return 0;
    int result = 0;
    do {
        const char* name = data.cFileName;
        // "." and ".." must be skipped, or the recursion would re-enter this directory and climb
        // into its parent.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        PathBuffer path{};
        Copy(path, dir);
        if (!AppendPathComponent(path, name)) {
            ReportError(ErrNameTooLong, path.data());
            result = 2;
            continue;
        }
        const DWORD attrs = data.dwFileAttributes;
        // The system refuses to delete read-only files and directories, so the attribute goes
        // first.
        if (attrs & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path.data(), attrs & ~FILE_ATTRIBUTE_READONLY);
        if (attrs & FILE_ATTRIBUTE_DIRECTORY) {
            // A link found in the tree is not entered. After a failure inside a real directory its
            // removal is still tried, so both the inner item and the directory that stayed
            // non-empty are reported.
            if (!(attrs & FILE_ATTRIBUTE_REPARSE_POINT) && RemoveTreeContents(path.data()) != 0) result = 2;
            if (!RemoveDirectoryA(path.data())) {
                ReportError(0, path.data());
                result = 2;
            }
        } else if (!DeleteFileA(path.data())) {
            ReportError(0, path.data());
            result = 2;
        }
        PollBreak();
    } while (FindNextFileA(search.get(), &data));
    return result;
}

// Works on one literal directory, without a wildcard search. The checks come before anything is
// deleted, and the separators are trimmed before the root test. The directory's own read-only
// attribute is cleared only after its contents have been dealt with.
int RemoveTree(const char* arg) {
    PathBuffer full{};
    Copy(full, arg);
    if (MakeFullPath(full, false) == nullptr) return 2;
    TrimTrailingSeparators(full.data());
    const DWORD attrs = GetFileAttributesA(full.data());
    if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
        return ReportError(ErrNotDirectory, arg);
    }
    // Emptying a whole drive or share without a question is not something RD does.
    if (IsRoot(full.data())) return ReportError(ErrAccessDenied, arg);
    int result = RemoveTreeContents(full.data());
    if (attrs & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(full.data(), attrs & ~FILE_ATTRIBUTE_READONLY);
    if (!RemoveDirectoryA(full.data())) result = ReportError(0, full.data());
    return result;
}

// Removes each directory the search returns, which must already be empty. One that cannot be
// removed is reported and the search goes on. The date, time or size ranges parsed by CmdRd reach
// the search through `entry`, which is reused for every argument.
int RemoveMatchingDirectories(const char* arg, FileEntry& entry) {
    PathBuffer full{};
    Copy(full, arg);
    if (MakeFullPath(full, false) == nullptr) return 2;
    TrimTrailingSeparators(full.data());
    // The search gets its own copy, so `full` still has the typed pattern when its parent
    // directory is needed below.
    PathBuffer spec = full;
    PathBuffer found{};
    int result = 0;
    bool any = false;
    for (int r = FindFile(FindFirst, spec.data(), 0x0A10, entry, found); r != 0;
         r = FindFile(FindNext, spec.data(), 0x0A10, entry, found)) {
        any = true;
        if (!RemoveDirectoryA(found.data())) result = ReportError(0, found.data());
    }
    if (!any) return 2; // the search has reported it
    // The hook is optional. It is called once per argument after a match, even if some of the
    // removals failed.
    if (SelectionHooks.purgeDescriptions != nullptr) {
        PathBuffer parent{};
        Copy(parent, PathPart(full.data()));
        SelectionHooks.purgeDescriptions(parent.data());
    }
    return result;
}

// A drive typed as a command ("D:") goes to that drive's directory through the change
// routine, so the previous directory and the history see it too.
int ChangeToDrive(char* cmd) {
    char drive[3] = {cmd[0], ':', '\0'};
    return ChangeDirectory(drive, true, true);
}

// The executor's drive change is this module's from the start of the program.
const bool DriveChangeInstalled = [] {
    // Runs during static initialisation for its side effect; the constant exists only to give the
    // lambda something to initialise.
    ExecHooks.changeDrive = ChangeToDrive;
    return true;
}();

// Sets `result` only on failure, so the caller must initialise it.
void PrintCurrentDirectory(const char* drive, int& result) {
    PathBuffer dir{};
    if (DriveCurrentDirectory(drive, false, dir) != 0) {
        result = 2;
        return;
    }
    PrintFormatted("%s\n", dir.data());
}

} // namespace

int SetDirectory(const char* path) {
    PathBuffer dir{};
    Copy(dir, path);
    if (dir[0] >= 'a' && dir[0] <= 'z') dir[0] = static_cast<char>(dir[0] - 32);
    if (!SetCurrentDirectoryA(dir.data())) {
        const DWORD e = GetLastError();
        // Callers pass this error on, so a failure must not leave the code at zero.
        SetLastError(e ? e : ERROR_PATH_NOT_FOUND);
        return -1;
    }
    if (!IsUncPath(dir.data())) {
        PathBuffer now{};
        // The entry is taken from what the system now reports, not from the argument, so a
        // relative name is stored as a full path. After changing to "c:\src" the variable "=C:"
        // holds the path with a capital drive letter. Network paths have no drive letter and get
        // no entry.
        const DWORD n = GetCurrentDirectoryA(255, now.data());
        if (n > 0 && n < 255 && HasDrive(now.data())) {
            if (now[0] >= 'a' && now[0] <= 'z') now[0] = static_cast<char>(now[0] - 32);
            // Exactly enough for "=", the letter, ":" and the terminator.
            std::array<char, 4> var{};
            FormatToBuffer(var, "=%c:", now[0]);
            SetProcessVariable(var.data(), now.data());
        }
    }
    return 0;
}

// Tries the name as given, then once below each directory of the search list, until SetDirectory
// succeeds. For "src" with the list "C:\a;D:\b" the attempts are "src" in the current directory,
// "C:\a\src" and "D:\b\src". If all fail, the error of the last attempt is reported with the name
// asked for.
int ChangeDirectory(const char* path, bool changeDrive, bool record) {
    if (path == nullptr) return 2;
    PathBuffer left{};
    // Has to be read before anything moves. If the current drive does not answer, there is no
    // directory to record or to return to, and the steps that need one are skipped.
    const bool haveLeft = CurrentDriveReady() && DriveCurrentDirectory("", true, left) == 0;
    PathBuffer arg{};
    Copy(arg, path);
    if (record) {
        // Copied out before `previous` is overwritten below, which lets repeated "-" switch
        // between two directories. With no previous directory, "-" is taken as an ordinary name.
        if (std::strcmp(arg.data(), "-") == 0 && Directories.previous[0] != '\0') Copy(arg, Directories.previous);
        if (haveLeft && SelectionHooks.addDirHistory != nullptr) SelectionHooks.addDirHistory(left.data());
    }
    std::array<char, 1024> list{};
    ReadCdPath(list);
    const char* next = list.data();
    // A name with a drive or a leading separator already says where it starts, so the search list
    // is not used for it.
    const bool anchored = HasDrive(arg.data()) || IsPathSeparator(arg[0]);
    PathBuffer candidate = arg;
    for (;;) {
        PathBuffer full = candidate;
        if (MakeFullPath(full, false) == nullptr) return 2;
        TrimTrailingSeparators(full.data());
        if (SetDirectory(full.data()) == 0) break;
        const DWORD failure = GetLastError();
        while (IsCdPathSeparator(*next)) ++next;
        if (anchored || *next == '\0') return ReportError(failure, arg.data());
        size_t n = 0;
        while (next[n] != '\0' && next[n] != ';' && next[n] != '=' && next[n] != ',' && n < 255) ++n;
        Copy(candidate, std::string_view(next, n));
        next += n;
        AppendPathComponent(candidate, arg.data());
    }
    // Stored only after a successful change, unlike the history entry above, which is added before
    // the attempt.
    if (record && haveLeft) Copy(Directories.previous, left.data());
    if (!changeDrive && haveLeft) {
        PathBuffer now{};
        GetCurrentDirectoryA(static_cast<DWORD>(now.size()), now.data());
        // Compares just the first two characters, the drive. From "C:\work", changing to "D:\data"
        // without `changeDrive` first goes there, which records it in "=D:", and then returns to
        // "C:\work"; the D: entry remains as the lasting effect.
        if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, now.data(), 2, left.data(), 2) != CSTR_EQUAL) {
            SetDirectory(left.data()); // the current drive stays; only the other drive moved
        }
    }
    return 0;
}

int CmdCd(int argc, char** argv) {
    char* p = HandlerArguments(argc, argv);
    PathBuffer word{};
    int result = 0;
    if (p == nullptr || !TakeArgument(p, word.data(), static_cast<int>(word.size()))) {
        PrintCurrentDirectory("", result);
        return result;
    }
    // A bare drive such as "D:" asks for that drive's current directory and changes nothing.
    if (std::strlen(word.data()) == 2 && HasDrive(word.data())) {
        PrintCurrentDirectory(word.data(), result);
        return result;
    }
    return ChangeDirectory(word.data(), false, true);
}

int CmdCdd(int argc, char** argv) {
    char* p = HandlerArguments(argc, argv);
    PathBuffer word{};
    if (p == nullptr || !TakeArgument(p, word.data(), static_cast<int>(word.size()))) {
        ReportUsage("~");
        return 2;
    }
    return ChangeDirectory(word.data(), true, true);
}

int CmdPushd(int argc, char** argv) {
    PathBuffer current{};
    // Read before the change, since this is the directory to be stacked. It is pushed only once
    // the change has worked, so a failed PUSHD leaves the stack alone; without an argument the
    // current directory is just saved.
    if (DriveCurrentDirectory("", false, current) != 0) return 2;
    char* p = HandlerArguments(argc, argv);
    PathBuffer word{};
    if (p != nullptr && TakeArgument(p, word.data(), static_cast<int>(word.size()))) {
        if (ChangeDirectory(word.data(), true, true) != 0) return 2;
    }
    if (!PushDirectory(current.data())) return ReportError(ErrNameTooLong, current.data());
    return 0;
}

int CmdPopd(int argc, char** argv) {
    char* p = HandlerArguments(argc, argv);
    PathBuffer word{};
    if (p != nullptr && TakeArgument(p, word.data(), static_cast<int>(word.size()))) {
        if (word[0] != '*') {
            ReportUsage("[*]");
            return 2;
        }
        // An empty first name is enough to empty the stack; the remaining bytes are not looked at.
        Directories.stack[0] = '\0';
        return 0;
    }
    PathBuffer newest{};
    // The name is off the stack before the change is tried, so it does not come back if the change
    // fails.
    if (!PopDirectory(newest)) return ReportError(ErrDirStackEmpty);
    return ChangeDirectory(newest.data(), true, true);
}

int CmdDirs(int, char**) {
    if (Directories.stack[0] == '\0') return ReportError(ErrDirStackEmpty);
    const size_t used = StackUsed();
    for (size_t at = 0; at < used; at += std::strlen(Directories.stack + at) + 1) {
        PrintFormatted("%Fs\n", Directories.stack + at);
    }
    return 0;
}

int CmdMd(int argc, char** argv) {
    char* args = HandlerArguments(argc, argv);
    if (args == nullptr) {
        ReportUsage(MdUsage);
        return 2;
    }
    uint32_t mask = 0;
    if (ParseSwitches(args, "S", mask, false, MdUsage) != 0) return 2;
    const bool parents = (mask & 1) != 0;
    int result = 0;
    int count = 0;
    PathBuffer word{};
    for (char* p = args; TakeArgument(p, word.data(), static_cast<int>(word.size()));) {
        ++count;
        PathBuffer full = word;
        // The typed word is copied again on failure, so that the create call does not depend on
        // what the failed expansion left in the buffer.
        if (MakeFullPath(full, false) == nullptr) full = word;
        // With a trailing separator left on, CreateParents would take the last component for a
        // parent and create it, and the call below would then fail because it exists.
        TrimTrailingSeparators(full.data());
        if (parents) CreateParents(full.data());
        if (!CreateDirectoryA(full.data(), nullptr)) result = ReportError(0, word.data());
    }
    if (count == 0) {
        ReportUsage(MdUsage);
        return 2;
    }
    return result;
}

int CmdRd(int argc, char** argv) {
    char* args = HandlerArguments(argc, argv);
    if (args == nullptr) {
        ReportUsage(RdUsage);
        return 2;
    }
    FileEntry entry;
    // The ranges are taken from the arguments before the switches are parsed. They restrict only
    // the search without /S; RemoveTree does not receive them.
    if (int rc = ParseRanges(args, entry.ranges, false)) return rc;
    uint32_t mask = 0;
    if (ParseSwitches(args, "S", mask, false, RdUsage) != 0) return 2;
    const bool tree = (mask & 1) != 0;
    int result = 0;
    int count = 0;
    PathBuffer word{};
    for (char* p = args; TakeArgument(p, word.data(), static_cast<int>(word.size()));) {
        ++count;
        const int r = tree ? RemoveTree(word.data()) : RemoveMatchingDirectories(word.data(), entry);
        // A later success does not clear an earlier failure; with several failures the last code
        // is returned.
        if (r != 0) result = r;
    }
    if (count == 0) {
        ReportUsage(RdUsage);
        return 2;
    }
    return result;
}
