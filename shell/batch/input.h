// INKEY and INPUT: read one key or one line into an environment variable, from the console
// (key reader, line editor) or from redirected standard input.
#pragma once
#include <cstdint>
#include <string>

/// Switch bits of INKEY and INPUT: 1 shifted by the letter's position in its letter set.
enum InputSwitches : uint32_t {
    InputClear = 0x001,    // C: drop the keys waiting now
    InkeyMask = 0x002,     // K"mask" (INKEY): the keys allowed
    InputPassword = 0x004, // P: do not show what is typed
    InputWait = 0x008,     // W n: wait at most n seconds for the first key
    InputEdit = 0x010,     // E (INPUT): edit the variable's current value
    InputNoNewline = 0x020,// X: no newline after the input
    InputNoColour = 0x040, // N (INPUT): no input colours
    InputLength = 0x080,   // L n (INPUT): the longest input
    InputDigits = 0x100,   // D: digits only
};

/// What the switches and the words of an INKEY or INPUT command ask for.
struct InputRequest {
    uint32_t switches = 0;
    std::string mask;       // K: the mask text, its quotes included (at most 260 characters)
    uint32_t maxLength = 260;
    uint32_t waitSeconds = 0;
    std::string prompt;     // the text before the variable word
    std::string variable;   // the variable name (without '%')
};

/// Parse the command text after the command name (`inkey` chooses the letter set).
/// False when the last word is no %var or a switch letter is not in the set.
bool ParseInputRequest(const char* text, bool inkey, InputRequest& request);

/// The text INKEY stores for an accepted key: "@n" (low 8 bits) for keys above 255, Enter
/// as "@28", any other key as its character.
std::string InkeyValue(int key);

int CmdInkey(int argc, char** argv); // INKEY and INPUT (the command's name decides)
