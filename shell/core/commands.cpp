/*
 * Finds an internal command by name, splits its arguments and runs its handler. RunInternal takes
 * the row FindCommand picked, answers help requests and refuses batch-only commands, then hands
 * the text after the name to InvokeHandler and files the result in Shell. The arguments are
 * pointers into the caller's own line, which is edited in place, so that buffer must be writable
 * and must outlive the handler. ArgVector is shared, so a command run from inside a handler
 * overwrites the outer handler's argv.
 */
#include "shell/core/commands.h"

#include <array>
#include <cstring>

#include "shell/batch/batch_state.h"
#include "shell/config/config.h"
#include "shell/console/screen.h"
#include "shell/core/help.h"
#include "shell/core/parser.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/vars/escapes.h"
#include "shell/text/chars.h"

void (*CloseBatchFileHook)() = nullptr;

namespace {

// The one argument vector of the process, rebuilt for every command.
std::array<char*, MaxArguments + 2> ArgVector{};

bool IsNameStop(char c, bool driveQualified) {
    if (c == '\0' || c == Config.CommandSep || c == Config.SwitchChar) return true;
    // A colon ends the name in "ECHO:" but not in "C:ECHO", where it is the second character; the
    // whole word is then compared and matches no row.
    if (c == ':') return !driveQualified;
    return std::strchr(" \t;,.\"`\\+=<>|", c) != nullptr;
}

bool IsArgDelimiter(char c) { return c == '\0' || c == ' ' || c == '\t' || c == ','; }

} // namespace

int FindCommand(const char* text, bool includeDisabled) {
    if (text == nullptr) return -1;
    const bool driveQualified = text[0] != '\0' && text[1] == ':';
    size_t len = 0;
    while (len < 9 && !IsNameStop(text[len], driveQualified)) ++len;
    if (len == 0) return -1;
    std::string_view name(text, len);
    auto table = CommandTable();
    int low = 0;
    int high = static_cast<int>(table.size()) - 1;
    while (high >= low) {
        int mid = (low + high) / 2;
        int c = CompareNoCase(name, table[mid].name);
        if (c < 0) {
            high = mid - 1;
        } else if (c > 0) {
            low = mid + 1;
        } else {
            const CommandEntry& e = table[mid];
            // "CD\" passes because its row has P, while "CLS\X" is not taken for CLS.
            if (!(e.flags & FlagP) && text[len] == '\\') return -1;
            if ((e.flags & FlagD) && !includeDisabled) return -1;
            return mid;
        }
    }
    return -1;
}

int RunInternal(char* cmd) {
    int index = FindCommand(cmd, false);
    if (index < 0) return -1;
    const CommandEntry& entry = CommandTable()[index];
    const size_t nameLen = std::strlen(entry.name);
    std::strncpy(Shell.CurrentCommand, entry.name, sizeof(Shell.CurrentCommand) - 1);
    Shell.CurrentCommand[sizeof(Shell.CurrentCommand) - 1] = '\0';

    // The name must stand at the very start of cmd; a leading blank gives FindCommand an empty
    // name and -1.
    char* after = cmd + nameLen;
    // "/?" as the first word asks for the command's help topic instead of running it.
    if (const char* w = FirstWord(after); w != nullptr && w[0] == Config.SwitchChar && w[1] == '?' && w[2] == '\0') {
        return ShowHelp(entry.name, w);
    }
    if ((entry.flags & FlagB) && !BatchRunning()) {
        ReportError(ErrBatchOnly, entry.name);
        return 1;
    }
    int result = InvokeHandler(cmd, after, entry.handler, entry.flags);
    // A break under AbortErrorHandler leaves LastResult as it was. StopLine is stored as 0 but
    // still returned unchanged to the caller.
    if (!(result == ResultBreak && (Batch.abort & AbortErrorHandler))) {
        Shell.LastResult = (result == StopLine) ? 0 : result;
    }
    // StopLine and EndLoop steer the line or loop and are not exit codes, so they leave
    // LastExitCode alone.
    if ((entry.flags & FlagE) && result != StopLine && result != EndLoop) Shell.LastExitCode = result;
    return result;
}

int InvokeHandler(char* cmdText, char* argText, CommandHandler handler, uint32_t flags) {
    if ((flags & FlagC) && CloseBatchFileHook != nullptr) CloseBatchFileHook();
    int argc = 1;
    ArgVector[0] = cmdText;
    char* p = argText;
    while (*p == ' ' || *p == '\t') ++p;
    const bool quotesActive = (Config.ExpansionFlags & 0x40) == 0;
    const bool q = (flags & FlagQ) != 0;
    // Leaves room for 510 arguments after argv[0] plus the closing null pointer, which fills the
    // 512 slots exactly.
    while (*p != '\0' && argc < MaxArguments + 1) {
        char* start = p;
        while (!IsArgDelimiter(*p)) {
            if (quotesActive && (*p == '"' || *p == '`')) {
                const char quote = *p;
                if (q && quote == '`') {
                    // Removes the back-quote by shifting the rest of the line left, terminator
                    // included.
                    std::memmove(p, p + 1, std::strlen(p + 1) + 1);
                } else {
                    ++p;
                }
                while (*p != '\0' && *p != quote) {
                    if (q && quote == '`') TranslateEscapeAt(p);
                    // Keeps p from stepping past the terminator when a quote is left open.
                    if (*p != '\0') ++p;
                }
                if (*p == quote) {
                    if (q && quote == '`') {
                        std::memmove(p, p + 1, std::strlen(p + 1) + 1);
                    } else {
                        ++p;
                    }
                }
                // A closing quote does not end the argument: a"b c"d stays one word.
                continue;
            }
            if (q) TranslateEscapeAt(p);
            if (*p != '\0') ++p;
        }
        // Without T each pointer runs on to the end of the line: for COPY a b, argv[1] is "a b"
        // and argv[2] is "b".
        if ((flags & FlagT) && *p != '\0') {
            *p++ = '\0';
        }
        ArgVector[argc++] = start;
        while (*p == ' ' || *p == '\t' || *p == ',') ++p;
    }
    ArgVector[argc] = nullptr;
    if (handler == nullptr) return 0;
    return handler(argc, ArgVector.data());
}

int CmdQuestion(int, char**) {
    int columns = Console::BufferColumns();
    if (columns <= 0) columns = 80; // no console: a standard-width screen
    int perLine = columns / 12;
    if (perLine < 1) perLine = 1;
    int n = 0;
    bool justWrote = false;
    for (const CommandEntry& e : CommandTable()) {
        if (e.flags & FlagD) continue;
        PrintFormatted("%-*s", 12, e.name);
        justWrote = false;
        // At 80 columns perLine is 6, so each sixth name ends its line; justWrote prevents an
        // empty line after a full last row.
        if (++n % perLine == 0) {
            PutNewline();
            justWrote = true;
        }
    }
    if (!justWrote) PutNewline();
    return 0;
}
