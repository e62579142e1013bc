/*
 * Maps small numbers to OS handles through one static table and adds text-mode translation to
 * reads and writes. Slot rejects numbers that are out of range or closed, and OsOf then yields the
 * OS handle: looked up afresh for 0 to 2, kept in the slot from 3 up. A number comes from
 * HandleOpen or HandleAdopt, serves reads, writes and seeks, and is freed by HandleClose, after
 * which it can be handed out again.
 */
#include "shell/text/handles.h"

#include <windows.h>

#include <array>
#include <cstring>

namespace {

struct HandleSlot {
    HANDLE os = nullptr;   // owned OS handle (numbers >= 3 only)
    bool open = false;
    bool text = false;
    bool append = false;
    bool atEnd = false;      // a text-mode read met Ctrl+Z in a pipe
    HANDLE endFor = nullptr; // the pipe it was read from (0..2 follow redirection)
};

struct HandleTable {
    std::array<HandleSlot, HandleCount> slots{};
    HandleTable() {
        for (int i = 0; i < 3; ++i) {
            slots[i].open = true;
            slots[i].text = true;
        }
    }
};

HandleTable Handles;

constexpr char CtrlZ = 0x1A;

HandleSlot* Slot(int h) {
    if (h < 0 || h >= HandleCount || !Handles.slots[h].open) return nullptr;
    return &Handles.slots[h];
}

HANDLE OsOf(int h, const HandleSlot& s) {
    // -10 - h yields the Win32 constants: 0 gives STD_INPUT_HANDLE (-10), 1 gives
    // STD_OUTPUT_HANDLE (-11), 2 gives STD_ERROR_HANDLE (-12).
    HANDLE os = h < 3 ? GetStdHandle(static_cast<DWORD>(-10 - h)) : s.os;
    // Both failure values become null, so callers need only one test.
    return os == INVALID_HANDLE_VALUE ? nullptr : os;
}

// WriteFile may take less than asked of pipes and devices: keep going while it makes progress.
bool WriteAll(HANDLE os, const char* p, size_t n) {
    while (n > 0) {
        DWORD chunk = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
        DWORD done = 0;
        // A write that succeeds but takes nothing counts as failure; otherwise the loop might not
        // end.
        if (!WriteFile(os, p, chunk, &done, nullptr) || done == 0) return false;
        p += done;
        n -= done;
    }
    return true;
}

// LF becomes CR LF. The text is gathered into a stack buffer so a formatted line (at most
// 2047 characters) costs one OS write however many line feeds it holds.
bool WriteTranslated(HANDLE os, const char* p, size_t n) {
    char buf[4096];
    size_t used = 0;
    while (n > 0) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', n));
        size_t run = lf ? static_cast<size_t>(lf - p) : n;
        // Copy the run before the line feed in pieces that fit.
        while (run > 0) {
            size_t room = sizeof buf - used;
            if (room == 0) {
                if (!WriteAll(os, buf, used)) return false;
                used = 0;
                room = sizeof buf;
            }
            size_t take = run < room ? run : room;
            std::memcpy(buf + used, p, take);
            used += take;
            p += take;
            n -= take;
            run -= take;
        }
        if (lf) {
            // CR and LF are added as a pair, so both must fit before either is stored.
            if (sizeof buf - used < 2) {
                if (!WriteAll(os, buf, used)) return false;
                used = 0;
            }
            buf[used++] = '\r';
            buf[used++] = '\n';
            ++p;
            --n;
        }
    }
    return used == 0 || WriteAll(os, buf, used);
}

} // namespace

int HandleOpen(const char* path, uint32_t flags) {
    int h = 3;
    while (h < HandleCount && Handles.slots[h].open) ++h;
    // Checked before CreateFileA, so a full table neither creates nor empties a file.
    if (h == HandleCount) {
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return -1;
    }
    DWORD access = 0;
    if (flags & OpenRead) access |= GENERIC_READ;
    if (flags & (OpenWrite | OpenAppend)) access |= GENERIC_WRITE;
    if (access == 0) access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    // OpenExclusive outranks the other two and creates the file by itself; OpenTruncate without
    // OpenCreate needs an existing file.
    if (flags & OpenExclusive)
        disposition = CREATE_NEW;
    else if ((flags & OpenCreate) && (flags & OpenTruncate))
        disposition = CREATE_ALWAYS;
    else if (flags & OpenCreate)
        disposition = OPEN_ALWAYS;
    else if (flags & OpenTruncate)
        disposition = TRUNCATE_EXISTING;
    // Others may read and write the file meanwhile, but without FILE_SHARE_DELETE they cannot open
    // it for deletion.
    HANDLE os = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (os == INVALID_HANDLE_VALUE) return -1;
    HandleSlot& s = Handles.slots[h];
    s = HandleSlot{};
    s.os = os;
    s.open = true;
    s.text = (flags & OpenText) != 0;
    s.append = (flags & OpenAppend) != 0;
    return h;
}

// On -1 the table has not taken the handle, and closing it remains with the caller.
int HandleAdopt(void* osHandle, bool textMode) {
    if (!osHandle || osHandle == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    for (int h = 3; h < HandleCount; ++h) {
        HandleSlot& s = Handles.slots[h];
        if (s.open) continue;
        s = HandleSlot{};
        s.os = osHandle;
        s.open = true;
        s.text = textMode;
        return h;
    }
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return -1;
}

int HandleClose(int h) {
    HandleSlot* s = h >= 3 ? Slot(h) : nullptr;
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // The slot is freed even if CloseHandle fails, so the number is not to be closed a second
    // time.
    BOOL ok = CloseHandle(s->os);
    *s = HandleSlot{};
    return ok ? 0 : -1;
}

int HandleWrite(int h, const void* data, size_t len) {
    HandleSlot* s = Slot(h);
    HANDLE os = s ? OsOf(h, *s) : nullptr;
    if (!os) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // Tested after the handle, so an empty write to a closed number still fails.
    if (len == 0) return 0;
    if (s->append) {
        LARGE_INTEGER zero{};
        // Repeated before each write, because a seek may have moved the pointer or another writer
        // the end.
        SetFilePointerEx(os, zero, nullptr, FILE_END);
    }
    const char* p = static_cast<const char*>(data);
    bool ok = s->text ? WriteTranslated(os, p, len) : WriteAll(os, p, len);
    if (!ok) return -1;
    // Counts the caller's bytes, not the added CRs: in text mode "a" plus LF returns 2 though
    // three bytes go out.
    return len > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(len);
}

int HandleRead(int h, void* data, size_t len) {
    HandleSlot* s = Slot(h);
    HANDLE os = s ? OsOf(h, *s) : nullptr;
    if (!os) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    if (s->text && s->atEnd) {
        if (s->endFor == os) return 0;
        s->atEnd = false; // standard input was redirected elsewhere since
    }
    if (len == 0) return 0;
    DWORD want = len > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(len);
    DWORD got = 0;
    if (!ReadFile(os, data, want, &got, nullptr)) {
        DWORD e = GetLastError();
        // A pipe whose writing end has closed is at its end, not in error.
        if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return 0;
        return -1;
    }
    if (s->text) {
        // With 10 bytes read and Ctrl+Z at index 4, keep is 4 and a disk file's pointer goes back
        // 6, onto the Ctrl+Z. Binary mode skips this and returns the byte as data.
        const void* z = std::memchr(data, CtrlZ, got);
        if (z) {
            DWORD keep = static_cast<DWORD>(static_cast<const char*>(z) - static_cast<const char*>(data));
            switch (GetFileType(os)) {
            case FILE_TYPE_DISK: {
                // Leave the file pointer on the Ctrl+Z: every later read meets it first and
                // returns 0, and no flag can go stale when a handle value is reused.
                LARGE_INTEGER back;
                back.QuadPart = -static_cast<LONGLONG>(got - keep);
                SetFilePointerEx(os, back, nullptr, FILE_CURRENT);
                break;
            }
            case FILE_TYPE_CHAR:
                break; // a console can be typed at again after Ctrl+Z
            default:
                s->atEnd = true; // a pipe cannot be re-read: remember that it has ended
                s->endFor = os;
                break;
            }
            got = keep;
        }
    }
    return static_cast<int>(got);
}

int64_t HandleSeek(int h, int64_t offset, int origin) {
    HandleSlot* s = Slot(h);
    HANDLE os = s ? OsOf(h, *s) : nullptr;
    if (!os || origin < 0 || origin > 2) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    LARGE_INTEGER dist;
    dist.QuadPart = offset;
    LARGE_INTEGER pos{};
    static constexpr DWORD Methods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    if (!SetFilePointerEx(os, dist, &pos, Methods[origin])) return -1;
    // A successful move lifts the remembered end, so text-mode reads ask the OS again.
    s->atEnd = false;
    return pos.QuadPart;
}

// A number that is not open is ignored. A pipe's remembered end stays set but has no effect in
// binary mode.
void HandleSetText(int h, bool text) {
    if (HandleSlot* s = Slot(h)) s->text = text;
}

bool HandleIsText(int h) {
    HandleSlot* s = Slot(h);
    return s && s->text;
}

void* HandleOs(int h) {
    HandleSlot* s = Slot(h);
    return s ? OsOf(h, *s) : nullptr;
}

bool HandleIsDevice(int h) {
    HANDLE os = static_cast<HANDLE>(HandleOs(h));
    return os && GetFileType(os) == FILE_TYPE_CHAR;
}
