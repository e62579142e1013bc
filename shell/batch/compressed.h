// The compressed batch form: magic 0xBEEB (bytes EB BE), the expanded length L as a 16-bit
// little-endian number at offset 2, a table of 30 symbol bytes at offsets 4..33, and from
// offset 34 the text in the shared nibble code (shell/text/nibble_code.h) over that table.
// The shell only reads the form; the compressor is a separate tool.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

constexpr size_t CompressedHeaderSize = 34;
constexpr uint8_t CompressedMagic0 = 0xEB;
constexpr uint8_t CompressedMagic1 = 0xBE;

/// True when the first bytes of a file are the magic.
bool IsCompressedBatch(std::span<const uint8_t> head);
/// The expanded length L stored in the header (0 when the header is too short).
uint32_t CompressedTextLength(std::span<const uint8_t> head);

/// Expand the compressed `file` into `out`: at most min(L, out.size()) bytes. A code stream
/// that ends early leaves the rest of `out` as it was. Never reads or writes out of bounds.
/// Returns the bytes written.
size_t ExpandBatchImage(std::span<const uint8_t> file, std::span<char> out);
