// Small helpers the file-changing commands (DEL, REN, ATTRIB) and the directory walkers
// share: bounded path copies, the root of a full path, trailing separators, the free space
// of a drive and the directories a tree walk must not follow.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "shell/files/paths.h"

using PathBuffer = std::array<char, MaxPathText + 1>;

/// Copy `text` into `out`, cut to 259 characters (and the buffer), NUL-terminated.
void CopyPath(std::span<char> out, std::string_view text);

/// Length of the root of a full path: "X:\" (or "X:"), "\\server\share", or 1 for a lone
/// leading separator; 0 when there is none.
size_t PathRootLength(std::string_view path);
/// True when the path is nothing but its root (with or without its final separator).
bool IsRootPath(std::string_view path);
/// Remove the separators at the end of `path`, never the root's own.
void TrimTrailingSeparators(char* path);

/// The free bytes of the drive of the full path `path`; false for UNC paths, network
/// drives and drives that do not answer.
bool LocalDriveFreeBytes(const char* path, uint64_t& bytes);

/// True for directory entries a walk does not descend into: junctions, mount points and
/// symbolic links, which lead outside the tree (or back into it).
inline bool IsLinkedDirectory(uint32_t attributes) { return (attributes & 0x400u) != 0; }
