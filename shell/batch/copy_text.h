// Bounded copies of texts into the fixed buffers of the batch commands.
#pragma once
#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

/// Copy `src` into `dest`, cut to fit and always NUL-terminated.
inline void CopyText(std::span<char> dest, std::string_view src) {
    if (dest.empty()) return;
    const size_t n = std::min(src.size(), dest.size() - 1);
    std::memcpy(dest.data(), src.data(), n);
    dest[n] = '\0';
}

/// The same for a NUL-terminated text (nullptr copies as empty).
inline void CopyText(std::span<char> dest, const char* src) { CopyText(dest, std::string_view(src ? src : "")); }
