// AskYesNo with keys from redirected input, and the short date text of file listings.
#include <gtest/gtest.h>

#include <string>

#include "shell/config/config.h"
#include "shell/core/ask.h"
#include "shell/files/dates.h"
#include "shell/system/datetime.h"
#include "std_capture.h"

namespace {

// Answer the question from `keys` on standard input; returns what was written.
std::string Ask(const std::string& keys, bool withRest, int* answer) {
    TempFile input;
    input.Write(keys);
    HANDLE in = CreateFileA(input.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
    // The keys reach AskYesNo through the process's standard input handle, so that handle is
    // swapped for the file and put back before the file is closed.
    HANDLE saved = GetStdHandle(STD_INPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, in);
    std::string out = CaptureStd(STD_OUTPUT_HANDLE, [&] { *answer = AskYesNo("Delete x", withRest); });
    SetStdHandle(STD_INPUT_HANDLE, saved);
    CloseHandle(in);
    return out;
}

// A refused printable key is echoed in upper case and followed by a backspace, so the next one
// overwrites it: "xzn" writes X\bZ\bN. R counts as an answer only when withRest is set, and input
// that runs out gives -1.
TEST(AskYesNo, AnswersAndRefusedKeys) {
    LoadDefaults(Config);
    Config.BeepFreq = 0; // the beep becomes a pause of no length
    Config.BeepLength = 0;
    struct Case {
        const char* keys;
        bool withRest;
        int answer;
        const char* written;
    } cases[] = {
        {"y", false, 'Y', "Delete x (Y/N)? Y\r\n"},
        {"N", false, 'N', "Delete x (Y/N)? N\r\n"},
        {"xzn", false, 'N', "Delete x (Y/N)? X\bZ\bN\r\n"},
        {"\r\ny", false, 'Y', "Delete x (Y/N)? Y\r\n"}, // keys below 27 are not echoed
        {"ry", false, 'Y', "Delete x (Y/N)? R\bY\r\n"},
        {"r", true, 'R', "Delete x (Y/N/R)? R\r\n"},
        {"\x1b", true, 27, "Delete x (Y/N/R)? \x1b\r\n"},
        {"", false, -1, "Delete x (Y/N)? \r\n"},
        {"q", true, -1, "Delete x (Y/N/R)? Q\b\r\n"},
    };
    for (const auto& c : cases) {
        // No case expects 0, so an answer that was not stored would show.
        int answer = 0;
        EXPECT_EQ(Ask(c.keys, c.withRest, &answer), c.written) << c.keys;
        EXPECT_EQ(answer, c.answer) << c.keys;
    }
}

TEST(FormatDate, CountryOrderAndSeparator) {
    char buf[16];
    const LocaleSettings& locale = CurrentLocale();
    const std::string text = FormatDate(buf, 6, 5, 2024);
    ASSERT_EQ(text.size(), 8u) << text;
    EXPECT_EQ(text[2], locale.dateSeparator);
    EXPECT_EQ(text[5], locale.dateSeparator);
    // Indexed by the locale's date order, so one run checks only the order set on this machine.
    // The question marks hold the places of the separator; the first field is padded with a space,
    // the later ones with a zero.
    const char* expected[] = {" 6?05?24", " 5?06?24", "24?06?05"};
    std::string want = expected[locale.dateOrder % 3];
    want[2] = want[5] = locale.dateSeparator;
    EXPECT_EQ(text, want);
}

} // namespace
