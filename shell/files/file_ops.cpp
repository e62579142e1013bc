/*
 * Text helpers that measure the root of a path and keep trimming out of it, with a free-space
 * query beside them. IsRootPath and TrimTrailingSeparators both take their limit from
 * PathRootLength, so a change to what counts as a root moves both. None of them keeps state
 * between calls.
 */
#include "shell/files/file_ops.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

void CopyPath(std::span<char> out, std::string_view text) {
    if (out.empty()) return;
    const size_t n = std::min({text.size(), MaxPathText, out.size() - 1});
    std::memcpy(out.data(), text.data(), n);
    out[n] = '\0';
}

size_t PathRootLength(std::string_view p) {
    if (p.size() >= 2 && p[1] == ':' && ((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z')) {
        return p.size() > 2 && IsPathSeparator(p[2]) ? 3 : 2;
    }
    if (IsUncPath(p)) {
        size_t i = 2;
        while (i < p.size() && !IsPathSeparator(p[i])) ++i;
        // Steps over the separator before the share; the one after it is not counted, so
        // "\\srv\pub\x" gives 9.
        if (i < p.size()) ++i;
        while (i < p.size() && !IsPathSeparator(p[i])) ++i;
        return i;
    }
    return !p.empty() && IsPathSeparator(p[0]) ? 1 : 0;
}

bool IsRootPath(std::string_view p) {
    const size_t root = PathRootLength(p);
    if (root == 0) return false;
    return p.size() == root || (p.size() == root + 1 && IsPathSeparator(p.back()));
}

void TrimTrailingSeparators(char* path) {
    const size_t root = PathRootLength(path);
    size_t len = std::strlen(path);
    while (len > root && IsPathSeparator(path[len - 1])) path[--len] = '\0';
}

bool LocalDriveFreeBytes(const char* path, uint64_t& bytes) {
    if (IsUncPath(path) || path[0] == '\0' || path[1] != ':') return false;
    const char root[4] = {path[0], ':', '\\', '\0'};
    if (GetDriveTypeA(root) == DRIVE_REMOTE) return false;
    ULARGE_INTEGER available{}, total{}, free{};
    // Keeps an empty removable drive from raising a system dialog; the old mode returns before the
    // result is tested.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    const BOOL ok = GetDiskFreeSpaceExA(root, &available, &total, &free);
    SetErrorMode(oldMode);
    if (!ok) return false;
    bytes = available.QuadPart;
    return true;
}
