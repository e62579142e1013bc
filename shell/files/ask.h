// AskYesNo, the shared Y/N question of the file commands, the single-step prompt and the
// batch single-step mode.
#pragma once

constexpr int KeyEscape = 27;

/// Ask "%s (Y/N)? " (or "%s (Y/N/R)? " when `allowRestAndEscape`) and wait for an answer
/// key; other keys are echoed, erased again and beeped at. Returns 'Y', 'N', 'R', 27 (Esc)
/// or -1 at the end of input; a newline follows the answer.
int AskYesNo(const char* question, bool allowRestAndEscape);
