// Commands that report on the system: VOL, FREE, MEMORY, VER and HELP, and the drive
// queries other commands share: the volume line (ShowVolume, also written by DIR), the
// volume label and serial number (VolumeInfo) and the disk space of a drive (DiskSpace).
//
// Byte counts are 64-bit and shown with their thousands grouping by FormatGrouped, so
// disks and memory beyond 4 GB show their real size.
#pragma once
#include <cstdint>
#include <span>

/// What DiskSpace reports of a drive.
struct DiskSpaceInfo {
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
    uint32_t clusterBytes = 0; // sectors per cluster x bytes per sector
};

constexpr int VolumeLabelSize = 260; // label buffers VolumeInfo fills

/// `value` in decimal with `separator` between groups of three digits (none when 0).
/// Returns the characters stored (`out` always NUL-terminated, never overrun).
int FormatGrouped(std::span<char> out, uint64_t value, char separator);

/// The volume line of drive `drive` without its line end: " Volume in drive C is LABEL"
/// (the label, or "unlabeled", padded to 12) and, unless `serial` is 0, the serial number
/// as "   Serial number is XXXX:XXXX". Returns the characters stored.
int FormatVolumeLine(std::span<char> out, char drive, const char* label, uint32_t serial);

/// The label of the drive of `path` (the current drive when `path` has none) copied into
/// `label` (VolumeLabelSize bytes), with its serial number in `serial`. Returns `label`,
/// or nullptr after the system error has been reported with the drive's root.
char* VolumeInfo(const char* path, char* label, uint32_t& serial);

/// Write the volume line of the drive `arg` names ("X:..."), no line end. Returns 0, or
/// the result of the reported error (error 15 when `arg` names no drive).
int ShowVolume(const char* arg);

/// Free, total and cluster bytes of the drive `drive` names ("X:..."). Returns 0, or the
/// result of reporting the system error with `drive`.
int DiskSpace(const char* drive, DiskSpaceInfo& info);

int CmdVol(int argc, char** argv);
int CmdFree(int argc, char** argv);
int CmdMemory(int argc, char** argv);
int CmdVer(int argc, char** argv);
int CmdHelp(int argc, char** argv);
