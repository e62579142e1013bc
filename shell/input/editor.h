// EditLine, the interactive line editor: editing in place on the console with insert and
// overstrike, word movement, history recall, file-name completion, keystroke aliases,
// password and digits-only input. Also the hooks through which it opens popup windows, and
// InstallEditor, which makes it the line reader's console editor and fills the executor's
// history hook.
#pragma once
#include <cstdint>

/// Editor flag bits (the caller's `flags`).
enum EditFlags : uint32_t {
    EditCommandLine = 0x001, // history keys, completion, windows, history bookkeeping
    EditListPrompt = 0x004,  // ListColors; Esc on an empty line accepts; Ctrl+C starts no break
    EditKeepText = 0x008,    // start with the buffer's contents
    EditFromConsole = 0x020, // read the console even when standard input is redirected
    EditNoNewline = 0x080,   // no newline after the input
    EditPassword = 0x400,    // show every character as '*'
    EditNoColour = 0x800,
    EditDigitsOnly = 0x1000,
};

/// How a popup window was closed.
enum PopupClose : int { PopupCancelled = 0, PopupChosen = 1, PopupEditChosen = 2 };

/// The popup windows the editor opens. Until their owner fills them, each is unset and the
/// key that would open it sounds the error beep.
struct EditorPopupHooks {
    /// Show the `*count` strings of `entries` in a window titled `title` with entry `initial`
    /// selected; returns the chosen index (or -1) and sets `how`. Entries that point into
    /// the command or directory history may be deleted there meanwhile: `entries` and
    /// `*count` then describe what is left.
    int (*choose)(const char** entries, int* count, int initial, const char* title, PopupClose* how) = nullptr;
};
extern EditorPopupHooks EditorPopups;

/// Edit a line of at most `max` characters in `buffer` (EditFlags). Returns the length of
/// the text entered, 0 after Ctrl+C or at the end of redirected input.
int EditLine(char* buffer, int max, uint32_t flags);

/// Make EditLine the console line editor and AddHistory the executor's history hook.
void InstallEditor();
