// KEYBD: shows or sets the Caps Lock, Num Lock and Scroll Lock toggles. A toggle is changed
// by pressing and releasing its key, so every program sees the change as the keyboard
// itself would make it.
#pragma once
#include <string_view>

/// The toggle keys KEYBD knows, in the order it lists them.
enum ToggleKey : int { ToggleCaps = 0, ToggleNum = 1, ToggleScroll = 2, ToggleKeyCount = 3 };

/// One request of KEYBD: which toggle and whether it is to be on.
struct ToggleRequest {
    ToggleKey key = ToggleCaps;
    bool on = false;
};

/// Read one switch (its text after the switch character: a letter of "CNS" and the
/// number 0 or 1). False when it is not such a switch.
bool ParseToggleSwitch(std::string_view text, ToggleRequest& request);

/// KEYBD [/Cn] [/Nn] [/Sn]
int CmdKeybd(int argc, char** argv);
