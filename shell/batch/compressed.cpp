/*
 * Recognises a compressed batch file, reads its expanded length and decodes its text.
 * ExpandBatchImage does not test the magic itself, so a caller has to ask IsCompressedBatch first.
 */
#include "shell/batch/compressed.h"

#include <algorithm>

#include "shell/text/nibble_code.h"

bool IsCompressedBatch(std::span<const uint8_t> head) {
    return head.size() >= 2 && head[0] == CompressedMagic0 && head[1] == CompressedMagic1;
}

uint32_t CompressedTextLength(std::span<const uint8_t> head) {
    if (head.size() < 4) return 0;
    // Low byte first: 0x34 then 0x12 gives 0x1234, or 4660.
    return static_cast<uint32_t>(head[2]) | (static_cast<uint32_t>(head[3]) << 8);
}

size_t ExpandBatchImage(std::span<const uint8_t> file, std::span<char> out) {
    const size_t length = std::min<size_t>(CompressedTextLength(file), out.size());
    if (length == 0) return 0;
    // A file cut inside its table reads the missing entries as 0.
    NibbleTable table{};
    for (size_t k = 0; k < NibbleSymbolCount && 4 + k < file.size(); ++k) table[k] = file[4 + k];
    const std::span<const uint8_t> stream =
        file.size() > CompressedHeaderSize ? file.subspan(CompressedHeaderSize) : std::span<const uint8_t>();
    // Each stream byte holds two nibbles, hence the doubled count.
    const NibbleDecodeResult r = DecodeNibbles(stream, stream.size() * 2, table, out.first(length));
    return r.written;
}
