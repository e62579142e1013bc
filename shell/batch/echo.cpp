/*
 * Switches command echoing on and off, prints text, and defines the batch state that the frame
 * code shares. The echo switch has two homes: the running batch frame's own byte, reached through
 * a hook, and a shell-wide value used when the hook is unset or returns null.
 */
#include "shell/batch/echo.h"

#include <cstring>

#include "shell/batch/batch_state.h"
#include "shell/core/breaks.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"

BatchState Batch{};
uint8_t* (*CurrentFrameEcho)() = nullptr;

namespace {

// Only `a` is folded to upper case, so `b` must be given in upper case. The final test rejects a
// mere prefix, such as "ONE" against "ON".
bool EqualsNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char ca = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
        if (ca != *b) return false;
    }
    return *a == *b;
}

// The text of the command starts one character after its name: the separator is dropped.
const char* TextAfterName(const char* commandText, size_t nameLen) {
    size_t n = std::strlen(commandText);
    if (n <= nameLen) return "";
    // Just one separator goes: "ECHO  hi" with length 4 yields the text from index 5, so the
    // second blank is printed.
    return commandText + nameLen + 1;
}

} // namespace

int OnOff(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    if (EqualsNoCase(text, "OFF")) return 0;
    if (EqualsNoCase(text, "ON")) return 1;
    return -1;
}

int CmdEcho(int argc, char** argv) {
    uint8_t* frameEcho = CurrentFrameEcho ? CurrentFrameEcho() : nullptr;
    if (argc < 2) {
        bool on = frameEcho ? (*frameEcho != 0) : (Batch.echo != 0);
        PrintFormatted("ECHO is %s\n", on ? "ON" : "OFF");
        return 0;
    }
    switch (OnOff(argv[1])) {
    case 0:
        // Only bit 0 changes here; the byte's other bits are kept.
        if (frameEcho) {
            *frameEcho &= ~1u;
        } else {
            Batch.echo = 0;
        }
        return 0;
    case 1:
        if (frameEcho) {
            *frameEcho |= 1u;
        } else {
            Batch.echo = 1;
        }
        return 0;
    default:
        break;
    }
    PrintFormatted("%s\n", TextAfterName(argv[0], 4));
    return 0;
}

int CmdEchos(int argc, char** argv) {
    if (argc < 2) return 0;
    HandleSetText(1, false);
    // Text mode comes back even when a break unwinds through the write.
    try {
        PrintFormatted("%s", TextAfterName(argv[0], 5));
    } catch (const UnwindToRecovery&) {
        HandleSetText(1, true);
        throw;
    }
    HandleSetText(1, true);
    return 0;
}

int CmdRem(int, char**) { return 0; }
