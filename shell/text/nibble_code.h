// The nibble code shared by the packed message store and compressed batch files: a stream
// of 4-bit units, the high half of each byte first, over a table of 30 symbol bytes.
//   unit 2..15      symbol (unit - 2)            (symbols 0..13: one unit)
//   unit 1, x       symbol (14 + x)              (symbols 14..29: two units)
//   unit 0, lo, hi  the literal byte hi*16 + lo  (three units)
// The decoder is for run time; the encoder is constexpr so stores can be built at compile
// time (and tests can round-trip through it).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

constexpr size_t NibbleSymbolCount = 30;
using NibbleTable = std::array<uint8_t, NibbleSymbolCount>;

struct NibbleDecodeResult {
    size_t written;  // bytes stored in the output
    size_t nibbles;  // units consumed
    bool complete;   // false when a code was cut off by the end of the units
};

/// Decode at most `maxNibbles` units of `packed` (never more than it holds) into `out`,
/// stopping early when `out` is full. Never reads or writes out of bounds.
NibbleDecodeResult DecodeNibbles(std::span<const uint8_t> packed, size_t maxNibbles,
                                 std::span<const uint8_t, NibbleSymbolCount> table, std::span<char> out);

/// The units that encode byte `b` with `table` (1, 2 or 3 of them); returns how many.
constexpr int EncodeByte(uint8_t b, const NibbleTable& table, uint8_t (&units)[3]) {
    for (size_t k = 0; k < NibbleSymbolCount; ++k) {
        if (table[k] != b) continue;
        if (k < 14) {
            units[0] = static_cast<uint8_t>(k + 2);
            return 1;
        }
        units[0] = 1;
        units[1] = static_cast<uint8_t>(k - 14);
        return 2;
    }
    units[0] = 0;
    units[1] = static_cast<uint8_t>(b & 0x0F);
    units[2] = static_cast<uint8_t>(b >> 4);
    return 3;
}

/// Units needed for `data` with `table`.
constexpr size_t EncodedNibbles(std::span<const uint8_t> data, const NibbleTable& table) {
    size_t n = 0;
    uint8_t units[3] = {};
    for (uint8_t b : data) n += static_cast<size_t>(EncodeByte(b, table, units));
    return n;
}

/// Append unit `u` as unit number `index` of `out` (high half first).
constexpr void PutNibble(std::span<uint8_t> out, size_t index, uint8_t u) {
    uint8_t& byte = out[index / 2];
    if (index % 2 == 0)
        byte = static_cast<uint8_t>((byte & 0x0F) | (u << 4));
    else
        byte = static_cast<uint8_t>((byte & 0xF0) | (u & 0x0F));
}

/// Encode `data` into `out`, which must hold (EncodedNibbles + 1) / 2 bytes (a last odd
/// unit is padded with 0). Returns the number of units written.
constexpr size_t EncodeNibbles(std::span<const uint8_t> data, const NibbleTable& table, std::span<uint8_t> out) {
    size_t n = 0;
    uint8_t units[3] = {};
    for (uint8_t b : data) {
        int k = EncodeByte(b, table, units);
        for (int i = 0; i < k; ++i) PutNibble(out, n++, units[i]);
    }
    if (n % 2) PutNibble(out, n, 0);
    return n;
}

/// The 30 most frequent bytes by `freq` (ties: lower byte first); bytes never seen are not
/// chosen, and the rest of the table is left 0.
constexpr NibbleTable SymbolsByFrequency(const std::array<uint32_t, 256>& freq) {
    NibbleTable table{};
    bool taken[256] = {};
    for (size_t k = 0; k < NibbleSymbolCount; ++k) {
        int best = -1;
        for (int b = 0; b < 256; ++b) {
            if (taken[b] || freq[b] == 0) continue;
            if (best < 0 || freq[b] > freq[best]) best = b;
        }
        if (best < 0) break;
        taken[best] = true;
        table[k] = static_cast<uint8_t>(best);
    }
    return table;
}
