#include "shell/system/info.h"

#include <windows.h>

#include <array>

#include "shell/config/config.h"
#include "shell/core/help.h"
#include "shell/core/parser.h"
#include "shell/core/shell_state.h"
#include "shell/files/paths.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

namespace {

constexpr uint32_t ErrInvalidDrive = 15;
constexpr int GroupedSize = 32; // 20 digits, 6 separators and the NUL

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool HasDriveLetter(const char* path) {
    return path != nullptr && path[0] != '\0' && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// A path that begins with a drive: whatever stands before the colon is its letter, so a
// bad one such as "1:" is refused by the system rather than taken for the current drive.
bool NamesDrive(const char* path) { return path != nullptr && path[0] != '\0' && path[1] == ':'; }

// The root "X:\" of drive `letter`.
std::array<char, 4> DriveRoot(char letter) { return {letter, ':', '\\', '\0'}; }

// Keeps critical-error boxes (an empty floppy drive) from stopping the shell for one query.
struct QuietErrors {
    UINT old = SetErrorMode(SEM_FAILCRITICALERRORS);
    QuietErrors() = default;
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
    ~QuietErrors() { SetErrorMode(old); }
};

// One figure line of FREE and MEMORY: the grouped count right-aligned in 14 columns.
void PrintCount(uint64_t value, const char* what) {
    char number[GroupedSize];
    FormatGrouped(number, value, ThousandsSeparator());
    PrintFormatted("%14s %s\n", number, what);
}

// The argument list of VOL and FREE: the words given, or the current directory.
template <class F>
int ForEachDriveArgument(int argc, char** argv, F&& perDrive) {
    if (argc > 1) {
        int result = 0;
        for (int i = 1; i < argc; ++i) {
            if (perDrive(argv[i]) != 0) result = 2;
        }
        return result;
    }
    std::array<char, MaxPath + 1> current{};
    DriveCurrentDirectory("", true, current);
    return perDrive(current.data()) != 0 ? 2 : 0;
}

// "/R", also repeated ("/RR") or written together ("/R/R"): the switch character starts
// another switch, and a switch character with no letter after it is not a switch.
bool IsRevisionSwitch(const char* word, size_t len) {
    if (len < 2 || word[0] != Config.SwitchChar) return false;
    for (size_t i = 1; i < len; ++i) {
        const bool next = word[i] == Config.SwitchChar;
        if (next ? word[i - 1] == Config.SwitchChar : UpperAscii(word[i]) != 'R') return false;
    }
    return word[len - 1] != Config.SwitchChar;
}

} // namespace

int FormatGrouped(std::span<char> out, uint64_t value, char separator) {
    if (out.empty()) return 0;
    char reversed[GroupedSize];
    size_t n = 0;
    int digits = 0;
    do {
        if (separator != '\0' && digits > 0 && digits % 3 == 0) reversed[n++] = separator;
        reversed[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
        ++digits;
    } while (value != 0);
    size_t len = 0;
    while (len < n && len + 1 < out.size()) {
        out[len] = reversed[n - 1 - len];
        ++len;
    }
    out[len] = '\0';
    return static_cast<int>(len);
}

int FormatVolumeLine(std::span<char> out, char drive, const char* label, uint32_t serial) {
    const char* shown = (label == nullptr || *label == '\0') ? "unlabeled" : label;
    int n = FormatToBuffer(out, " Volume in drive %c is %-12s", UpperAscii(drive), shown);
    if (serial != 0 && static_cast<size_t>(n) < out.size()) {
        n += FormatToBuffer(out.subspan(static_cast<size_t>(n)), "   Serial number is %04lx:%04lx", serial >> 16,
                            serial & 0xFFFF);
    }
    return n;
}

char* VolumeInfo(const char* path, char* label, uint32_t& serial) {
    std::array<char, 4> root{};
    const char* rootText = nullptr; // the root of the current directory
    if (NamesDrive(path)) {
        root = DriveRoot(path[0]);
        rootText = root.data();
    } else {
        std::array<char, MaxPath + 1> current{};
        const DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(current.size()), current.data());
        if (n > 0 && n < current.size() && HasDriveLetter(current.data())) {
            root = DriveRoot(current[0]);
            rootText = root.data();
        }
    }
    DWORD number = 0;
    label[0] = '\0';
    BOOL ok;
    {
        QuietErrors quiet;
        ok = GetVolumeInformationA(rootText, label, VolumeLabelSize, &number, nullptr, nullptr, nullptr, 0);
    }
    if (!ok) {
        ReportError(GetLastError(), rootText != nullptr ? rootText : "\\");
        return nullptr;
    }
    label[VolumeLabelSize - 1] = '\0';
    serial = number;
    return label;
}

int ShowVolume(const char* arg) {
    if (arg == nullptr || arg[0] == '\0' || arg[1] != ':') return ReportError(ErrInvalidDrive, arg ? arg : "");
    char label[VolumeLabelSize];
    uint32_t serial = 0;
    if (VolumeInfo(arg, label, serial) == nullptr) return 2;
    char line[VolumeLabelSize + 64];
    FormatVolumeLine(line, arg[0], label, serial);
    PutText(line);
    return 0;
}

int DiskSpace(const char* drive, DiskSpaceInfo& info) {
    info = DiskSpaceInfo{};
    const bool lettered = NamesDrive(drive);
    const std::array<char, 4> root = DriveRoot(lettered ? drive[0] : 'C');
    const char* rootText = lettered ? root.data() : nullptr; // nullptr: the current directory's root
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    QuietErrors quiet;
    if (!GetDiskFreeSpaceA(rootText, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) {
        return ReportError(GetLastError(), drive != nullptr ? drive : "");
    }
    const uint64_t cluster = static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector;
    info.clusterBytes = static_cast<uint32_t>(cluster);
    info.freeBytes = cluster * freeClusters;
    info.totalBytes = cluster * totalClusters;
    // The cluster counts above are 32-bit; the byte counts of a very large volume come
    // whole from the newer query (both as this user sees them, so they agree with quotas).
    ULARGE_INTEGER available, total, totalFree;
    if (GetDiskFreeSpaceExA(rootText, &available, &total, &totalFree)) {
        info.freeBytes = available.QuadPart;
        info.totalBytes = total.QuadPart;
    }
    return 0;
}

int CmdVol(int argc, char** argv) {
    return ForEachDriveArgument(argc, argv, [](const char* arg) {
        const int r = ShowVolume(arg);
        if (r == 0) PutNewline();
        return r;
    });
}

int CmdFree(int argc, char** argv) {
    return ForEachDriveArgument(argc, argv, [](const char* arg) {
        PutNewline();
        if (ShowVolume(arg) != 0) return 2;
        PutNewline();
        DiskSpaceInfo info;
        // A failed space query is reported but, as in the volume lines, does not decide
        // the command's result.
        if (DiskSpace(arg, info) == 0) {
            PrintCount(info.totalBytes, "bytes total disk space");
            PrintCount(info.totalBytes - (info.freeBytes < info.totalBytes ? info.freeBytes : info.totalBytes),
                       "bytes used");
            PrintCount(info.freeBytes, "bytes free");
        }
        return 0;
    });
}

int CmdMemory(int, char**) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatusEx(&status);
    PrintFormatted("\n%12u %% Memory load\n", status.dwMemoryLoad);
    PutNewline();
    PrintCount(status.ullTotalPhys, "bytes total physical RAM");
    PrintCount(status.ullAvailPhys, "bytes available physical RAM");
    PutNewline();
    PrintCount(status.ullTotalPageFile, "bytes total page file");
    PrintCount(status.ullAvailPageFile, "bytes available page file");

    uint32_t used = 0;
    if (Lists.AliasList.start != nullptr) {
        ListLock lock; // another shell may be changing a shared list
        used = ListBytesUsed(Lists.AliasList);
    }
    // An inherited list may be larger than this shell's own setting: nothing is free then.
    const uint32_t aliasFree = Config.AliasSize > used ? Config.AliasSize - used : 0;
    PutNewline();
    PrintCount(Config.AliasSize, "bytes total alias");
    PrintCount(aliasFree, "bytes free");
    PutNewline();
    PrintCount(Config.History, "bytes total history");
    return 0;
}

int CmdVer(int argc, char** argv) {
    bool revision = false;
    if (argc > 1) {
        const char* p = argv[1];
        for (;;) {
            while (*p != '\0' && IsDelimiter(*p)) ++p;
            if (*p == '\0') break;
            const char* start = p;
            while (!IsDelimiter(*p)) ++p;
            if (!IsRevisionSwitch(start, static_cast<size_t>(p - start))) return ReportUsage("[/R]");
            revision = true;
        }
    }
    const char* system = Shell.Windows95 ? "Win95" : "Windows NT";
    PrintFormatted("\n%s   %s %s\n", Shell.BannerText, system, Shell.OsVersionText);
    if (revision) PrintFormatted("Kivo/NT Revision %c (%u)   %s Build %u\n", 'B', 49u, system, Shell.OsBuildNumber);
    return 0;
}

int CmdHelp(int argc, char** argv) { return ShowHelp(argc > 1 ? argv[1] : nullptr, nullptr); }
