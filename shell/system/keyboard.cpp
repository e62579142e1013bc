/*
 * Lists the three lock toggles as ON or OFF, or brings them to the states asked for. CmdKeybd
 * takes one snapshot of the keyboard state, turns the switches into a wanted state per key with
 * ParseToggleSwitch, and then presses the keys whose snapshot differs. The Toggles table links a
 * ToggleKey to its label and virtual key for both the listing and the pressing.
 */
#include "shell/system/keyboard.h"

#include <windows.h>

#include <array>

#include "shell/config/config.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/vars/varlist.h"

namespace {

constexpr const char* KeybdUsage = "[/Cn /Nn /Sn]";

struct ToggleInfo {
    const char* label;  // as KEYBD lists it
    BYTE virtualKey;
};
// Indexed by ToggleKey, so the rows must stay in the order of that enum.
constexpr std::array<ToggleInfo, ToggleKeyCount> Toggles = {{
    {"Caps", VK_CAPITAL},
    {"Num", VK_NUMLOCK},
    {"Scroll", VK_SCROLL},
}};

// The low bit of a key's state byte is its toggle; the high bit only tells whether the key is held
// down.
bool IsOn(const BYTE (&state)[256], ToggleKey key) { return (state[Toggles[key].virtualKey] & 1) != 0; }

// A press flips the toggle whatever its state, so the caller must first leave out keys that are
// already right.
void PressAndRelease(BYTE virtualKey) {
    keybd_event(virtualKey, 0, KEYEVENTF_EXTENDEDKEY, 0);
    keybd_event(virtualKey, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
}

} // namespace

// On false, `request` may be half written: "C2" sets the key before its digit is refused.
bool ParseToggleSwitch(std::string_view text, ToggleRequest& request) {
    if (text.size() != 2) return false;
    switch (UpperChar(text[0])) {
    case 'C': request.key = ToggleCaps; break;
    case 'N': request.key = ToggleNum; break;
    case 'S': request.key = ToggleScroll; break;
    default: return false;
    }
    if (text[1] != '0' && text[1] != '1') return false;
    request.on = text[1] == '1';
    return true;
}

int CmdKeybd(int argc, char** argv) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    if (argc < 2) {
        for (int k = 0; k < ToggleKeyCount; ++k) {
            PrintFormatted("%s=%s\n", Toggles[k].label, IsOn(state, static_cast<ToggleKey>(k)) ? "ON" : "OFF");
        }
        return 0;
    }
    // Every switch is checked before any key is pressed, so a bad one changes nothing; a
    // later switch for the same key wins, as it would if each were applied in turn.
    std::array<int, ToggleKeyCount> wanted{-1, -1, -1};
    for (int i = 1; i < argc; ++i) {
        std::string_view arg(argv[i]);
        // Switches may be run together: "/C1/N0" yields "C1", then leaves "/N0" for the next
        // round.
        while (!arg.empty()) {
            if (arg[0] != Config.SwitchChar) return ReportUsage(KeybdUsage);
            arg.remove_prefix(1);
            size_t end = arg.find(Config.SwitchChar);
            if (end == std::string_view::npos) end = arg.size();
            ToggleRequest r;
            if (!ParseToggleSwitch(arg.substr(0, end), r)) return ReportUsage(KeybdUsage);
            wanted[r.key] = r.on ? 1 : 0;
            arg.remove_prefix(end);
        }
    }
    for (int k = 0; k < ToggleKeyCount; ++k) {
        // -1 marks a key that no switch named.
        if (wanted[k] < 0 || IsOn(state, static_cast<ToggleKey>(k)) == (wanted[k] == 1)) continue;
        PressAndRelease(Toggles[k].virtualKey);
    }
    return 0;
}
