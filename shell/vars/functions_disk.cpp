// The drive and memory functions: drive types (@CDROM, @REMOTE, @REMOVABLE, @READY), space
// (@DISKFREE, @DISKTOTAL, @DISKUSED), the volume (@LABEL, @FSTYPE) and memory (@DOSMEM).
// Sizes are computed in 64 bits, so drives and memory beyond 4 GB come out right.
#include <windows.h>

#include <cstring>

#include "shell/text/messages.h"
#include "shell/vars/functions_internal.h"

namespace {

// DriveRoot builds a network root in a buffer of this size, so the whole of it fits here.
constexpr size_t RootSize = MaxPath;

// Each caller compares the type with a single constant, so a drive that does not exist answers 0
// and not an error.
unsigned DriveTypeOfCall(const FunctionCall& call) {
    char root[RootSize];
    DriveRoot(call, root, sizeof root);
    return GetDriveTypeA(root);
}

// Critical-error boxes stay away while a drive that may be empty is asked.
class QuietErrors {
public:
    // The error mode belongs to the whole process, so the previous one is kept and put back on
    // every way out of the scope.
    QuietErrors() : saved_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    ~QuietErrors() { SetErrorMode(saved_); }
    // A copy would restore the saved mode a second time, possibly after someone else had changed
    // it.
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    UINT saved_;
};

enum class Space { Free, Total, Used };

// The first argument names the drive and the text after it the unit. The unit is checked first, so
// a wrong one fails before the drive is touched.
int DiskSpace(FunctionCall& call, Space which) {
    uint64_t divisor = 1;
    bool grouped = false;
    if (!ReadSizeUnit(call.afterFirst, divisor, grouped)) return FnInvalidParameter;
    char root[RootSize];
    DriveRoot(call, root, sizeof root);
    ULARGE_INTEGER available{}, total{}, free{};
    BOOL ok;
    {
        QuietErrors quiet;
        ok = GetDiskFreeSpaceExA(root, &available, &total, &free);
    }
    // Negative tells the caller that the message has already been shown.
    if (!ok) return -ReportError(GetLastError(), root);
    uint64_t bytes = free.QuadPart;
    if (which == Space::Total) bytes = total.QuadPart;
    if (which == Space::Used) bytes = total.QuadPart - free.QuadPart;
    // Sizes are rounded down: 1999 bytes in unit k give 1.
    return SetSize(call, bytes, divisor, grouped, false);
}

} // namespace

int FnCdrom(FunctionCall& call) { return SetFlag(call, DriveTypeOfCall(call) == DRIVE_CDROM); }
int FnRemote(FunctionCall& call) { return SetFlag(call, DriveTypeOfCall(call) == DRIVE_REMOTE); }
int FnRemovable(FunctionCall& call) { return SetFlag(call, DriveTypeOfCall(call) == DRIVE_REMOVABLE); }

// Only the success of the query counts; its numbers are not used. A drive that cannot answer gives
// 0 without a message.
int FnReady(FunctionCall& call) {
    char root[RootSize];
    DriveRoot(call, root, sizeof root);
    DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
    QuietErrors quiet;
    return SetFlag(call, GetDiskFreeSpaceA(root, &sectors, &bytes, &freeClusters, &clusters) != 0);
}

int FnDiskfree(FunctionCall& call) { return DiskSpace(call, Space::Free); }
int FnDisktotal(FunctionCall& call) { return DiskSpace(call, Space::Total); }
int FnDiskused(FunctionCall& call) { return DiskSpace(call, Space::Used); }

// No drive is involved, so the unit is the whole argument text. The value is the physical memory
// now available.
int FnDosmem(FunctionCall& call) {
    uint64_t divisor = 1;
    bool grouped = false;
    if (!ReadSizeUnit(call.args, divisor, grouped)) return FnInvalidParameter;
    MEMORYSTATUSEX status{};
    // Windows rejects the structure unless its size is filled in before the call.
    status.dwLength = sizeof status;
    // Positive, unlike the failure in DiskSpace, because nothing has been reported yet.
    if (!GlobalMemoryStatusEx(&status)) return static_cast<int>(GetLastError());
    return SetSize(call, status.ullAvailPhys, divisor, grouped, false);
}

// A volume that cannot be read gives an empty label, the same as a volume without one.
int FnLabel(FunctionCall& call) {
    char root[RootSize];
    DriveRoot(call, root, sizeof root);
    char label[MaxPath + 1] = {};
    QuietErrors quiet;
    if (!GetVolumeInformationA(root, label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0)) label[0] = '\0';
    return SetResult(call, label);
}

// Gives the file system's name, such as NTFS, and asks for nothing else about the volume.
int FnFstype(FunctionCall& call) {
    char root[RootSize];
    DriveRoot(call, root, sizeof root);
    char system[MaxPath + 1] = {};
    BOOL ok;
    {
        QuietErrors quiet;
        ok = GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, system, sizeof system);
    }
    // A failure gives the system's code as the value, without a message.
    if (!ok) return SetNumber(call, GetLastError());
    return SetResult(call, system);
}
