// ReadBatchLine: the shell's one line reader. From the console it runs the line editor
// (a plain cooked-mode read until the editor exists); from files, pipes and in-memory batch
// images it reads one text line.
#pragma once
#include <cstdint>

constexpr int InMemoryHandle = 0x7FFF;

/// Reads one line into `buffer` (at most `max` characters, NUL-terminated, without its line
/// end). Returns the bytes consumed, 0 at the end of the input.
int ReadBatchLine(int handle, char* buffer, int max, uint32_t flags);

// Hooks the batch frames install: the in-memory image of the running frame and the
// per-frame offset bookkeeping.
struct LineReaderHooks {
    /// Copies up to `max` bytes of the running frame's image at its offset; returns the count.
    int (*readImage)(char* buffer, int max) = nullptr;
    /// Advances the running frame's offset when `handle` is that frame's (or the image).
    void (*consumed)(int handle, int bytes) = nullptr;
    /// The console line editor; when unset a plain cooked read is used.
    int (*editLine)(char* buffer, int max, uint32_t flags) = nullptr;
};
extern LineReaderHooks LineReader;
