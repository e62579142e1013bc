/*
 * Turns packed 4-bit units back into bytes, taking one to three units for each byte until the
 * units or the output space run out.
 */
#include "shell/text/nibble_code.h"

NibbleDecodeResult DecodeNibbles(std::span<const uint8_t> packed, size_t maxNibbles,
                                 std::span<const uint8_t, NibbleSymbolCount> table, std::span<char> out) {
    size_t limit = packed.size() * 2;
    if (maxNibbles < limit) limit = maxNibbles;
    size_t pos = 0;
    size_t written = 0;
    auto unit = [&](size_t i) -> uint8_t {
        uint8_t b = packed[i / 2];
        return i % 2 == 0 ? static_cast<uint8_t>(b >> 4) : static_cast<uint8_t>(b & 0x0F);
    };
    while (pos < limit && written < out.size()) {
        uint8_t u = unit(pos);
        uint8_t byte;
        if (u >= 2) {
            byte = table[u - 2];
            pos += 1;
        } else if (u == 1) {
            if (pos + 2 > limit) return {written, pos, false};
            byte = table[14 + unit(pos + 1)];
            pos += 2;
        } else {
            // A cut-off code consumes nothing, so pos still marks its first unit. The low half
            // comes first: units 0, 1, 4 give 0x41.
            if (pos + 3 > limit) return {written, pos, false};
            byte = static_cast<uint8_t>(unit(pos + 1) | (unit(pos + 2) << 4));
            pos += 3;
        }
        out[written++] = static_cast<char>(byte);
    }
    return {written, pos, true};
}
