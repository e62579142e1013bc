// AskYesNo, the shared Y/N question of the file commands, the single-step prompt and the
// batch single-step mode.
#pragma once

#include <cstdint>

constexpr int KeyEscape = 27;

// Flags of ReadPromptKey (those of the key reader).
enum PromptKeyFlags : uint32_t {
    PromptKeyNoEcho = 0x10,    // do not echo a character key
    PromptKeyNewline = 0x40,   // write a newline after the key
    PromptKeyUpperCase = 0x200 // upper-case a character key
};

/// One key for a prompt of the file commands: a character key, 256 + scan code for other
/// keys, or -1 at the end of input.
int ReadPromptKey(uint32_t flags);

/// Ask "%s (Y/N)? " (or "%s (Y/N/R)? " when `allowRestAndEscape`) and wait for an answer
/// key; other keys are echoed, erased again and beeped at. Returns 'Y', 'N', 'R', 27 (Esc)
/// or -1 at the end of input; a newline follows the answer.
int AskYesNo(const char* question, bool allowRestAndEscape);
