// The compressor for the compressed batch form, as the test programs build such files:
// magic EB BE, the text length (16 bits, little-endian), the 30 most frequent bytes as the
// code table, then the text in the nibble code over that table.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "shell/text/nibble_code.h"

inline std::vector<uint8_t> PackBatchText(std::span<const uint8_t> text) {
    if (text.size() > 0xFFFF) text = text.first(0xFFFF);
    std::array<uint32_t, 256> freq{};
    for (uint8_t b : text) ++freq[b];
    const NibbleTable table = SymbolsByFrequency(freq);
    const size_t units = EncodedNibbles(text, table);
    std::vector<uint8_t> file(34 + (units + 1) / 2, 0);
    file[0] = 0xEB;
    file[1] = 0xBE;
    file[2] = static_cast<uint8_t>(text.size() & 0xFF);
    file[3] = static_cast<uint8_t>(text.size() >> 8);
    for (size_t k = 0; k < table.size(); ++k) file[4 + k] = table[k];
    EncodeNibbles(text, table, std::span<uint8_t>(file).subspan(34));
    return file;
}
