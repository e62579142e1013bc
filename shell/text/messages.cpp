#include "shell/text/messages.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <string_view>

#include "shell/batch/batch_state.h"
#include "shell/core/breaks.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/text/format.h"
#include "shell/text/text_state.h"

ErrorHooks MessageHooks;

namespace {

constexpr const char* ProductName = "Kivo/NT";
constexpr size_t SystemTextSize = 512; // FormatMessageA is given 511
constexpr size_t LineSize = 2047;      // one handle write holds at most 2047 characters

constexpr std::array<const char*, OwnMessageCount> OwnMessages = {
    "Syntax error",
    "Unknown command",
    "Command line too long",
    "No closing quote",
    "Can't open",
    "Can't create",
    "Can't delete",
    "Error reading",
    "Error writing",
    "Can't COPY or MOVE file to itself",
    "Insufficient disk space for",
    "Contents lost before copy",
    "Infinite COPY or MOVE loop",
    "Not an alias",
    "No aliases defined",
    "Alias loop",
    "Variable loop",
    "UNKNOWN_CMD loop",
    "Invalid date",
    "Invalid time",
    "Directory stack empty",
    "Can't get directory",
    "Label not found",
    "Out of environment space",
    "Out of alias space",
    "Not in environment",
    "Kivo/NT internal stack overflow",
    "Command only valid in batch file",
    "Batch file missing",
    "Exceeded batch nesting limit",
    "Missing ENDTEXT",
    "Missing GOSUB",
    "Environment already saved",
    "Missing SETLOCAL",
    "Unbalanced parentheses",
    "No expression",
    "Overflow",
    "File is empty",
    "Not a directory",
    "Error in command-line directive",
    "Window title not found",
    "Clipboard is in use by another program",
    "Not a windowed session",
};

// A batch file's ON ERROR (before the message) or ON ERRORMSG (after it) takes over: the
// abort word tells the batch interpreter to run the handler, and the unwind leaves here.
void ErrorHandlerCheck(bool (*hasHandler)()) {
    if (BatchRunning() && hasHandler && hasHandler()) {
        Batch.abort |= AbortErrorHandler;
        AbortCommand();
    }
}

void BatchPositionPrefix() {
    if (BatchRunning() && MessageHooks.writePosition) MessageHooks.writePosition();
}

// The system's text for a Win32 code, in the OEM code page; empty when there is none.
void SystemText(uint32_t code, const char* arg, char (&out)[SystemTextSize]) {
    // Every insert a message might name points at the argument (or an empty text), so a
    // text with more inserts than we have arguments never reads a stray pointer.
    DWORD_PTR inserts[100];
    DWORD_PTR first = reinterpret_cast<DWORD_PTR>(arg ? arg : "");
    inserts[0] = first;
    for (size_t i = 1; i < std::size(inserts); ++i) inserts[i] = reinterpret_cast<DWORD_PTR>("");
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY;
    DWORD n = FormatMessageA(flags, nullptr, code, GetSystemDefaultLangID(), out, SystemTextSize - 1,
                             reinterpret_cast<va_list*>(inserts));
    if (n == 0)
        n = FormatMessageA(flags, nullptr, code, 0x409, out, SystemTextSize - 1,
                           reinterpret_cast<va_list*>(inserts));
    if (n == 0 || n >= SystemTextSize) n = 0;
    // The system ends its lines with CR LF; the text-mode write adds the CR back, so keep
    // only the LF or a redirected error file would hold CR CR LF.
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
        if (!(out[i] == '\r' && i + 1 < n && out[i + 1] == '\n')) out[kept++] = out[i];
    out[kept] = '\0';
    if (kept) CharToOemA(out, out);
}

// "[d:][path]name" and friends: the usage text with its three abbreviations expanded.
size_t ExpandUsage(const char* usage, std::span<char> out) {
    size_t len = 0;
    auto put = [&](std::string_view s) {
        size_t room = out.size() - 1 - len;
        size_t take = s.size() < room ? s.size() : room;
        std::memcpy(out.data() + len, s.data(), take);
        len += take;
    };
    for (const char* p = usage ? usage : ""; *p; ++p) {
        switch (*p) {
        case '?': put("[d:][path]name"); break;
        case '~': put("[d:]pathname"); break;
        case '#': put("[BRI][BLI] fg ON [BRI] bg"); break;
        default: put(std::string_view(p, 1)); break;
        }
    }
    out[len] = '\0';
    return len;
}

} // namespace

const char* OwnMessageText(uint32_t code) {
    if (code < 0x2000 || code >= 0x2000u + OwnMessageCount) return nullptr;
    return OwnMessages[code - 0x2000];
}

uint32_t LastSystemError() { return Text.lastSystemError; }

int ReportError(uint32_t code, const char* arg) {
    // Taken before anything else runs: every later call may change the thread's last error.
    DWORD lastError = GetLastError();
    Shell.LastResult = ResultError;
    ErrorHandlerCheck(MessageHooks.hasOnError);
    FormatToHandle(2, "%s: ", ProductName);
    BatchPositionPrefix();

    char systemText[SystemTextSize];
    const char* text = "";
    if (code < 0x2000) {
        if (code == 0) code = lastError;
        Text.lastSystemError = code;
        SystemText(code, arg, systemText);
        text = systemText;
    } else if (const char* own = OwnMessageText(code)) {
        text = own;
    }
    // The message, the argument and the line feed go out as one write; the line feed is
    // kept even when a very long argument has to be cut.
    char line[LineSize + 1];
    const char* argFormat = !arg ? "%s" : (arg[0] == '"' ? "%s %s" : "%s \"%s\"");
    int n = FormatToBuffer(std::span<char>(line, LineSize), argFormat, text, arg ? arg : "");
    line[n] = '\n';
    line[n + 1] = '\0';
    FormatToHandle(2, "%s", std::string_view(line, static_cast<size_t>(n) + 1));

    ErrorHandlerCheck(MessageHooks.hasOnErrorMsg);
    return ResultError;
}

int ReportUsage(const char* usage) {
    Shell.LastResult = ResultUsage;
    ErrorHandlerCheck(MessageHooks.hasOnError);
    BatchPositionPrefix();
    std::string_view name(Shell.CurrentCommand, strnlen(Shell.CurrentCommand, sizeof Shell.CurrentCommand));
    char expanded[LineSize - 64]; // room for "Usage : ", the name and the line feed
    ExpandUsage(usage, expanded);
    FormatToHandle(2, "Usage : %s %s\n", name, expanded);
    ErrorHandlerCheck(MessageHooks.hasOnErrorMsg);
    return ResultUsage;
}
