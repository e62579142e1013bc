// The published form of the frame stack for a pipe's child shell: each BatchFrame as an
// 84-byte image of 21 little-endian 32-bit fields in the frame's field order (the layout of
// the 32-bit shell, whatever this build's pointer width), and the running file's name and
// arguments as NUL-terminated strings ended by an empty one.
//
// Image fields, at offset 4 * (k - 1):
//   1 name, 2 args, 9 onBreak, 10 onError, 11 onErrorMsg, 13 title, 14 savedDir,
//   15 savedEnv, 17 savedAliases, 19 image: 1 when set in the parent, else 0 (what they
//       point at is the parent's own and never taken over);
//   3 handle, 4 shift, 5 offset, 6 line, 7 gosubDepth, 8 echo, 12 savedErrorMode,
//   16 savedEnvSize, 18 savedAliasSize, 20 flags, 21 exitCode: the values.
// Reading an image back leaves the file closed (handle -1), every text and buffer empty and
// the two snapshot sizes 0: a child shell owns nothing of its parent's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/batch/frames.h"

constexpr size_t FrameImageSize = 84;
constexpr size_t FrameStackImageSize = FrameImageSize * MaxBatchFrames; // 840

/// Write `frame` as its 84-byte image.
void FrameToImage(const BatchFrame& frame, std::span<uint8_t, FrameImageSize> out);
/// Rebuild `frame` from an image: the values only (see above).
void FrameFromImage(std::span<const uint8_t, FrameImageSize> image, BatchFrame& frame);

/// Write the frame's name and arguments, each NUL-terminated, then an empty string, into
/// `out` (zero-filled first). Arguments that do not fit are left off; the list always ends
/// inside `out`. Returns the bytes used, the final NUL included (0 when `out` is empty).
size_t WriteFrameStrings(const BatchFrame& frame, std::span<char> out);
/// Take the name and the arguments (at most MaxBatchArguments) back from such a list. The
/// list may end without its empty string at the end of `in`.
void ReadFrameStrings(std::span<const char> in, BatchFrame& frame);
