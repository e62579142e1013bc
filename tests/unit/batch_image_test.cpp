// The compressed batch form (expansion against the packer the tests use, hand-built streams
// with short codes, long codes and literals, cut files) and the frame's published image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../helpers/btm_pack.h"
#include "shell/batch/compressed.h"
#include "shell/batch/frame_image.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::string Expand(const std::vector<uint8_t>& file, size_t room) {
    std::string out(room, '\0');
    const size_t n = ExpandBatchImage(file, std::span<char>(out.data(), out.size()));
    out.resize(n);
    return out;
}

// A header with the given length and table, then the code stream.
std::vector<uint8_t> Compressed(uint16_t length, const std::string& table, const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> file = {0xEB, 0xBE, static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
    for (size_t k = 0; k < 30; ++k) file.push_back(k < table.size() ? static_cast<uint8_t>(table[k]) : 0);
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

TEST(CompressedBatch, HandBuiltCodes) {
    // Table entries 1..14 are one unit (2..15), 15..30 two units (1, m), literals three (0, lo, hi).
    const std::string table = "abcdefghijklmnopqrstuvwxyz0123";
    struct Case {
        const char* label;
        std::vector<uint8_t> stream;
        uint16_t length;
        std::string want;
    } cases[] = {
        {"short codes", {0x23, 0xF0}, 3, "abn"},         // units 2 3 15 (0 left over)
        {"long codes", {0x10, 0x1F}, 2, "o3"},           // 1 0 -> entry 15, 1 15 -> entry 30
        {"literal", {0x01, 0x42}, 2, "Aa"},              // 0 1 4 -> 0x41, then 2
        {"code across bytes", {0x21, 0x52}, 3, "ata"},   // 2 | 1 5 (entry 20) | 2
        {"stops at the length", {0x22, 0x22}, 2, "aa"},  // four units, two bytes wanted
        {"stream ends first", {0x22}, 5, "aa"},          // the rest is left as it was
        {"cut code at the end", {0x23, 0x01}, 4, "ab"},  // 0 1 then nothing: no byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Expand(Compressed(c.length, table, c.stream), 64), c.want) << c.label;
    }
}

TEST(CompressedBatch, RoundTripThroughThePacker) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "echo line ";
        text += std::to_string(i);
        text += " \x01\xFF\x7F!\r\n";
    }
    const std::vector<uint8_t> file = PackBatchText(Bytes(text));
    ASSERT_TRUE(IsCompressedBatch(file));
    EXPECT_EQ(CompressedTextLength(file), text.size());
    EXPECT_LT(file.size(), text.size());
    EXPECT_EQ(Expand(file, text.size() + 1024), text);
    // The output room bounds the expansion as well.
    EXPECT_EQ(Expand(file, 10), text.substr(0, 10));
}

TEST(CompressedBatch, ShortOrForeignFilesAreHarmless) {
    EXPECT_FALSE(IsCompressedBatch(Bytes("@echo off")));
    EXPECT_FALSE(IsCompressedBatch(std::vector<uint8_t>{0xEB}));
    EXPECT_EQ(CompressedTextLength(std::vector<uint8_t>{0xEB, 0xBE, 5}), 0u);
    // A header cut inside its table: nothing is read beyond the file.
    const std::vector<uint8_t> cut = {0xEB, 0xBE, 0x10, 0x00, 'x', 'y'};
    EXPECT_EQ(Expand(cut, 64), "");
    EXPECT_EQ(Expand(Compressed(0, "ab", {0x22}), 64), "");
}

TEST(FrameImage, ValuesTravelAndOwnedPartsStayBehind) {
    BatchFrame f;
    f.name = "C:\\X.BAT";
    f.args = {"X", "one"};
    f.handle = 5;
    f.shift = 2;
    f.offset = 1234;
    f.line = 17;
    f.gosubDepth = 3;
    f.echo = 3;
    f.onBreak = "echo b";
    f.savedErrorMode = 0x8001;
    f.savedEnvSize = 99;
    f.flags = FrameCompressed;
    f.exitCode = -4;
    uint8_t image[FrameImageSize];
    FrameToImage(f, image);
    // Field 5 (offset) sits at byte 16, little-endian; field 1 marks the name as present.
    EXPECT_EQ(image[16] | (image[17] << 8), 1234);
    EXPECT_EQ(image[0], 1);
    EXPECT_EQ(image[8 * 4], 1); // onBreak
    EXPECT_EQ(image[9 * 4], 0); // onError

    BatchFrame back;
    back.title = "stale";
    FrameFromImage(image, back);
    EXPECT_EQ(back.handle, -1);
    EXPECT_EQ(back.shift, 2);
    EXPECT_EQ(back.offset, 1234);
    EXPECT_EQ(back.line, 17);
    EXPECT_EQ(back.gosubDepth, 3);
    EXPECT_EQ(back.echo, 3);
    EXPECT_EQ(back.savedErrorMode, 0x8001u);
    EXPECT_EQ(back.flags, static_cast<uint32_t>(FrameCompressed));
    EXPECT_EQ(back.exitCode, -4);
    EXPECT_TRUE(back.name.empty());
    EXPECT_TRUE(back.onBreak.empty());
    EXPECT_TRUE(back.title.empty());
    EXPECT_EQ(back.savedEnvSize, 0u);
}

TEST(FrameImage, NameAndArgumentStrings) {
    BatchFrame f;
    f.name = "C:\\B.BAT";
    f.args = {"B", "one", "two"};
    char area[32];
    const size_t used = WriteFrameStrings(f, area);
    EXPECT_EQ(std::string(area, used), std::string("C:\\B.BAT\0B\0one\0two\0\0", used));
    BatchFrame back;
    ReadFrameStrings(std::span<const char>(area, sizeof area), back);
    EXPECT_EQ(back.name, "C:\\B.BAT");
    EXPECT_EQ(back.args, f.args);

    // Arguments that do not fit are left off; the list still ends inside the area.
    char small[16];
    const size_t n = WriteFrameStrings(f, small);
    EXPECT_LE(n, sizeof small);
    ReadFrameStrings(std::span<const char>(small, sizeof small), back);
    EXPECT_EQ(back.name, "C:\\B.BAT");
    EXPECT_EQ(back.args, (std::vector<std::string>{"B", "one"}));

    // An area without its final empty string ends at its end.
    const char open[] = {'N', '\0', 'a', 'b'};
    ReadFrameStrings(std::span<const char>(open, sizeof open), back);
    EXPECT_EQ(back.name, "N");
    EXPECT_EQ(back.args, (std::vector<std::string>{"ab"}));
}

} // namespace
