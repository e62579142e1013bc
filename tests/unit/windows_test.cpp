// The argument reading of the window commands: ACTIVATE's and WINDOW's keywords, MSGBOX's
// box word, caption and prompt and its results, KEYBD's switches and REBOOT's switches.
#include "shell/system/windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "shell/config/config.h"
#include "shell/system/keyboard.h"
#include "shell/system/reboot.h"

namespace {

// Each word is read twice, since the same text can mean different things to the two commands. RES
// and RESTORED count only with the flag false, and CLOSE only with it true, while RESTORE works
// for both. Case is ignored, a shortened MI matches nothing, and POS and SIZE need the equals sign
// and values after them.
TEST(WindowCommands, Keywords) {
    const struct {
        const char* word;
        WindowKeyword window;
        WindowKeyword activate;
    } cases[] = {
        {"MIN", KeywordMin, KeywordMin},
        {"minimize", KeywordMin, KeywordMin},
        {"Max", KeywordMax, KeywordMax},
        {"MAXIMIZE", KeywordMax, KeywordMax},
        {"RES", KeywordRestore, KeywordNone},
        {"restore", KeywordRestore, KeywordRestore},
        {"RESTORED", KeywordRestore, KeywordNone},
        {"close", KeywordNone, KeywordClose},
        {"CLOSED", KeywordNone, KeywordNone},
        {"POS=1,2,3,4", KeywordPos, KeywordPos},
        {"POS", KeywordNone, KeywordNone},
        {"size=80,25", KeywordSize, KeywordSize},
        {"SIZE", KeywordNone, KeywordNone},
        {"MI", KeywordNone, KeywordNone},
        {"", KeywordNone, KeywordNone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadWindowKeyword(c.word, false), c.window) << c.word;
        EXPECT_EQ(ReadWindowKeyword(c.word, true), c.activate) << c.word;
    }
}

TEST(WindowCommands, MessageBoxArguments) {
    // Resets the shared Config first, so the outcome does not depend on settings left by an
    // earlier test.
    LoadDefaults(Config);
    const struct {
        const char* text;
        bool ok;
        // The expected style is a Win32 MessageBox value, button set plus icon: 0x24 is MB_YESNO
        // (4) with MB_ICONQUESTION (0x20), and OK alone gets the information icon, 0x40.
        uint32_t style;
        const char* caption;
        const char* prompt;
    } cases[] = {
        {"OK Done.", true, 0x40, DefaultBoxCaption, "Done."},
        {"okcancel Go on with it?", true, 0x21, DefaultBoxCaption, "Go on with it?"},
        {"YESNO \"Build\" Continue?", true, 0x24, "Build", "Continue?"},
        {"yesnocancel \"Two words\" Save  changes?  ", true, 0x23, "Two words", "Save  changes?"},
        {"YESNO \"\" empty caption", true, 0x24, "", "empty caption"},
        {"YESNO \"Build\"", false, 0, "", ""},
        {"YESNO \"unclosed caption", false, 0, "", ""},
        {"YESNO", false, 0, "", ""},
        {"MAYBE Continue?", false, 0, "", ""},
        {"", false, 0, "", ""},
    };
    for (const auto& c : cases) {
        char text[256];
        // The parser is handed a writable copy, not the literal, and the copy stays in scope until
        // caption and prompt have been compared. Those checks expect trailing blanks to be dropped
        // but the double space inside "Save  changes?" to survive.
        snprintf(text, sizeof text, "%s", c.text);
        MessageBoxRequest request;
        // A wrong verdict ends the whole test, because the fields mean nothing after it. Rejected
        // rows stop at the next line, so their zero style and empty strings are never compared.
        ASSERT_EQ(ParseMessageBox(text, request), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(request.style, c.style) << c.text;
        EXPECT_STREQ(request.caption, c.caption) << c.text;
        EXPECT_STREQ(request.prompt, c.prompt) << c.text;
    }
}

TEST(WindowCommands, MessageBoxResults) {
    const struct {
        int button;
        int result;
    } cases[] = {{IDOK, 10}, {IDYES, 10}, {IDNO, 11}, {IDCANCEL, 12}, {IDABORT, 0}, {0, 0}};
    // OK and Yes share 10, and a button without a result of its own, such as IDABORT, gives 0, as
    // does the 0 that MessageBox returns on failure.
    for (const auto& c : cases) EXPECT_EQ(MessageBoxResult(c.button), c.result) << c.button;
}

TEST(WindowCommands, ToggleSwitches) {
    const struct {
        const char* text;
        bool ok;
        ToggleKey key;
        bool on;
    } cases[] = {
        {"C1", true, ToggleCaps, true},
        {"c0", true, ToggleCaps, false},
        {"N1", true, ToggleNum, true},
        {"s0", true, ToggleScroll, false},
        {"C", false, ToggleCaps, false},
        {"C2", false, ToggleCaps, false},
        {"C10", false, ToggleCaps, false},
        {"X1", false, ToggleCaps, false},
        {"", false, ToggleCaps, false},
    };
    for (const auto& c : cases) {
        ToggleRequest r;
        // The switch must be exactly one letter and one digit: C10 is refused even though it
        // starts with a valid C1.
        ASSERT_EQ(ParseToggleSwitch(c.text, r), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(r.key, c.key) << c.text;
        EXPECT_EQ(r.on, c.on) << c.text;
    }
}

TEST(WindowCommands, RebootSwitches) {
    LoadDefaults(Config);
    const struct {
        const char* text;
        bool ok;
        uint32_t bits;
    } cases[] = {
        {"", true, 0},
        {"/v", true, RebootVerify},
        {"/L /s", true, RebootLogoff | RebootShutdown},
        {"/LSV", true, RebootLogoff | RebootShutdown | RebootVerify},
        {"/s/v", true, RebootShutdown | RebootVerify},
        {"/x", false, 0},
        {"/vx", false, 0},
        {"now", false, 0},
        {"/v now", false, 0},
        {"/", false, 0},
    };
    for (const auto& c : cases) {
        char text[64];
        snprintf(text, sizeof text, "%s", c.text);
        // Cleared for each row so that no bits carry over from the one before. Letters may share a
        // slash or have their own, but one unknown letter refuses the whole text, as in /vx. Empty
        // text is accepted with no bits, while a lone slash is not.
        uint32_t bits = 0;
        ASSERT_EQ(ParseRebootSwitches(text, bits), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(bits, c.bits) << c.text;
        }
    }
}

} // namespace
