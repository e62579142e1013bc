// The nibble code and the packed message store built with it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/text/messages.h"
#include "shell/text/nibble_code.h"
#include "shell/text/packed_messages.h"

namespace {

TEST(PackedMessages, EveryStoredMessageComesBack) {
    ASSERT_FALSE(PackedMessageSources().empty());
    for (const auto& m : PackedMessageSources()) {
        char buf[512];
        EXPECT_EQ(GetPackedMessage(m.number, buf), buf);
        EXPECT_EQ(std::string(buf), std::string(m.text) + "\n") << "message " << m.number;
    }
    char banner[128];
    EXPECT_EQ(std::string(GetPackedMessage(21, banner)).substr(0, 9), "Copyright");
}

TEST(PackedMessages, MissingNumbersGiveTheFallback) {
    for (int n : {0, 19, 24, 250, 251, -1, 100000}) {
        char buf[64];
        EXPECT_STREQ(GetPackedMessage(n, buf), "Bad message code\n") << n;
    }
}

TEST(PackedMessages, KeysAreDistinctAndNeverTheEndMarker) {
    bool used[256] = {};
    for (int n = 0; n <= 250; ++n) {
        int key = PackedMessageKey(n);
        ASSERT_GE(key, 0);
        ASSERT_LT(key, 0xFF);
        EXPECT_FALSE(used[key]) << n;
        used[key] = true;
    }
    EXPECT_EQ(PackedMessageKey(251), -1);
}

TEST(PackedMessages, SmallBuffersAreNeverOverrun) {
    struct Case {
        int number;
        size_t size;
        std::string expected;
    } cases[] = {
        {21, 10, "Copyrigh\n"},
        {999, 6, "Bad \n"},
        {21, 2, "\n"},
        {21, 1, ""},
    };
    for (const auto& c : cases) {
        char buf[32];
        std::memset(buf, '#', sizeof buf);
        GetPackedMessage(c.number, std::span<char>(buf, c.size));
        EXPECT_EQ(std::string(buf), c.expected) << c.number << "/" << c.size;
        EXPECT_EQ(buf[c.size], '#');
    }
    char one = '#';
    GetPackedMessage(21, std::span<char>(&one, 0));
    EXPECT_EQ(one, '#');
}

// A table whose first 14 symbols take one unit and next 16 two; other bytes are literals.
NibbleTable TestTable() {
    NibbleTable t{};
    const char* s = " etaoinsrhldcumfpgwybvkxjqzETAO";
    for (size_t k = 0; k < NibbleSymbolCount; ++k) t[k] = static_cast<uint8_t>(s[k]);
    return t;
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& data, const NibbleTable& t, size_t& units) {
    units = EncodedNibbles(data, t);
    std::vector<uint8_t> out((units + 1) / 2);
    EXPECT_EQ(EncodeNibbles(data, t, out), units);
    return out;
}

TEST(NibbleCode, EveryByteRoundTrips) {
    NibbleTable t = TestTable();
    std::vector<uint8_t> data;
    for (int b = 0; b < 256; ++b) data.push_back(static_cast<uint8_t>(b));
    size_t units = 0;
    std::vector<uint8_t> packed = Encode(data, t, units);
    // 14 one-unit symbols, 16 two-unit symbols, 226 three-unit literals.
    EXPECT_EQ(units, 14u * 1 + 16u * 2 + 226u * 3);
    std::vector<char> out(256);
    NibbleDecodeResult r = DecodeNibbles(packed, units, t, out);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.written, 256u);
    EXPECT_EQ(r.nibbles, units);
    EXPECT_EQ(std::memcmp(out.data(), data.data(), 256), 0);
}

TEST(NibbleCode, UnitOrderIsHighHalfFirstAndLiteralsLowFirst) {
    NibbleTable t = TestTable();
    // unit 2 = ' ', unit 1 then 0 = symbol 14 ('m'), unit 0 then 1, 4 = literal 0x41 'A'.
    const uint8_t packed[] = {0x21, 0x00, 0x14};
    char out[8];
    NibbleDecodeResult r = DecodeNibbles(packed, 6, t, out);
    EXPECT_TRUE(r.complete);
    ASSERT_EQ(r.written, 3u);
    EXPECT_EQ(std::string(out, 3), " mA");
}

TEST(NibbleCode, CutOffCodesAndFullOutputStopSafely) {
    NibbleTable t = TestTable();
    const uint8_t literalCut[] = {0x20, 0x10}; // ' ', then a literal missing its high half
    char out[8];
    NibbleDecodeResult r = DecodeNibbles(literalCut, 3, t, out);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.written, 1u);
    // A unit budget larger than the data is limited by the data.
    const uint8_t escapeCut[] = {0x31};
    r = DecodeNibbles(escapeCut, 100, t, out);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.written, 1u);
    // The output fills first: exactly that many bytes, the rest left unread (the way a
    // compressed batch file stops at its expanded length).
    const uint8_t many[] = {0x22, 0x22, 0x22};
    r = DecodeNibbles(many, 6, t, std::span<char>(out, 4));
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.written, 4u);
    EXPECT_EQ(r.nibbles, 4u);
}

TEST(NibbleCode, SymbolsByFrequency) {
    std::array<uint32_t, 256> freq{};
    freq['a'] = 5;
    freq['b'] = 9;
    freq['c'] = 5;
    NibbleTable t = SymbolsByFrequency(freq);
    EXPECT_EQ(t[0], 'b');
    EXPECT_EQ(t[1], 'a'); // ties: the lower byte first
    EXPECT_EQ(t[2], 'c');
    EXPECT_EQ(t[3], 0);
}

} // namespace
