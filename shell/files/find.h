// FindFile, the one directory search every file command uses: include lists of patterns
// separated by ";", the shell's wildcard language applied to each long name, the allowed
// kinds, the "/A:" attribute selection and date, time and size ranges, and the shell-wide
// or private search handle.
#pragma once
#include <windows.h>

#include <cstdint>
#include <span>

#include "shell/files/ranges.h"

/// The search flags, the third argument of FindFile.
enum SearchFlags : uint32_t {
    FindKindsMask = 0x00FF,     // allowed kinds: hidden 0x02, system 0x04 and directory 0x10 files
                                // are returned only when their bit is set here
    FindKeepCase = 0x0008,      // keep the name exactly as the system returned it
    FindQuiet = 0x0100,         // no "not found" report when a first search finds nothing
    FindDirsOnly = 0x0200,      // directories only; "." and ".." are never returned
    FindSelectAttrs = 0x0400,   // apply the "/A:" attribute selection
    FindApplyRanges = 0x0800,   // apply the entry's FileRanges
    FindPrivate = 0x1000,       // keep the search handle in the entry, so searches can nest
    FindSingle = 0x2000,        // close the search after the first match
    FindNoPath = 0x4000,        // report success only; build no path
    FindSkipDots = 0x8000,      // skip "." and ".."
};

enum FindMode : int { FindFirst = 0, FindNext = 1 };

/// Owner of one FindFirstFile search handle.
class FindHandle {
public:
    FindHandle() = default;
    explicit FindHandle(HANDLE h) : handle_(h) {}
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    FindHandle(FindHandle&& other) noexcept : handle_(other.release()) {}
    FindHandle& operator=(FindHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~FindHandle() { reset(); }
    HANDLE get() const { return handle_; }
    bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        HANDLE h = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return h;
    }
    void reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
        handle_ = h;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

/// One found file, filled by FindFile.
struct FileEntry {
    WIN32_FIND_DATAA data{}; // attributes, times, size, cFileName (long), cAlternateFileName
    FindHandle search;       // the open search with FindPrivate (or FindSingle); closed when none
    uint16_t volumeKind = 0; // VolumeKind of the searched drive, taken at each first search
    FileRanges ranges;       // tested with FindApplyRanges
};

/// Search for the next file of `spec`, a directory part followed by an include list (only
/// the first element may carry the directory). When an element is used up, the rest of the
/// list is copied over the name part of `spec` in place. Returns 0 when no (further) file
/// is found; 1 with `out` (260 bytes) holding the directory part followed by the found name
/// in the shell's name case; -1 when no `out` was given or with FindNoPath.
int FindFile(FindMode mode, char* spec, uint32_t flags, FileEntry& entry, std::span<char> out = {});

/// Close the shell-wide search, if one is open.
void CloseSharedSearch();

/// True when the file passes the ranges (dates and times in local time).
bool RangesAccept(const FileRanges& ranges, const WIN32_FIND_DATAA& data);

/// 1 when a search for `name` (any attributes but directories) finds a file.
int FileExists(const char* name);
