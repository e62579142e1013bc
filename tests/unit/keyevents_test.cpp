// Console key events into KeyCodes: synthetic KEY_EVENT_RECORDs fed to the translation.
#include <gtest/gtest.h>

#include <vector>

#include "shell/input/keyevents.h"

namespace {

// Left and right keys stay apart because the translation treats them differently: left Ctrl with
// an Alt key counts as AltGr, right Ctrl with left Alt does not.
constexpr DWORD LAlt = LEFT_ALT_PRESSED;
constexpr DWORD RAlt = RIGHT_ALT_PRESSED;
constexpr DWORD LCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD RCtrl = RIGHT_CTRL_PRESSED;
constexpr DWORD Shift = SHIFT_PRESSED;

// Builds one record as the console would deliver it. Fields not set here are zero, and the repeat
// count is 1, so each record stands for a single key press or release.
KEY_EVENT_RECORD Event(bool down, int ch, unsigned vk, unsigned scan, DWORD state) {
    KEY_EVENT_RECORD e{};
    e.bKeyDown = down ? TRUE : FALSE;
    e.wRepeatCount = 1;
    e.wVirtualKeyCode = static_cast<WORD>(vk);
    e.wVirtualScanCode = static_cast<WORD>(scan);
    // CHAR is signed by default, so 0xE4 is stored as a negative number. The translation has to
    // widen it as unsigned for the high-character row to give 0xE4 again.
    e.uChar.AsciiChar = static_cast<CHAR>(ch);
    e.dwControlKeyState = state;
    return e;
}

KEY_EVENT_RECORD Down(int ch, unsigned vk, unsigned scan, DWORD state = 0) {
    return Event(true, ch, vk, scan, state);
}

// Every call starts with its own accumulator at 0, so table rows cannot influence each other. Alt
// numbers span several events and need Feed instead.
KeyStep Translate(const KEY_EVENT_RECORD& e) {
    int32_t altNumber = 0;
    return TranslateKeyEvent(e, altNumber);
}

// Keys without a character give 256 plus a second code. That is normally the scan code (Up: 256 +
// 72 = 328), but modified keys may take it from the modifier table (Ctrl+Home: 256 + 119 = 375).
// F11 and F12 have codes of their own, 389 and 390, not derived from scan codes 87 and 88.
TEST(KeyEventsTest, KeyDownEventsGiveTheirCodes) {
    struct Case {
        const char* what;
        KEY_EVENT_RECORD event;
        // Different keys can share a code: Shift+F10 is 256 + 93 from the table, and the Apps key
        // is 256 + its scan code 93, both 349.
        int32_t code;
    } cases[] = {
        // Characters come as the console delivers them.
        {"a", Down('a', 'A', 30), 97},
        {"Shift+a", Down('A', 'A', 30, Shift), 65},
        {"Enter", Down(13, VK_RETURN, 28), 13},
        {"Ctrl+Enter", Down(10, VK_RETURN, 28, LCtrl), 10},
        {"Esc with its character", Down(27, VK_ESCAPE, 1), 27},
        {"Esc without one", Down(0, VK_ESCAPE, 1), 27},
        {"Ctrl+Esc", Down(0, VK_ESCAPE, 1, LCtrl), 257},
        {"Backspace", Down(8, VK_BACK, 14), 8},
        {"Ctrl+Backspace", Down(127, VK_BACK, 14, LCtrl), 127},
        {"Ctrl+A", Down(1, 'A', 30, RCtrl), 1},
        {"high character", Down(0xE4, 0xDE, 40), 0xE4},
        {"Tab", Down(9, VK_TAB, 15), 9},
        {"Shift+Tab", Down(9, VK_TAB, 15, Shift), 271},
        {"Ctrl+Tab", Down(0, VK_TAB, 15, LCtrl), 404},
        // Cursor keys: Shift leaves them alone, Ctrl has its own codes except Up and Down.
        {"Up", Down(0, VK_UP, 72), 328},
        {"Shift+Up", Down(0, VK_UP, 72, Shift), 328},
        {"Ctrl+Up", Down(0, VK_UP, 72, LCtrl), 328},
        {"Ctrl+Down", Down(0, VK_DOWN, 80, RCtrl), 336},
        {"Home", Down(0, VK_HOME, 71), 327},
        {"Ctrl+Home", Down(0, VK_HOME, 71, LCtrl), 375},
        {"Shift+Home", Down(0, VK_HOME, 71, Shift), 327},
        {"Ctrl+Shift+Home uses the Shift entry", Down(0, VK_HOME, 71, Shift | LCtrl), 327},
        {"Ctrl+PgUp", Down(0, VK_PRIOR, 73, LCtrl), 388},
        {"Ctrl+PgDn", Down(0, VK_NEXT, 81, LCtrl), 374},
        {"Ctrl+End", Down(0, VK_END, 79, LCtrl), 373},
        {"Ctrl+Left", Down(0, VK_LEFT, 75, LCtrl), 371},
        {"Ctrl+Right", Down(0, VK_RIGHT, 77, LCtrl), 372},
        {"Ins", Down(0, VK_INSERT, 82), 338},
        {"Ctrl+Ins", Down(0, VK_INSERT, 82, LCtrl), 402},
        {"Del", Down(0, VK_DELETE, 83), 339},
        {"Ctrl+Del", Down(0, VK_DELETE, 83, LCtrl), 403},
        // Function keys and their three modified forms.
        {"F1", Down(0, VK_F1, 59), 315},
        {"F10", Down(0, VK_F10, 68), 324},
        {"Shift+F1", Down(0, VK_F1, 59, Shift), 340},
        {"Shift+F10", Down(0, VK_F10, 68, Shift), 349},
        {"Ctrl+F5", Down(0, VK_F5, 63, LCtrl), 354},
        {"Alt+F1", Down(0, VK_F1, 59, LAlt), 360},
        {"Alt+F10", Down(0, VK_F10, 68, RAlt), 369},
        {"F11", Down(0, VK_F11, 87), 389},
        {"F12", Down(0, VK_F12, 88), 390},
        {"Shift+F11", Down(0, VK_F11, 87, Shift), 391},
        {"Shift+F12", Down(0, VK_F12, 88, Shift), 392},
        {"Ctrl+F11", Down(0, VK_F11, 87, LCtrl), 393},
        {"Ctrl+F12", Down(0, VK_F12, 88, LCtrl), 394},
        {"Alt+F11", Down(0, VK_F11, 87, LAlt), 395},
        {"Alt+F12", Down(0, VK_F12, 88, LAlt), 396},
        // Alt with a character: 256 + the scan code, unless it is AltGr.
        {"Alt+A", Down('a', 'A', 30, LAlt), 286},
        {"Alt+Shift+Z", Down('Z', 'Z', 44, LAlt | Shift), 300},
        {"Alt+1", Down('1', '1', 2, LAlt), 258},
        {"Alt+0", Down('0', '0', 11, LAlt), 267},
        {"Alt+Enter", Down(13, VK_RETURN, 28, LAlt), 284},
        {"Alt+Backspace", Down(8, VK_BACK, 14, LAlt), 270},
        {"AltGr as right Alt", Down('@', 'Q', 16, RAlt | LCtrl), '@'},
        {"AltGr as left Ctrl + left Alt", Down(0xA7, '3', 4, LAlt | LCtrl), 0xA7},
        {"right Ctrl + left Alt is no AltGr", Down('x', 'X', 45, LAlt | RCtrl), 301},
        {"Alt+Del has no form of its own", Down(0, VK_DELETE, 83, LAlt), 339},
        // Keys with no table entry fall back to 256 + scan code.
        {"Ctrl+2 without a character", Down(0, '2', 3, LCtrl), 259},
        {"Apps key", Down(0, VK_APPS, 93), 349},
    };
    for (const Case& c : cases) {
        // Shift is looked at before Ctrl, so Ctrl+Shift+Home meets an empty Shift entry and falls
        // back to 256 + 71 = 327. With Alt held the character is dropped in favour of the scan
        // code (Alt+A: 256 + 30 = 286), except under AltGr, where it is the character the layout
        // produced and must survive.
        KeyStep step = Translate(c.event);
        EXPECT_EQ(step.kind, KeyStepKind::Key) << c.what;
        EXPECT_EQ(step.code, c.code) << c.what;
    }
}

// Events that must not reach the caller as keys. Pause and Num Lock carry the same scan code 69
// here, so only the virtual key tells them apart. Ctrl+C arrives as character 3 but becomes Break,
// while Ctrl+A in the table above stays an ordinary key with code 1.
TEST(KeyEventsTest, KeysThatGiveNothingOrAct) {
    struct Case {
        const char* what;
        KEY_EVENT_RECORD event;
        KeyStepKind kind;
        // For ToggleLock this is the virtual key of the lock to switch. For Break it is 0.
        int32_t code;
    } cases[] = {
        {"Shift alone", Down(0, VK_SHIFT, 42, Shift), KeyStepKind::None, 0},
        {"Ctrl alone", Down(0, VK_CONTROL, 29, LCtrl), KeyStepKind::None, 0},
        {"Alt alone", Down(0, VK_MENU, 56, LAlt), KeyStepKind::None, 0},
        {"Pause", Down(0, VK_PAUSE, 69), KeyStepKind::None, 0},
        {"Clear (keypad 5 without Num Lock)", Down(0, VK_CLEAR, 76), KeyStepKind::None, 0},
        {"Caps Lock", Down(0, VK_CAPITAL, 58), KeyStepKind::ToggleLock, VK_CAPITAL},
        {"Num Lock", Down(0, VK_NUMLOCK, 69), KeyStepKind::ToggleLock, VK_NUMLOCK},
        {"Scroll Lock", Down(0, VK_SCROLL, 70), KeyStepKind::ToggleLock, VK_SCROLL},
        {"Ctrl+C", Down(3, 'C', 46, LCtrl), KeyStepKind::Break, 0},
        {"a key going up", Event(false, 'a', 'A', 30, 0), KeyStepKind::None, 0},
    };
    for (const Case& c : cases) {
        KeyStep step = Translate(c.event);
        EXPECT_EQ(step.kind, c.kind) << c.what;
        // With kind None the code means nothing, so it is left unchecked.
        if (c.kind != KeyStepKind::None) {
            EXPECT_EQ(step.code, c.code) << c.what;
        }
    }
}

// Runs a sequence of events through one accumulator; returns the codes produced.
std::vector<int32_t> Feed(const std::vector<KEY_EVENT_RECORD>& events) {
    // One accumulator has to live across the whole sequence, because each digit event adds to what
    // the earlier ones left in it.
    int32_t altNumber = 0;
    std::vector<int32_t> codes;
    for (const KEY_EVENT_RECORD& e : events) {
        KeyStep step = TranslateKeyEvent(e, altNumber);
        // Steps of other kinds are dropped, so an empty result means that no key was produced, not
        // that no event was handled.
        if (step.kind == KeyStepKind::Key) codes.push_back(step.code);
    }
    return codes;
}

// Alt held while keypad digits go down and up; the number comes when Alt is released.
std::vector<KEY_EVENT_RECORD> AltNumber(const std::vector<unsigned>& scans, DWORD alt = LAlt) {
    // The sequence opens with Alt going down, which by itself produces no key and leaves the
    // number at 0.
    std::vector<KEY_EVENT_RECORD> events{Down(0, VK_MENU, 56, alt)};
    for (unsigned s : scans) {
        // Every digit carries VK_NUMPAD0, so the translation can only learn the digit from the
        // scan code.
        events.push_back(Down(0, VK_NUMPAD0, s, alt));
        // The release is fed as well, to show that it neither adds the digit a second time nor
        // ends the number.
        events.push_back(Event(false, 0, VK_NUMPAD0, s, alt));
    }
    // The state is 0 because Alt is no longer held when its own key-up arrives. That cleared state
    // is what delivers the number.
    events.push_back(Event(false, 0, VK_MENU, 56, 0));
    return events;
}

TEST(KeyEventsTest, AltKeypadNumbers) {
    // Keypad scan codes: 7 8 9 = 71 72 73, 4 5 6 = 75 76 77, 1 2 3 = 79 80 81, 0 = 82.
    EXPECT_EQ(Feed(AltNumber({77, 76})), std::vector<int32_t>{65}); // 6 5
    // Each digit makes the number ten times the old one plus the digit: 3, 30, 300. The result is
    // not cut down to a byte.
    EXPECT_EQ(Feed(AltNumber({81, 82, 82})), std::vector<int32_t>{300});
    // The right Alt key works the same way: 2, 25, 255.
    EXPECT_EQ(Feed(AltNumber({80, 76, 76}, RAlt)), std::vector<int32_t>{255});
    EXPECT_EQ(Feed(AltNumber({71, 72, 73, 75, 79, 80, 81})), std::vector<int32_t>{7894123});
    // A leading zero changes nothing; zero alone gives no key at all.
    EXPECT_EQ(Feed(AltNumber({82, 79})), std::vector<int32_t>{1});
    // An accumulator of 0 also stands for nothing typed, so a lone zero cannot be told from Alt
    // pressed alone.
    EXPECT_TRUE(Feed(AltNumber({82})).empty());
    // Alt pressed and released alone gives nothing.
    EXPECT_TRUE(Feed(AltNumber({})).empty());
    // A run of digits longer than a KeyCode holds stops growing instead of overflowing.
    EXPECT_EQ(Feed(AltNumber(std::vector<unsigned>(15, 81))), std::vector<int32_t>{INT32_MAX});
}

TEST(KeyEventsTest, AltNumberWaitsForTheReleaseOfBothAltKeys) {
    // Held here rather than in Feed so that its value can be checked between the events.
    int32_t altNumber = 0;
    // The digit gives no key of its own. It only moves the accumulator from 0 to 6.
    EXPECT_EQ(TranslateKeyEvent(Down(0, VK_NUMPAD6, 77, LAlt | RAlt), altNumber).kind, KeyStepKind::None);
    EXPECT_EQ(altNumber, 6);
    // One Alt still held: the digit's key-up gives nothing yet.
    EXPECT_EQ(TranslateKeyEvent(Event(false, 0, VK_MENU, 56, RAlt), altNumber).kind, KeyStepKind::None);
    KeyStep last = TranslateKeyEvent(Event(false, 0, VK_MENU, 56, 0), altNumber);
    EXPECT_EQ(last.kind, KeyStepKind::Key);
    EXPECT_EQ(last.code, 6);
    // Delivering the number also clears it. Otherwise the next Alt number would continue from 6.
    EXPECT_EQ(altNumber, 0);
}

TEST(KeyEventsTest, AltWithAGreyCursorKeyIsAKeypadDigit) {
    // The grey cursor keys share the keypad's scan codes.
    EXPECT_EQ(Feed({Down(0, VK_MENU, 56, LAlt), Down(0, VK_HOME, 71, LAlt | ENHANCED_KEY),
                   Event(false, 0, VK_MENU, 56, 0)}),
              std::vector<int32_t>{7});
    // Up is scan code 72, digit 8, and Ins is 82, digit 0, which makes 80. ENHANCED_KEY is ignored
    // while Alt is held. Del, with scan code 83, is no digit and keeps its code 339 under Alt.
    EXPECT_EQ(Feed({Down(0, VK_MENU, 56, LAlt), Down(0, VK_UP, 72, LAlt | ENHANCED_KEY),
                   Down(0, VK_INSERT, 82, LAlt | ENHANCED_KEY), Event(false, 0, VK_MENU, 56, 0)}),
              std::vector<int32_t>{80});
}

// The entry is what gets added to 256: Ctrl+PgUp is 256 + 132 = 388 and Alt+F12 is 256 + 140 =
// 396, as in the key-down table. 0 means no entry, so the caller falls back to another rule. Keys
// outside the table, even 1000, must also give 0 and not be used as an index unchecked.
TEST(KeyEventsTest, ModifierTableRows) {
    struct Case {
        unsigned vk;
        int shift, ctrl, alt;
    } cases[] = {
        {VK_PRIOR, 0, 132, 0}, {VK_NEXT, 0, 118, 0},  {VK_END, 0, 117, 0},    {VK_HOME, 0, 119, 0},
        {VK_LEFT, 0, 115, 0},  {VK_RIGHT, 0, 116, 0}, {VK_INSERT, 0, 146, 0}, {VK_DELETE, 0, 147, 0},
        {VK_F1, 84, 94, 104},  {VK_F10, 93, 103, 113}, {VK_F11, 135, 137, 139}, {VK_F12, 136, 138, 140},
        {VK_UP, 0, 0, 0},      {VK_DOWN, 0, 0, 0},    {VK_ESCAPE, 0, 0, 0},   {VK_SPACE, 0, 0, 0},
        {'A', 0, 0, 0},        {255, 0, 0, 0},        {1000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The second argument selects the column: 0 for Shift, 1 for Ctrl, 2 for Alt.
        EXPECT_EQ(ModifierEntry(c.vk, 0), c.shift) << c.vk;
        EXPECT_EQ(ModifierEntry(c.vk, 1), c.ctrl) << c.vk;
        EXPECT_EQ(ModifierEntry(c.vk, 2), c.alt) << c.vk;
    }
}

} // namespace
