// The screen drawing commands refuse what they cannot draw with their usage line and draw
// nothing; the drawing itself is checked at a real console by tests/screen/drawing.sh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_kiv.h"

namespace {

// Feeds one shell session a script of malformed drawing commands, each followed by an echo, then
// walks the captured standard error with a position that moves forward past each expected usage
// line. Every table row therefore needs its own message, in table order: the first three rows
// expect identical text and must match three separate occurrences. The walk has to end exactly
// where standard error ends.
TEST(DrawingCommands, BadArgumentsGiveTheUsageLine) {
    struct Case {
        const char* line;
        const char* usage;
    } cases[] = {
        {"color red", "COLOR [BRI][BLI] fg ON [BRI] bg"},
        {"color red on", "COLOR [BRI][BLI] fg ON [BRI] bg"},
        {"color red on purple", "COLOR [BRI][BLI] fg ON [BRI] bg"},
        {"cls red on", "CLS [BRI][BLI] fg ON [BRI] bg"},
        {"screen 1", "SCREEN row col [text]"},
        {"screen 1 x", "SCREEN row col [text]"},
        {"screen 5000 1 text", "SCREEN row col [text]"},
        {"screen 1 -5000 text", "SCREEN row col [text]"},
        {"scrput 1 1 red", "SCRPUT row col [BRI][BLI] fg ON [BRI] bg text"},
        {"scrput 1 1 red in blue text", "SCRPUT row col [BRI][BLI] fg ON [BRI] bg text"},
        {"vscrput 9999 1 red on blue text", "VSCRPUT row col [BRI][BLI] fg ON [BRI] bg text"},
        {"drawhline 1 1 5 1", "DRAWHLINE row col len style [BRI][BLI] fg ON [BRI] bg"},
        {"drawhline 1 x 5 1 red on blue", "DRAWHLINE row col len style [BRI][BLI] fg ON [BRI] bg"},
        {"drawvline -1 1 5 1 red on blue", "DRAWVLINE row col len style [BRI][BLI] fg ON [BRI] bg"},
        {"drawbox 1 1 5 5 1", "DRAWBOX top left bottom right style [BRI][BLI] fg ON [BRI] bg [FILL bg] [SHA] [ZOOM]"},
        {"drawbox 1 1 5 x 1 red on blue", "DRAWBOX top left bottom right style [BRI][BLI] fg ON [BRI] bg [FILL bg] [SHA] [ZOOM]"},
        {"drawbox 1 1 5000 5 1 red on blue", "DRAWBOX top left bottom right style [BRI][BLI] fg ON [BRI] bg [FILL bg] [SHA] [ZOOM]"},
    };
    std::string input;
    // A refused command must leave the shell reading its input, or the later rows would never be
    // reached.
    for (const Case& c : cases) input += std::string(c.line) + "\r\necho done=%?\r\n";
    input += "exit\r\n";
    const RunResult r = RunKiv("/L", WithInput(input));
    // A session that hung may have left partial output, so nothing is matched against it.
    ASSERT_FALSE(r.timedOut);
    size_t at = 0;
    for (const Case& c : cases) {
        const std::string want = std::string("Usage : ") + c.usage + "\r\n";
        const size_t found = r.err.find(want, at);
        ASSERT_NE(found, std::string::npos) << c.line << "\n" << r.err;
        at = found + want.size();
    }
    // The position now stands just past the last usage line, so equality means that no further
    // error text follows it.
    EXPECT_EQ(at, r.err.size()) << r.err;
}

} // namespace
