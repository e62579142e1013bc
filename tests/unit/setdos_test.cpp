// SETDOS: every switch, the refusals, the /X expansion switches and the report.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/config/config.h"
#include "shell/config/setdos.h"
#include "shell/core/commands.h"
#include "std_capture.h"

namespace {

// Runs SETDOS with `args` (after the command name); returns its result, `err` gets stderr.
int Setdos(std::vector<std::string> args, std::string* err = nullptr) {
    // args is taken by value, so the command name can go in front without touching the caller's
    // list. It becomes argv[0], as in a main function.
    args.insert(args.begin(), "SETDOS");
    // Pointers are taken only after the insert, because inserting may move the strings. They point
    // at the strings' own writable buffers, which live until the call is over.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // The closing null is not counted: the count passed on is the name plus the arguments, so
    // {"/C#"} gives 2.
    argv.push_back(nullptr);
    int rc = -1;
    std::string e = CaptureStd(STD_ERROR_HANDLE, [&] { rc = CmdSetdos(static_cast<int>(args.size()), argv.data()); });
    if (err) *err = e;
    return rc;
}

class SetdosTest : public ::testing::Test {
protected:
    void SetUp() override { LoadDefaults(Config); }
    // The description file name is put back by its own call. One test leaves 63 letters in it, and
    // Report expects DESCRIPT.ION whatever order the tests run in.
    void TearDown() override {
        LoadDefaults(Config);
        SetDescriptionFileName("DESCRIPT.ION");
    }
};

TEST_F(SetdosTest, Switches) {
    // For /X, digit n stands for bit n-1, so "/X-34" sets 0x04 and 0x08, together 0x0C. A minus
    // sets bits and a plus clears them, and 9 changes nothing. For /F the minimum and maximum are
    // folded into one number: "/F2.4" gives 24, and "/F9" sets both to 8. In the last row the
    // refusal of "/CA" ends the command: the earlier '#' stays in force, while "/E~" is never
    // applied and the escape character remains '^'.
    struct Case {
        std::vector<std::string> args;
        int rc;
        // A function rather than a value, so that Config is read after the command has run and not
        // while the table is being built.
        std::function<int64_t()> field;
        int64_t value;
    } cases[] = {
        {{"/X-34"}, 0, [] { return Config.ExpansionFlags; }, 0x0C},
        {{"/X-3+3"}, 0, [] { return Config.ExpansionFlags; }, 0},
        {{"/X-3", "/X4"}, 0, [] { return Config.ExpansionFlags; }, 0x0C}, // the sense carries over
        {{"/X-12345678", "/X+0"}, 0, [] { return Config.ExpansionFlags; }, 0},
        {{"/X-8", "/X9"}, 0, [] { return Config.ExpansionFlags; }, 0x80},
        {{"/X-3a"}, 2, [] { return Config.ExpansionFlags; }, 0},
        {{"/C#"}, 0, [] { return Config.CommandSep; }, '#'},
        {{"/CA"}, 2, [] { return Config.CommandSep; }, '&'},
        {{"/c7"}, 2, [] { return Config.CommandSep; }, '&'},
        {{"/e~"}, 0, [] { return Config.EscapeChar; }, '~'},
        {{"/P%"}, 0, [] { return Config.ParameterChar; }, '%'},
        {{"/F2.4"}, 0, [] { return Config.EvalMin * 10 + Config.EvalMax; }, 24},
        {{"/F.9"}, 0, [] { return Config.EvalMin * 10 + Config.EvalMax; }, 8},
        {{"/F9"}, 0, [] { return Config.EvalMin * 10 + Config.EvalMax; }, 88},
        {{"/Fx"}, 0, [] { return Config.EvalMin * 10 + Config.EvalMax; }, 8},
        {{"/S10:90"}, 0, [] { return Config.CursorOver * 1000 + Config.CursorIns; }, 10090},
        {{"/M1"}, 0, [] { return Config.EditMode; }, 1},
        {{"/N1"}, 0, [] { return Config.NoClobber; }, 1},
        {{"/U1"}, 0, [] { return Config.UpperCase; }, 1},
        {{"/V0"}, 0, [] { return Config.BatchEcho; }, 0},
        {{"/V300"}, 0, [] { return Config.BatchEcho; }, 44}, // one byte, no range check
        {{"/Y1"}, 0, [] { return Config.SingleStep; }, 1},
        {{"/D0"}, 0, [] { return Config.Descriptions; }, 0},
        {{"/V"}, 2, [] { return Config.BatchEcho; }, 1},
        {{"/Vx"}, 2, [] { return Config.BatchEcho; }, 1},
        {{"/"}, 2, [] { return Config.BatchEcho; }, 1},
        {{"V1"}, 2, [] { return Config.BatchEcho; }, 1},
        {{"/Q1"}, 2, [] { return Config.BatchEcho; }, 1},
        {{"/C#", "/CA", "/E~"}, 2, [] { return Config.CommandSep * 1000 + Config.EscapeChar; }, '#' * 1000 + '^'},
    };
    for (Case& c : cases) {
        // Each row needs fresh defaults, since the expected values of refused switches are the
        // default ones and an earlier row would otherwise show through.
        LoadDefaults(Config);
        std::string label;
        for (const std::string& a : c.args) label += a + " ";
        EXPECT_EQ(Setdos(c.args), c.rc) << label;
        EXPECT_EQ(c.field(), c.value) << label;
    }
}

TEST_F(SetdosTest, RefusalsNameTheArgument) {
    std::string err;
    EXPECT_EQ(Setdos({"/C#", "/CA"}, &err), 2);
    // The message carries the refused argument in double quotes, and the accepted one before it is
    // not mentioned.
    EXPECT_NE(err.find("\"/CA\""), std::string::npos) << err;
    EXPECT_EQ(err.find("/C#"), std::string::npos) << err;
}

TEST_F(SetdosTest, DescriptionFileName) {
    // The quotes around the name are stripped. An overlong name is not refused: 80 letters still
    // give result 0, but just the first 63 are kept.
    EXPECT_EQ(Setdos({"/D\"files.txt\""}), 0);
    EXPECT_STREQ(DescriptionFileName(), "files.txt");
    EXPECT_EQ(Setdos({"/D\"" + std::string(80, 'n') + "\""}), 0);
    EXPECT_EQ(std::string(DescriptionFileName()), std::string(63, 'n'));
}

TEST_F(SetdosTest, DisablingAndEnablingInternalCommands) {
    ASSERT_GE(FindCommand("ECHO"), 0);
    EXPECT_EQ(Setdos({"/I-echo"}), 0);
    EXPECT_EQ(FindCommand("ECHO"), -1);
    // A disabled command stays in the table. The plain lookup hides it with -1, and passing true
    // as the second argument still finds it.
    EXPECT_GE(FindCommand("ECHO", true), 0);
    EXPECT_EQ(FindCommand("ECHOS") >= 0, true); // only that one entry
    EXPECT_EQ(Setdos({"/I+ECHO"}), 0);
    EXPECT_GE(FindCommand("ECHO"), 0);
    // Without a sign /I enables. The minus of the argument before does not carry over, unlike with
    // /X.
    EXPECT_EQ(Setdos({"/I-ECHO", "/IECHO"}), 0);
    EXPECT_GE(FindCommand("ECHO"), 0);

    std::string err;
    EXPECT_EQ(Setdos({"/I-NOSUCH"}, &err), 2);
    EXPECT_NE(err.find("Unknown command"), std::string::npos) << err;
    EXPECT_NE(err.find("NOSUCH"), std::string::npos) << err;
}

TEST_F(SetdosTest, ExpansionText) {
    struct Case {
        // Bit n-1 is written as digit n in rising order, so 0x81, bits 0 and 7, becomes "18". No
        // bits at all give "0" rather than an empty text.
        uint8_t flags;
        const char* text;
    } cases[] = {{0, "0"}, {0x0C, "34"}, {0x01, "1"}, {0xFF, "12345678"}, {0x81, "18"}};
    for (const Case& c : cases) {
        // Eight digits and the closing NUL, which 0xFF fills completely.
        char out[9];
        ExpansionText(c.flags, out);
        EXPECT_STREQ(out, c.text);
    }
}

TEST_F(SetdosTest, Report) {
    std::string out = CaptureStd(STD_OUTPUT_HANDLE, [] {
        char name[] = "SETDOS";
        char* argv[] = {name, nullptr};
        CmdSetdos(1, argv);
    });
    std::string plain;
    // Carriage returns are dropped so that the expected text can be written with plain newlines.
    for (char c : out) {
        if (c != '\r') plain += c;
    }
    EXPECT_EQ(plain,
              "COMPOUND=&\nDESCRIPTIONS=1  (DESCRIPT.ION)\nESCAPE=^\nEVAL=0.8\nEXPANSION=0\nMODE=0\n"
              "NOCLOBBER=0\nPARAMETERS=$\nCURSOR OVERSTRIKE=15\nCURSOR INSERT=100\nUPPER CASE=0\n"
              "VERBOSE=1\nSINGLESTEP=0\n");
}

} // namespace
