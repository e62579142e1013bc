#include "shell/files/type.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "shell/core/breaks.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/files/find.h"
#include "shell/files/paging.h"
#include "shell/files/paths.h"
#include "shell/files/ranges.h"
#include "shell/files/switches.h"
#include "shell/input/linereader.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"

namespace {

constexpr const char* TypeUsage = "[/A:-rhsda /LP] ?...";
constexpr const char* TeeUsage = "[/A] ?...";
constexpr uint32_t ErrAccessDenied = 5;
constexpr size_t TransferSize = 512; // raw copying
constexpr int LineMax = 1023;        // line mode
constexpr int PieceMax = 512;        // TEE and Y read standard input in pieces of this size
constexpr int MaxTeeFiles = 19;
constexpr char CtrlZ = 0x1A;

// Bits of TYPE's allowed string "*LP".
constexpr uint32_t SwitchNumber = 1u << 1;
constexpr uint32_t SwitchPage = 1u << 2;

using PathBuffer = std::array<char, MaxPath>;

// The file TYPE is reading sits in the shell's one open-file slot, so a break or Esc at the
// page prompt (AbortCommand) closes it; otherwise it is closed here.
class HeldFile {
public:
    explicit HeldFile(int h) : handle_(h) { Transients.openFile = h; }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile() {
        if (Transients.openFile == handle_) {
            HandleClose(handle_);
            Transients.openFile = -1;
        }
    }
    int get() const { return handle_; }

private:
    int handle_;
};

struct TypeOptions {
    bool numbered = false;
    bool lineMode = false;
    bool textMode = true;
};

// Raw copying: CR LF read as LF in text mode (standard output writes CR LF again).
int CopyRaw(int h, const TypeOptions& options, const char* arg) {
    std::array<char, TransferSize> buf{};
    bool pendingCr = false;
    for (;;) {
        const int n = HandleRead(h, buf.data(), buf.size());
        if (n <= 0) break;
        PollBreak();
        size_t m = static_cast<size_t>(n);
        if (options.textMode) {
            size_t o = 0;
            std::array<char, TransferSize + 1> out{};
            for (size_t i = 0; i < m; ++i) {
                const char c = buf[i];
                if (pendingCr) {
                    pendingCr = false;
                    if (c != '\n') out[o++] = '\r';
                }
                if (c == '\r') {
                    pendingCr = true;
                    continue;
                }
                out[o++] = c;
            }
            if (o > 0 && HandleWrite(1, out.data(), o) < 0) return ReportError(0, arg);
        } else if (HandleWrite(1, buf.data(), m) < 0) {
            return ReportError(0, arg);
        }
    }
    if (pendingCr && HandleWrite(1, "\r", 1) < 0) return ReportError(0, arg);
    return 0;
}

int CopyLines(int h, const TypeOptions& options) {
    std::array<char, LineMax + 1> line{};
    std::array<char, LineMax + 32> numbered{};
    unsigned long number = 0;
    while (ReadBatchLine(h, line.data(), LineMax, 0) > 0) {
        if (options.numbered) {
            // The number and the line go out together; the columns count from the number.
            FormatToBuffer(numbered, "%4lu : %s", ++number, line.data());
            PrintPagedText(numbered.data(), 0);
        } else {
            PrintPagedText(line.data(), 0);
        }
    }
    return 0;
}

int TypeOneFile(const char* path, const TypeOptions& options, const char* arg) {
    const int h = HandleOpen(path, OpenRead | (options.textMode ? static_cast<uint32_t>(OpenText) : 0u));
    if (h < 0) return ReportError(0, path);
    HeldFile file(h);
    return options.lineMode ? CopyLines(file.get(), options) : CopyRaw(file.get(), options, arg);
}

int TypeArgument(const char* arg, const TypeOptions& options, FileEntry& entry) {
    PathBuffer full{};
    const size_t n = std::min(std::strlen(arg), MaxPathText);
    std::memcpy(full.data(), arg, n);
    if (MakeFullPath(full, false) == nullptr) return 2;
    PathBuffer device = full;
    if (NamesDevice(device.data())) {
        if (lstrcmpiA(device.data(), "NUL") != 0) return ReportError(ErrAccessDenied, arg);
        return TypeOneFile(device.data(), options, arg);
    }
    if (NamesPipe(full.data())) return TypeOneFile(full.data(), options, arg);
    PathBuffer spec = full;
    PathBuffer found{};
    int result = 0;
    bool any = false;
    for (int r = FindFile(FindFirst, spec.data(), 0x0C07, entry, found); r != 0;
         r = FindFile(FindNext, spec.data(), 0x0C07, entry, found)) {
        any = true;
        if (TypeOneFile(found.data(), options, arg) != 0) result = 2;
    }
    return any ? result : 2; // a first search that finds nothing has reported it
}

int TypeCommand(char* args) {
    if (args == nullptr) {
        ReportUsage(TypeUsage);
        return 2;
    }
    FileEntry entry;
    if (int rc = ParseRanges(args, entry.ranges, false)) return rc;
    uint32_t mask = 0;
    if (ParseSwitches(args, "*LP", mask, false, TypeUsage) != 0) return 2;
    ResetPaging();
    TypeOptions options;
    options.numbered = (mask & SwitchNumber) != 0;
    options.lineMode = (mask & (SwitchNumber | SwitchPage)) != 0;
    options.textMode = !options.lineMode;
    if (mask & SwitchPage) PageByScreen();
    int result = 0;
    int count = 0;
    const bool finished = RecoveryPoint([&] {
        PathBuffer word{};
        for (char* p = args; TakeArgument(p, word.data(), static_cast<int>(word.size()));) {
            ++count;
            if (TypeArgument(word.data(), options, entry) != 0) result = 2;
        }
    });
    if (!finished) return ResultBreak;
    if (count == 0) {
        ReportUsage(TypeUsage);
        return 2;
    }
    return result;
}

// Copy standard input in pieces to every target: a piece that starts with Ctrl+Z ends the
// input; one holding a Ctrl+Z is cut there and is the last, without a line end.
void CopyInput(const int* targets, int count) {
    std::array<char, PieceMax + 2> piece{};
    for (;;) {
        if (ReadBatchLine(0, piece.data(), PieceMax, 0) <= 0) break;
        if (piece[0] == CtrlZ) break;
        char* z = std::strchr(piece.data(), CtrlZ);
        size_t len = z ? static_cast<size_t>(z - piece.data()) : std::strlen(piece.data());
        if (!z) piece[len++] = '\n';
        for (int i = 0; i < count; ++i) HandleWrite(targets[i], piece.data(), len);
        if (z) break;
    }
}

// The files TEE writes to; closed however the command ends.
struct TeeTargets {
    std::array<int, MaxTeeFiles + 1> handles{};
    int count = 0;
    ~TeeTargets() {
        for (int i = 1; i < count; ++i) HandleClose(handles[i]);
    }
};

} // namespace

int CmdType(int argc, char** argv) { return TypeCommand(HandlerArguments(argc, argv)); }

int CmdY(int argc, char** argv) {
    const int out = 1;
    CopyInput(&out, 1);
    char* args = HandlerArguments(argc, argv);
    return args == nullptr ? 0 : TypeCommand(args);
}

int CmdTee(int argc, char** argv) {
    char* args = HandlerArguments(argc, argv);
    if (args == nullptr) {
        ReportUsage(TeeUsage);
        return 2;
    }
    uint32_t mask = 0;
    if (ParseSwitches(args, "A", mask, false, TeeUsage) != 0) return 2;
    const uint32_t mode = OpenWrite | OpenCreate | OpenText | ((mask & 1) ? OpenAppend : OpenTruncate);
    TeeTargets targets;
    targets.handles[targets.count++] = 1;
    PathBuffer word{};
    for (char* p = args; targets.count <= MaxTeeFiles && TakeArgument(p, word.data(), static_cast<int>(word.size()));) {
        PathBuffer full = word;
        if (MakeFullPath(full, false) == nullptr) return 2;
        const int h = HandleOpen(full.data(), mode);
        if (h < 0) return ReportError(0, word.data());
        targets.handles[targets.count++] = h;
    }
    if (targets.count == 1) {
        ReportUsage(TeeUsage);
        return 2;
    }
    // A break while TEE waits for input ends it with result 3; the targets close on the way out.
    if (!RecoveryPoint([&] { CopyInput(targets.handles.data(), targets.count); })) return ResultBreak;
    return 0;
}
