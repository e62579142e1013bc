/*
 * Builds a compressed table of message texts at compile time and looks messages up in it at run
 * time. Symbols comes from the byte counts of Sources, and BuildRecords encodes each text with it.
 * GetPackedMessage walks the records by key, decodes the match with the same symbol table and ends
 * it with a line feed and a NUL. The building and reading halves must agree on the record layout
 * and on the byte that stands for a line feed.
 */
#include "shell/text/packed_messages.h"

#include <array>
#include <cstring>

#include "shell/text/messages.h"
#include "shell/text/nibble_code.h"

namespace {

constexpr PackedMessageSource Sources[] = {
    {20, "kiv is free software: you may copy, change and share it."},
    {21, "Copyright (c) 2026 the kiv developers.  Type HELP for help."},
    {22, "The list keeper, ankren, holds the alias and history lists\n"
         "while no shell is running."},
    {23, "Warning: the INI file has lines that were not understood."},
    {30, "Command line editing keys:\n"
         "  Left, Right, Home, End  move the cursor\n"
         "  Up, Down                recall earlier commands\n"
         "  Esc                     clear the line"},
};

// How a text byte is held in the store: a line feed is kept as byte 4.
constexpr uint8_t StoredByte(char c) { return c == '\n' ? 4 : static_cast<uint8_t>(c); }

// Reached only while building the store at compile time, where it stops the build.
void BadMessageSource() {}

constexpr NibbleTable BuildSymbols() {
    std::array<uint32_t, 256> freq{};
    for (const auto& m : Sources)
        for (char c : m.text) ++freq[StoredByte(c)];
    return SymbolsByFrequency(freq);
}

constexpr NibbleTable Symbols = BuildSymbols();

constexpr size_t UnitsOf(std::string_view text) {
    size_t n = 0;
    uint8_t units[3] = {};
    for (char c : text) n += static_cast<size_t>(EncodeByte(StoredByte(c), Symbols, units));
    return n;
}

// Must add up to exactly what BuildRecords writes: two header bytes plus the units rounded up to
// whole bytes, so 5 units take 2 + 3 = 5 bytes.
constexpr size_t StoreSize() {
    size_t size = 1; // the end marker
    for (const auto& m : Sources) size += 2 + (UnitsOf(m.text) + 1) / 2;
    return size;
}

constexpr std::array<uint8_t, StoreSize()> BuildRecords() {
    std::array<uint8_t, StoreSize()> store{};
    size_t at = 0;
    for (size_t i = 0; i < std::size(Sources); ++i) {
        const auto& m = Sources[i];
        int key = PackedMessageKey(m.number);
        size_t units = UnitsOf(m.text);
        // The count is held in one byte, so a text may take at most 255 units. A number without a
        // key is refused here too.
        if (key < 0 || units > 255) BadMessageSource();
        for (size_t j = 0; j < i; ++j)
            if (Sources[j].number == m.number) BadMessageSource();
        for (char c : m.text)
            if (c == '\0' || c == 4) BadMessageSource(); // would not come back as written
        store[at] = static_cast<uint8_t>(key);
        store[at + 1] = static_cast<uint8_t>(units);
        std::span<uint8_t> body(store.data() + at + 2, (units + 1) / 2);
        size_t n = 0;
        uint8_t code[3] = {};
        for (char c : m.text) {
            int k = EncodeByte(StoredByte(c), Symbols, code);
            for (int u = 0; u < k; ++u) PutNibble(body, n++, code[u]);
        }
        at += 2 + body.size();
    }
    store[at] = 0xFF;
    return store;
}

constexpr auto Records = BuildRecords();

// N counts the literal's NUL, whose place the length byte takes: a 16-character text has N = 17
// and fills 17 bytes, the first holding 16.
template <size_t N>
constexpr std::array<uint8_t, N> LengthPrefixed(const char (&text)[N]) {
    std::array<uint8_t, N> out{};
    out[0] = static_cast<uint8_t>(N - 1);
    for (size_t i = 0; i + 1 < N; ++i) out[i + 1] = static_cast<uint8_t>(text[i]);
    return out;
}

constexpr auto Fallback = LengthPrefixed("Bad message code");

struct PackedStore {
    const uint8_t* fallback;
    NibbleTable symbols;
    std::span<const uint8_t> records;
};

constexpr PackedStore Store{Fallback.data(), Symbols, Records};

} // namespace

std::span<const PackedMessageSource> PackedMessageSources() { return Sources; }

const char* GetPackedMessage(int n, std::span<char> buffer) {
    if (buffer.empty()) return buffer.data();
    if (buffer.size() < 2) {
        buffer[0] = '\0';
        return buffer.data();
    }
    // With two bytes held back, decoding or the fallback may fill text completely and the writes
    // at len and len + 1 still stay inside buffer. A two-byte buffer gets just the line feed.
    std::span<char> text = buffer.first(buffer.size() - 2); // the line feed and NUL follow
    size_t len = 0;
    bool found = false;
    int key = PackedMessageKey(n);
    std::span<const uint8_t> rec = Store.records;
    // Keys lie in 0..250, so 0xFF cannot be mistaken for one. Message 21 has key (21 * 37 + 11) %
    // 251 = 35; a number with key -1 skips the loop and gets the fallback.
    for (size_t at = 0; key >= 0 && at + 1 < rec.size() && rec[at] != 0xFF;) {
        size_t units = rec[at + 1];
        size_t bytes = (units + 1) / 2;
        if (at + 2 + bytes > rec.size()) break;
        if (rec[at] == key) {
            NibbleDecodeResult r = DecodeNibbles(rec.subspan(at + 2, bytes), units, Store.symbols, text);
            len = r.written;
            for (size_t i = 0; i < len; ++i)
                if (text[i] == 4) text[i] = '\n';
            found = true;
            break;
        }
        at += 2 + bytes;
    }
    if (!found) {
        size_t fallbackLen = Store.fallback[0];
        len = fallbackLen < text.size() ? fallbackLen : text.size();
        std::memcpy(text.data(), Store.fallback + 1, len);
    }
    buffer[len] = '\n';
    buffer[len + 1] = '\0';
    return buffer.data();
}
