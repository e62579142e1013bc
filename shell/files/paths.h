// The path helpers every file command shares: splitting a path into directory, name and
// extension, joining and appending components, full paths over the per-drive current
// directories (drives, "..", runs of dots climbing levels, UNC names), the name case the
// shell shows, and the test whether a file pattern names a directory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

constexpr size_t MaxPathText = 259; // characters of a path; its buffers hold 260 bytes

/// Position of the name part: just after the last backslash, slash or colon (0 when none).
size_t NamePosition(std::string_view path);
/// The directory part with its trailing separator; empty when the path has none.
std::string_view PathPart(std::string_view path);
/// The final component (may be empty).
std::string_view NamePart(std::string_view path);
/// The extension with its dot, up to a ";" or double quote; empty when the path has no dot
/// or the text after its last dot holds a separator.
std::string_view ExtensionPart(std::string_view path);

/// Add a backslash unless `path` ends in a backslash, slash or colon, then `component`.
/// Adds nothing when the path holds 258 characters or more; never writes past 259
/// characters or the buffer. Returns false when the component did not fit whole.
bool AppendPathComponent(std::span<char> path, std::string_view component);
/// Copy `name` into `path` without its double quotes (cut to fit), and the system's full
/// form of it into `full`. Returns `full`, or `path` when no full form could be made.
const char* UnquotedFullPath(const char* name, std::span<char> path, std::span<char> full);
/// The directory part of `spec` followed by `name`, cut to 259 characters.
void JoinPathAndName(std::span<char> out, std::string_view name, std::string_view spec);

/// The pure core of MakeFullPath: `path` (no quotes, no trailing blanks, not UNC) made full
/// over `currentDir`, the full current directory of the path's drive. `longNames` says
/// whether the volume keeps long names (runs of dots inside a name then stay as written).
/// Returns 0, 2 when expanding runs of dots would exceed 259 characters, or 206 when the
/// result would.
int BuildFullPath(std::string_view path, std::string_view currentDir, bool longNames, std::span<char> out);

/// Rewrite `path` (a 260-byte buffer) as a full path: quotes and trailing blanks removed,
/// UNC names, names with a colon after their second character and "\pipe\" names left as
/// they are; the name case applied. Returns the buffer, or nullptr after an error (reported
/// unless `quiet`; an empty path fails silently).
char* MakeFullPath(std::span<char> path, bool quiet);

/// The current directory of the drive `pathOrDrive` names ("X:..."), or the process's
/// current directory when it names none. An invalid drive is error 15 (reported unless
/// `quiet`). Returns 0 or the error code.
int DriveCurrentDirectory(std::string_view pathOrDrive, bool quiet, std::span<char> out);

/// Volume kind of the drive of `path`: 0 short names only, 1 HPFS, 2 NTFS, 3 FAT with long
/// names, 4 any other.
uint16_t VolumeKind(std::string_view path);

/// Show `name` (in place) in the case the shell uses for names.
void ApplyNameCase(char* name);
/// The same with the volume kind already known.
void ApplyNameCaseForKind(char* name, uint16_t volumeKind);

/// True when `name` names a device ("NUL", "LPT1".."LPT4", or anything that opens as a
/// character device); `name` is then reduced to the bare device name.
bool NamesDevice(char* name);
/// True when `name` names a pipe: an optional "\\server" prefix, then "\PIPE\", and no
/// wildcard.
bool NamesPipe(const char* name);

/// 1 when `spec` names a directory (a drive root, a directory or a UNC share) and holds no
/// unquoted wildcard or ";"; else 0.
int IsDirectorySpec(const char* spec);

/// True when the path begins with two backslashes (or slashes).
inline bool IsUncPath(std::string_view p) {
    return p.size() >= 2 && (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/');
}
/// True for a backslash or slash.
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
