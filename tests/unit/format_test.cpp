// The output side of the format dialect: every conversion, the odd flag and fill rules,
// grouping, bounds of the destination, and the handle and unformatted writes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "std_capture.h"

namespace {

std::string Format(const char* fmt, const std::vector<FormatArg>& args) {
    char buf[512];
    int n = FormatToBufferV(buf, fmt, args);
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(buf)) << fmt;
    return std::string(buf, static_cast<size_t>(n));
}

struct FormatCase {
    const char* fmt;
    std::vector<FormatArg> args;
    std::string expected;
};

TEST(Format, Conversions) {
    const FormatCase cases[] = {
        // strings: precision cuts, width never cuts
        {"%.8s", {"abcdefghijk"}, "abcdefgh"},
        {"%3s", {"abcdef"}, "abcdef"},
        {"[%6s]", {"ab"}, "[    ab]"},
        {"%.0s|", {"abc"}, "|"},
        {"%.s|", {"abc"}, "|"},
        {"%.*s", {2, "abcdef"}, "ab"},
        {"%s", {std::string_view("abcdef", 3)}, "abc"},
        {"%Fs", {"far"}, "far"},
        // characters ignore width, precision and fill
        {"[%5c]", {'x'}, "[x]"},
        {"[%-05.2c]", {'y'}, "[y]"},
        {"%c", {0x141}, "A"},
        // numbers
        {"%d", {-42}, "-42"},
        {"%d", {INT_MIN}, "-2147483648"},
        {"%u", {-1}, "4294967295"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {0xabc}, "ABC"},
        {"%02x", {255}, "FF"},
        {"%02u", {7}, "07"},
        {"%ld", {5}, "5"},
        {"%+d", {5}, "5"},
        {"%4d|", {12}, "  12|"},
        {"%-4d|", {12}, "12  |"},
        // the fill pads the converted text as a whole, sign included
        {"%05d", {-42}, "00-42"},
        {"%-05d", {42}, "42000"},
        // a "0" after the "." also sets the fill
        {"%8.3s", {"abcdef"}, "     abc"},
        {"%8.03s", {"abcdef"}, "00000abc"},
        // grouping
        {"%14Lu", {1000}, "         1,000"},
        {"%14Lu", {999}, "           999"},
        {"%Ld", {-1234567}, "-1,234,567"},
        {"%Ld", {-123}, "-123"},
        {"%Lx", {0x12345678}, "12,345,678"},
        {"%lFLd", {1000000}, "1,000,000"},
        {"%Lu", {0}, "0"},
        // width from an argument; the "-" flag negates it
        {"%-*s|", {5, "ab"}, "ab   |"},
        {"%-*s|", {-5, "ab"}, "   ab|"},
        {"%*s|", {-5, "ab"}, "ab   |"},
        {"%*d", {4, 7}, "   7"},
        // %n: characters produced so far
        {"ab%ncd", {}, "ab2cd"},
        {"%5n", {}, "    0"},
        {"%s%n", {"hello"}, "hello5"},
        // unknown conversions output themselves, flags and width dropped
        {"%%", {}, "%"},
        {"100%%", {}, "100%"},
        {"%q", {}, "q"},
        {"%-5q|", {}, "q|"},
        // a lone "%" at the end, and missing arguments, stay harmless
        {"ab%", {}, "ab"},
        {"%d %s", {}, "0 (null)"},
        {"%s", {42}, "(null)"},
        {"plain text", {}, "plain text"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.fmt, c.args), c.expected) << "format " << c.fmt;
}

TEST(Format, ThousandsSeparatorSetting) {
    SetThousandsSeparator('.');
    EXPECT_EQ(Format("%Lu", {1234567}), "1.234.567");
    SetThousandsSeparator(0);
    EXPECT_EQ(Format("%Lu", {1234567}), "1234567");
    SetThousandsSeparator(',');
    EXPECT_EQ(ThousandsSeparator(), ',');
}

TEST(Format, VariadicFormsAndDecimal) {
    char buf[64];
    std::string s = "str";
    EXPECT_EQ(FormatToBuffer(buf, "%s-%d-%c-%s", "a", 12, 'z', s), 10);
    EXPECT_STREQ(buf, "a-12-z-str");
    EXPECT_EQ(FormatDecimal(buf, -907), 4);
    EXPECT_STREQ(buf, "-907");
}

TEST(Format, NeverOverrunsTheDestination) {
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(FormatToBuffer(std::span<char>(buf, 5), "%s", "abcdefgh"), 4);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(buf[5], '#');

    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(FormatToBuffer(std::span<char>(buf, 10), "%5000d", 1), 9);
    EXPECT_EQ(std::string(buf), "         ");
    EXPECT_EQ(buf[10], '#');

    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(FormatToBuffer(std::span<char>(buf, 1), "%s", "x"), 0);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], '#');
    EXPECT_EQ(FormatToBuffer(std::span<char>(buf, 0), "%s", "x"), 0);
    EXPECT_EQ(buf[0], '\0');
}

TEST(FormatHandle, TextModeAddsCarriageReturns) {
    std::string out = CaptureStd(STD_OUTPUT_HANDLE, [] {
        EXPECT_EQ(PrintFormatted("a\n%s\n", "b"), 4); // the caller's characters
    });
    EXPECT_EQ(out, "a\r\nb\r\n");
}

TEST(FormatHandle, OneWriteHoldsAtMost2047Characters) {
    std::string out = CaptureStd(STD_ERROR_HANDLE, [] { EXPECT_EQ(FormatToHandle(2, "%3000s", "x"), 2047); });
    EXPECT_EQ(out, std::string(2047, ' '));
}

TEST(FormatHandle, ColouredWithMinusOneIsPrintFormatted) {
    std::string plain = CaptureStd(STD_OUTPUT_HANDLE, [] { EXPECT_EQ(PrintFormatted("%-4s|%Ld\n", "ab", 12345), 12); });
    std::string coloured =
        CaptureStd(STD_OUTPUT_HANDLE, [] { EXPECT_EQ(PrintColoured(-1, "%-4s|%Ld\n", "ab", 12345), 12); });
    EXPECT_EQ(plain, "ab  |12,345\r\n");
    EXPECT_EQ(coloured, plain);
}

TEST(FormatHandle, ColouredTextIsLimitedTo255) {
    // The result counts what was produced, cut to the 256-byte buffer (where the text goes,
    // the screen or the output, is the console layer's business).
    CaptureStd(STD_OUTPUT_HANDLE, [] { EXPECT_EQ(PrintColoured(0x1E, "%300s", "y"), 255); });
}

TEST(FormatHandle, UnformattedWrites) {
    std::string out = CaptureStd(STD_OUTPUT_HANDLE, [] {
        EXPECT_EQ(PutText("one\ntwo"), 7);
        EXPECT_EQ(PutNewline(), 1);
        EXPECT_EQ(PutChar(1, '!'), 1);
    });
    EXPECT_EQ(out, "one\r\ntwo\r\n!");
    std::string err = CaptureStd(STD_ERROR_HANDLE, [] { PutChar(2, '\n'); });
    EXPECT_EQ(err, "\r\n");
}

TEST(FormatHandle, BinaryHandleAndWriteError) {
    TempFile file;
    int h = HandleOpen(file.path.c_str(), OpenWrite | OpenCreate | OpenTruncate);
    ASSERT_GE(h, 3);
    EXPECT_EQ(FormatToHandle(h, "%s\r\n", "rec"), 5);
    HandleClose(h);
    EXPECT_EQ(file.Read(), "rec\r\n");
    EXPECT_EQ(FormatToHandle(h, "x"), -1); // closed
}

} // namespace
