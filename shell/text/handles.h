// The low-level numbered-handle layer: small integers standing for open files, with a text
// mode (LF written as CR LF, Ctrl+Z ends a read) and a binary mode. Handles 0, 1 and 2 are
// standard input, output and error; they follow the process's standard handles, so
// redirection that changes those is seen here at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr int HandleCount = 64;

enum HandleOpenFlags : uint32_t {
    OpenRead = 0x01,
    OpenWrite = 0x02,
    OpenCreate = 0x04,   // create when missing
    OpenTruncate = 0x08, // empty an existing file
    OpenAppend = 0x10,   // every write goes to the end
    OpenText = 0x20,     // text mode (default is binary)
    OpenExclusive = 0x40 // fail when the file exists
};

/// Open `path` with HandleOpenFlags; returns a handle number >= 3, or -1 (GetLastError set).
int HandleOpen(const char* path, uint32_t flags);
/// Adopt an OS handle into the table (ownership passes); returns the number or -1.
int HandleAdopt(void* osHandle, bool textMode);
/// Close a handle number >= 3 (0..2 are never closed here). Returns 0 or -1.
int HandleClose(int h);
/// Write `len` bytes; text mode turns LF into CR LF. Returns bytes of the caller's data
/// written, or -1 on a write error.
int HandleWrite(int h, const void* data, size_t len);
inline int HandleWrite(int h, std::string_view s) { return HandleWrite(h, s.data(), s.size()); }
/// Read up to `len` bytes; in text mode a Ctrl+Z ends the data (it is not returned, and
/// later reads of a file or pipe return 0; a console read only ends there, since the user
/// may type on). Returns the count, 0 at the end, -1 on error.
int HandleRead(int h, void* data, size_t len);
/// Move the file pointer (origin 0 start, 1 current, 2 end); returns the new offset or -1.
int64_t HandleSeek(int h, int64_t offset, int origin);
/// Switch a handle between text (true) and binary mode.
void HandleSetText(int h, bool text);
bool HandleIsText(int h);
/// The OS handle behind a number (for 0..2 the current standard handle), or nullptr.
void* HandleOs(int h);
/// True when the handle is a character device such as the console.
bool HandleIsDevice(int h);

/// Owns a handle number >= 3 and closes it when it goes out of scope.
class HandleOwner {
public:
    HandleOwner() = default;
    explicit HandleOwner(int h) : h_(h) {}
    HandleOwner(const HandleOwner&) = delete;
    HandleOwner& operator=(const HandleOwner&) = delete;
    HandleOwner(HandleOwner&& o) noexcept : h_(o.release()) {}
    HandleOwner& operator=(HandleOwner&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    ~HandleOwner() { reset(); }
    int get() const { return h_; }
    explicit operator bool() const { return h_ >= 0; }
    int release() {
        int h = h_;
        h_ = -1;
        return h;
    }
    void reset(int h = -1) {
        if (h_ >= 3) HandleClose(h_);
        h_ = h;
    }

private:
    int h_ = -1;
};
