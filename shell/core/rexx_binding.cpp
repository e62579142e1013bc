/*
 * Connects the loaded REXX library with the shell: commands of a REXX program run through
 * ExecuteLine, and its input and output use the shell's own reading and writing. The library
 * loader reaches RexxInit through a hook set during static initialisation; from then on the
 * library itself calls the two registered functions. Both do their work inside RecoveryPoint and
 * finish by passing a pending break on as a halt request.
 */
#include "shell/core/rexx_binding.h"

#include <windows.h>

#include <cstring>
#include <string_view>

#include "shell/batch/batch_state.h"
#include "shell/core/breaks.h"
#include "shell/core/executor.h"
#include "shell/core/rexx.h"
#include "shell/input/linereader.h"
#include "shell/text/format.h"

RexxBinding RexxIface;

namespace {

// The library loader calls the initialisation through its hook.
[[maybe_unused]] const bool RexxInitInstalled = (RexxInitHook = [] { return RexxInit() == 0; }, true);

// A break that arrived while the shell ran for REXX halts the REXX program.
void HaltOnBreak() {
    if (Batch.abort == 0) return;
    // Cleared first, so one break asks for one halt.
    Batch.abort = 0;
    if (Rexx.setHalt != nullptr) {
        reinterpret_cast<RexxSetHaltFunction>(Rexx.setHalt)(static_cast<long>(GetCurrentProcessId()),
                                                            static_cast<long>(GetCurrentThreadId()));
    }
}

// Writes `text` into a string the library provided, never past the room it came with.
void StoreString(RexxString* s, size_t capacity, std::string_view text) {
    if (s == nullptr || s->text == nullptr) return;
    const size_t n = text.size() < capacity ? text.size() : capacity;
    std::memcpy(s->text, text.data(), n);
    s->length = n;
}

// A line from standard input into the library's string: at most `limit` characters and
// never more than the string's own room.
void ReadInto(RexxString* s, size_t limit) {
    if (s == nullptr) return;
    // On entry `length` is the room of the string. With 256 characters of room and a limit of
    // 1023, at most 256 are read.
    const size_t capacity = s->text != nullptr ? s->length : 0;
    char line[MaxReadLine + 1];
    const size_t max = limit < capacity ? limit : capacity;
    if (max == 0) {
        s->length = 0;
        return;
    }
    line[0] = '\0';
    ReadBatchLine(0, line, static_cast<int>(max < MaxReadLine ? max : MaxReadLine), 0);
    StoreString(s, capacity, line);
}

std::string_view Text(const RexxString* s) {
    if (s == nullptr || s->text == nullptr) return {};
    return std::string_view(s->text, s->length);
}

} // namespace

int RexxInit() {
    if (RexxIface.initialised) return 0;
    if (Rexx.start == nullptr || Rexx.setHalt == nullptr) return 2;
    if (Rexx.registerSubcom != nullptr) {
        reinterpret_cast<RexxRegisterFunction>(Rexx.registerSubcom)("CMD", reinterpret_cast<void*>(&RexxCommandHandler), nullptr);
    }
    if (Rexx.registerExit != nullptr) {
        reinterpret_cast<RexxRegisterFunction>(Rexx.registerExit)("RxSio", reinterpret_cast<void*>(&RexxIoExit), nullptr);
    }
    RexxIface.exits[0] = RexxExitEntry{"RxSio", RexxIoExitCode};
    RexxIface.exits[1] = RexxExitEntry{nullptr, 0};
    RexxIface.initialised = true;
    return 0;
}

unsigned long __stdcall RexxCommandHandler(RexxString* command, unsigned short* flags, RexxString* returnString) {
    // Breaks are held off while the shared line buffer and the results are set up, and the old
    // abort mark is cleared before they count again.
    Shell.IgnoreBreak = 1;
    const size_t capacity = returnString != nullptr && returnString->text != nullptr ? returnString->length : 0;
    // A default is in place before the command runs; the real result replaces it in decimal, so
    // ResultError arrives as the text `2`.
    StoreString(returnString, capacity, "0");
    if (flags != nullptr) *flags = 0;
    Shell.LastResult = 0;

    const std::string_view text = Text(command);
    const size_t n = text.size() < static_cast<size_t>(MaxLineLength) ? text.size() : static_cast<size_t>(MaxLineLength);
    std::memcpy(Shell.LineBuffer, text.data(), n);
    Shell.LineBuffer[n] = '\0';
    Batch.abort = 0;
    Shell.IgnoreBreak = 0;

    // Nothing may unwind through the library's frames.
    int result = 0;
    // If the command is cut short, `result` was not assigned, so it becomes 3, the value of
    // ResultBreak.
    if (!RecoveryPoint([&] { result = ExecuteLine(Shell.LineBuffer, 0); })) result = 3;

    if (Shell.LastResult != 0 && flags != nullptr) *flags = 1;
    char digits[16];
    FormatToBuffer(digits, "%u", result);
    StoreString(returnString, capacity, digits);
    Shell.IgnoreBreak = 0;
    HaltOnBreak();
    return static_cast<unsigned long>(result);
}

long __stdcall RexxIoExit(long, long subfunction, RexxString* parameters) {
    // Stays 0 when RecoveryPoint cuts the work short, so the request still counts as handled.
    long handled = 0;
    RecoveryPoint([&] {
        switch (subfunction) {
        case 1:    // say
        case 2:    // trace output
        case 1002:
            FormatToHandle(1, "%s\n", Text(parameters));
            break;
        case 1004:
            FormatToHandle(1, "%s", Text(parameters));
            break;
        case 4: // debug read
            FormatToHandle(1, "? ");
            ReadInto(parameters, MaxReadLine);
            break;
        case 3: // terminal read
        case 1001:
            ReadInto(parameters, MaxReadLine);
            break;
        case 1003:
            ReadInto(parameters, parameters != nullptr ? parameters->length : 0);
            break;
        default:
            handled = 1;
            break;
        }
    });
    HaltOnBreak();
    return handled;
}
