// The file functions on numbered handles: @FILEOPEN, @FILEREAD, @FILEWRITE, @FILEWRITEB,
// @FILESEEK, @FILESEEKL and @FILECLOSE, on the shell's own handle layer (the numbers that
// redirection uses too). Handles 0, 1 and 2 are refused; a number that is not open is
// "invalid handle". A handle stays open between commands until @FILECLOSE: it belongs to
// the batch program that opened it, not to the command that happens to be running.
#include <windows.h>

#include <cstring>

#include "shell/core/breaks.h"
#include "shell/text/handles.h"
#include "shell/vars/functions_internal.h"

namespace {

constexpr size_t MaxLine = 260;
constexpr char CtrlZ = 0x1A;
constexpr const char* EndOfData = "**EOF**";

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The handle argument: 87 when it is missing or below 3, 6 when it is not open.
int ReadHandle(const char*& p, int32_t& h) {
    if (!ReadInt32(p, h) || h < 3) return FnInvalidParameter;
    if (HandleOs(h) == nullptr) return FnInvalidHandle;
    return 0;
}

bool OnDisk(int h) { return GetFileType(static_cast<HANDLE>(HandleOs(h))) == FILE_TYPE_DISK; }

// The next line of a file handle (at most MaxLine characters; the rest of a longer line is
// read next time), leaving the file pointer just after it. 1 with a line, 0 at the end,
// -1 after an error.
int ReadDiskLine(int h, char* out, size_t& length) {
    char buf[MaxLine + 2];
    const int got = HandleRead(h, buf, sizeof buf);
    if (got < 0) return -1;
    const auto size = static_cast<size_t>(got);
    size_t used = 0;
    while (used < size && used < MaxLine && !IsLineEnd(buf[used]) && buf[used] != CtrlZ) ++used;
    std::memcpy(out, buf, used);
    length = used;
    const bool atEnd = used == 0 && (size == 0 || buf[0] == CtrlZ);
    if (used < size && buf[used] == '\r') ++used;
    if (used < size && buf[used] == '\n') ++used;
    if (size > used) HandleSeek(h, -static_cast<int64_t>(size - used), 1);
    return atEnd ? 0 : 1;
}

// The same for pipes and devices, which cannot go back: one byte at a time, a line ends at
// LF and a CR before it is dropped.
int ReadStreamLine(int h, char* out, size_t& length) {
    size_t n = 0;
    bool any = false;
    for (;;) {
        char c = 0;
        const int got = HandleRead(h, &c, 1);
        if (got < 0) return -1;
        if (got == 0 || c == CtrlZ) break;
        any = true;
        if (c == '\n') break;
        out[n++] = c;
        if (n == MaxLine) break;
    }
    if (n > 0 && out[n - 1] == '\r') --n;
    length = n;
    return any ? 1 : 0;
}

// Skip `lines` lines of a file in one pass of block reads, then put the file pointer back
// to just after the last of them. Returns false after a read error.
bool SkipDiskLines(int h, int64_t lines) {
    char buf[4096];
    bool pendingLf = false; // a line ended at a CR as the block ended; a LF may follow
    while (lines > 0 || pendingLf) {
        PollBreak();
        const int got = HandleRead(h, buf, sizeof buf);
        if (got < 0) return false;
        if (got == 0) return true;
        const auto size = static_cast<size_t>(got);
        size_t i = 0;
        if (pendingLf) {
            if (buf[0] == '\n') i = 1;
            pendingLf = false;
        }
        bool stopped = false;
        while (i < size && lines > 0) {
            const char c = buf[i];
            if (c == CtrlZ) {
                stopped = true;
                break;
            }
            ++i;
            if (!IsLineEnd(c)) continue;
            --lines;
            if (c == '\r') {
                if (i < size) {
                    if (buf[i] == '\n') ++i;
                } else {
                    pendingLf = true;
                }
            }
        }
        if (size > i) HandleSeek(h, -static_cast<int64_t>(size - i), 1);
        if (stopped) return true;
    }
    return true;
}

void SkipStreamLines(int h, int64_t lines) {
    char line[MaxLine + 1];
    size_t n = 0;
    while (lines > 0) {
        // A line longer than a read takes its remaining pieces: only its LF ends it.
        const int got = ReadStreamLine(h, line, n);
        if (got <= 0) return;
        if (n < MaxLine) --lines;
    }
}

// Only a local pipe name can be created when opening it fails.
bool IsLocalPipeName(const char* name) {
    const char prefix[] = "\\\\.\\pipe\\";
    const size_t n = sizeof prefix - 1;
    if (std::strlen(name) < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != prefix[i]) return false;
    }
    return true;
}

// In text mode an append goes in front of a Ctrl+Z that ends the file.
void PositionForAppend(int h, bool text) {
    const int64_t end = HandleSeek(h, 0, 2);
    if (!text || end <= 0) return;
    HandleSetText(h, false);
    HandleSeek(h, -1, 2);
    char last = 0;
    if (HandleRead(h, &last, 1) == 1 && last == CtrlZ) HandleSeek(h, -1, 2);
    HandleSetText(h, true);
}

} // namespace

int FnFileopen(FunctionCall& call) {
    char name[MaxPath];
    FileArgument(call, name);
    const char* p = call.afterFirst;
    char mode[MaxPath];
    char option[MaxPath];
    TakeField(p, mode, sizeof mode);
    TakeField(p, option, sizeof option);
    const bool binary = (option[0] | 0x20) == 'b';
    uint32_t flags = 0;
    bool append = false;
    if (EqualsNoCase(mode, "read")) {
        flags = OpenRead;
    } else if (EqualsNoCase(mode, "write")) {
        flags = OpenWrite | OpenCreate | OpenTruncate | (binary ? 0u : static_cast<uint32_t>(OpenText));
    } else if (EqualsNoCase(mode, "append")) {
        flags = OpenRead | OpenWrite | OpenCreate | (binary ? 0u : static_cast<uint32_t>(OpenText));
        append = true;
    } else {
        return FnInvalidParameter;
    }
    int h = name[0] != '\0' ? HandleOpen(name, flags) : -1;
    if (h < 0 && IsLocalPipeName(name)) {
        HANDLE pipe = CreateNamedPipeA(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 2,
                                       4096, 4096, 10000, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
        h = HandleAdopt(pipe, true);
        if (h < 0) {
            const DWORD e = GetLastError();
            CloseHandle(pipe);
            return static_cast<int>(e);
        }
        return SetNumber(call, h);
    }
    if (h < 0) return SetNumber(call, -1);
    if (append) PositionForAppend(h, (flags & OpenText) != 0);
    return SetNumber(call, h);
}

int FnFileclose(FunctionCall& call) {
    const char* p = call.args;
    int32_t h = 0;
    if (!ReadInt32(p, h)) return FnInvalidParameter;
    if (h < 3) return FnInvalidHandle;
    return SetNumber(call, HandleClose(h) == 0 ? 0 : -1);
}

int FnFileread(FunctionCall& call) {
    const char* p = call.args;
    int32_t h = 0;
    if (int e = ReadHandle(p, h)) return e;
    p = SkipSeparator(p);
    int32_t length = 0;
    if (*SkipSpace(p) != '\0' && (!ReadInt32(p, length) || length < 0)) return FnInvalidParameter;
    char data[MaxLine + 1];
    size_t n = 0;
    if (length > 0) {
        const size_t want = static_cast<size_t>(length) < MaxLine ? static_cast<size_t>(length) : MaxLine;
        while (n < want) {
            const int got = HandleRead(h, data + n, want - n);
            if (got < 0) return SetNumber(call, -1);
            if (got == 0) break;
            n += static_cast<size_t>(got);
        }
        if (n == 0) return SetResult(call, EndOfData);
        return SetResult(call, std::string_view(data, n));
    }
    const int got = OnDisk(h) ? ReadDiskLine(h, data, n) : ReadStreamLine(h, data, n);
    if (got < 0) return SetNumber(call, -1);
    if (got == 0) return SetResult(call, EndOfData);
    return SetResult(call, std::string_view(data, n));
}

int FnFilewrite(FunctionCall& call) {
    const char* p = call.args;
    int32_t h = 0;
    if (int e = ReadHandle(p, h)) return e;
    p = SkipSpace(p);
    if (*p == ',') ++p;
    const bool text = HandleIsText(h);
    char line[FunctionBufferSize + 2];
    size_t n = std::strlen(p);
    std::memcpy(line, p, n);
    size_t bytes = n + 2;
    if (text) {
        for (size_t i = 0; i < n; ++i) bytes += line[i] == '\n' ? 1 : 0;
        line[n++] = '\n';
    } else {
        line[n++] = '\r';
        line[n++] = '\n';
    }
    if (HandleWrite(h, line, n) < 0) return SetNumber(call, -1);
    return SetNumber(call, static_cast<int64_t>(bytes));
}

int FnFilewriteb(FunctionCall& call) {
    const char* p = call.args;
    int32_t h = 0;
    if (int e = ReadHandle(p, h)) return e;
    p = SkipSeparator(p);
    int32_t length = 0;
    if (!ReadInt32(p, length) || length < 0) return FnInvalidParameter;
    p = SkipSpace(p);
    if (*p == ',') ++p;
    const size_t available = std::strlen(p);
    const size_t n = static_cast<size_t>(length) < available ? static_cast<size_t>(length) : available;
    // The bytes go out as they are, whatever the handle's mode.
    const bool text = HandleIsText(h);
    HandleSetText(h, false);
    const int written = HandleWrite(h, p, n);
    HandleSetText(h, text);
    return SetNumber(call, written);
}

int FnFileseek(FunctionCall& call) {
    const char* p = call.args;
    int32_t h = 0;
    if (int e = ReadHandle(p, h)) return e;
    p = SkipSeparator(p);
    int64_t offset = 0;
    if (!ReadInteger(p, offset, -(int64_t{1} << 62), int64_t{1} << 62)) return FnInvalidParameter;
    p = SkipSeparator(p);
    int64_t origin = 0;
    if (!ReadInteger(p, origin, 0, 2)) return FnInvalidParameter;
    return SetNumber(call, HandleSeek(h, offset, static_cast<int>(origin)));
}

int FnFileseekl(FunctionCall& call) {
    const char* p = call.args;
    int32_t h = 0;
    if (int e = ReadHandle(p, h)) return e;
    p = SkipSeparator(p);
    int64_t lines = 0;
    if (!ReadInteger(p, lines, 0, INT32_MAX)) return FnInvalidParameter;
    if (OnDisk(h)) {
        if (!SkipDiskLines(h, lines)) return SetNumber(call, -1);
    } else {
        SkipStreamLines(h, lines);
    }
    return SetNumber(call, HandleSeek(h, 0, 1));
}
