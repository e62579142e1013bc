// The packed message store: texts of our own kept in the nibble code (nibble_code.h) and
// read by GetPackedMessage (messages.h). Message 21 is the second line of the banner.
//
// Store layout: a length-prefixed fallback text ("Bad message code"), the 30-byte symbol
// table, then records of a key byte, a count byte (units) and the packed units; the key
// 0xFF ends the store. A decoded byte 4 stands for a line feed.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

struct PackedMessageSource {
    int number;
    std::string_view text; // as GetPackedMessage returns it, without the final line feed
};

/// The texts the store was built from (for tests and tools).
std::span<const PackedMessageSource> PackedMessageSources();

/// The record key of message `n`, or -1 when no key exists for it.
constexpr int PackedMessageKey(int n) { return n >= 0 && n <= 250 ? (n * 37 + 11) % 251 : -1; }
