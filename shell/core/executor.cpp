#include "shell/core/executor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "shell/batch/batch_state.h"
#include "shell/config/config.h"
#include "shell/core/ask.h"
#include "shell/core/breaks.h"
#include "shell/core/commands.h"
#include "shell/core/exec_hooks.h"
#include "shell/core/parser.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"

namespace {

constexpr const char* PlainQuotes = "`\"";
constexpr const char* GroupQuotes = "`\"(";

enum class Conditional { None, And, Or };

bool StandardInputIsConsole() { return HandleIsDevice(0); }

// Commands are echoed only when the line is the shell's own line buffer.
uint8_t LineEchoState(const char* line) {
    if (line != Shell.LineBuffer) return 0;
    if (BatchRunning() && CurrentFrameEcho != nullptr) {
        if (const uint8_t* frameEcho = CurrentFrameEcho()) return *frameEcho;
    }
    return Batch.echo;
}

// A leading back-quote and the next one outside double quotes are removed.
void RemoveLeadingBackQuotes(char* cmd) {
    std::memmove(cmd, cmd + 1, std::strlen(cmd + 1) + 1);
    bool inQuotes = false;
    for (char* p = cmd; *p != '\0'; ++p) {
        if (*p == '"') {
            inQuotes = !inQuotes;
        } else if (*p == '`' && !inQuotes) {
            std::memmove(p, p + 1, std::strlen(p + 1) + 1);
            return;
        }
    }
}

// Copy `src` (it may overlap `dest`) into a buffer of LineBufferSize bytes, cut to fit.
void CopyLine(char* dest, const char* src) {
    size_t n = std::min(std::strlen(src), static_cast<size_t>(LineBufferSize - 1));
    std::memmove(dest, src, n);
    dest[n] = '\0';
}

// Room for text at `pos`: up to MaxLineLength characters from the start of LineBuffer
// (negative once `pos` lies beyond that). Text elsewhere has no room to grow.
int RoomAt(const char* pos) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(Shell.LineBuffer);
    const uintptr_t at = reinterpret_cast<uintptr_t>(pos);
    if (at < base || at - base > 2 * LineBufferSize) return -1;
    return MaxLineLength - static_cast<int>(at - base);
}

// One continuation line at `dest`: the next line of the running batch file, or a line from
// standard input after the prompt "More? ".
int ReadContinuation(char* dest, int max, bool historyLog) {
    int n;
    if (BatchRunning()) {
        n = ExecHooks.readBatchLine(dest, max);
    } else {
        PutText("More? ");
        n = ExecHooks.readInputLine(dest, max);
        if (n > 0) {
            ExecHooks.addHistory(dest);
            if (historyLog && Config.HistLogOn) ExecHooks.writeLog(dest, true);
        }
    }
    dest[max] = '\0';
    return n;
}

bool FirstWordIsRem(char* line) {
    const char* word = FirstWord(line);
    return word != nullptr && EqualsNoCase(word, "REM");
}

// The "? [question] command" prompt. Returns false when the answer skips the rest of the line.
bool SingleStepPrompt(char*& cmd) {
    char* t = SkipBlanks(cmd + 1);
    if (*t == '\0' || *t == '>' || *t == '|' || *t == Config.CommandSep) return true;
    char* question = t;
    char* command = t;
    if (*t == '"') {
        question = t + 1;
        char* close = std::strchr(question, '"');
        if (close != nullptr) {
            *close = '\0';
            command = close + 1;
        } else {
            command = question + std::strlen(question);
        }
    }
    if (AskYesNo(question, false) == 'N') return false;
    cmd = SkipBlanks(command);
    return true;
}

// REM ends the line unless its first non-blank after the name is a redirection.
bool IsLineEndingRem(const char* word) {
    if (!EqualsNoCase(word, "REM")) return false;
    return *SkipBlanks(Parser.wordStart + 3) != '>';
}

// Skip the alternatives that a conditional operator rules out. `text` ends up at the next
// plain separator (or the end); the result stays that of the last command run.
void SkipAlternatives(char*& text, Conditional mode, int result) {
    while ((result != 0 && mode == Conditional::And) || (result == 0 && mode == Conditional::Or)) {
        text = SkipBlanks(text);
        char* end = ScanToDelimiter(text, nullptr, *text == '(' ? GroupQuotes : PlainQuotes);
        if (ScanFailed(end)) {
            // The unclosed back-quote has been reported; the rest of the line is dropped.
            text += std::strlen(text);
            return;
        }
        if (end[0] == '&' && end[1] == '&') {
            mode = Conditional::And;
            text = end + 2;
        } else if (end[0] == '|' && end[1] == '|') {
            mode = Conditional::Or;
            text = end + 2;
        } else {
            text = end;
            return;
        }
    }
}

// The commands of one line, in turn. Returns when the line is finished; an unwinding
// passes through to the caller's recovery point.
void RunCommands(char* text, uint8_t echo, RedirSave& save, int& result) {
    for (;;) {
        if (Batch.abort != 0) {
            result = ResultBreak;
            return;
        }
        Shell.IgnoreBreak = 0;
        Config.SwitchChar = '/';
        if (result == StopLine || result == EndLoop) return;
        if (BatchRunning() && ExecHooks.batchFrameEnded()) return;

        while (*text != '\0' && CommandLeadingChars.find(*text) != std::string_view::npos) ++text;
        if (*text == '\0') return;
        if (std::strlen(text) > static_cast<size_t>(MaxLineLength)) {
            result = ReportError(ErrLineTooLong);
            return;
        }
        std::memmove(Shell.LineBuffer, text, std::strlen(text) + 1);
        char* cmd = Shell.LineBuffer;
        if (*cmd == '`') RemoveLeadingBackQuotes(cmd);

        if (int r = ExecHooks.expandAlias(cmd); r != 0) {
            result = r;
            return;
        }
        if (*cmd == '@') {
            cmd = SkipBlanks(cmd + 1);
            Exec.NoAtMark = false;
            echo &= 0x02; // only verbose mode echoes a command written with '@'
        } else {
            Exec.NoAtMark = true;
        }
        if (*cmd == ':') return;

        char* word = FirstWord(cmd);
        if (word == nullptr) return;
        bool skip = ExecHooks.iffFilter(word, cmd) != 0;
        if (!skip) {
            if (int r = ExecHooks.doFilter(word); r != 0) {
                result = r;
                skip = true;
            }
        }
        if (skip) {
            if (result == EndLoop) return;
            const char separator[2] = {Config.CommandSep, '\0'};
            char* next = ScanToDelimiter(cmd, separator, GroupQuotes);
            if (ScanFailed(next)) return;
            if (*next != '\0') ++next;
            text = next;
            continue;
        }

        if (*cmd == '?' && StandardInputIsConsole() && !SingleStepPrompt(cmd)) return;

        word = FirstWord(cmd);
        if (word == nullptr) return;
        if (IsLineEndingRem(word)) {
            if (echo && *cmd != '\0') PrintFormatted("%s\n", cmd);
            return;
        }

        const int index = FindCommand(cmd, false);
        const uint32_t flags = index >= 0 ? CommandTable()[index].flags : 0;
        if (index < 0 || (flags & FlagX)) {
            if (int r = ExecHooks.expandVariables(cmd, 0); r != 0) {
                result = r;
                return;
            }
            cmd = SkipBlanks(cmd);
            if (*cmd == '\0') return;
        }

        if (int r = ContinueEscapedLine(cmd); r != 0) {
            result = r;
            return;
        }

        const char* quotes = *SkipBlanks(cmd) == '(' ? GroupQuotes : PlainQuotes;
        if (flags & FlagG) {
            const size_t n = std::strlen(cmd);
            if (n >= 2 && cmd[n - 1] == '(' && IsDelimiter(cmd[n - 2])) {
                if (int r = CollectGroup(cmd + n - 1, false); r != 0) {
                    result = r;
                    return;
                }
            }
            quotes = GroupQuotes;
        }

        if (BatchRunning() && Config.SingleStep && StandardInputIsConsole()) {
            const int answer = AskYesNo(cmd, true);
            if (answer == 'N') return;
            if (answer == 'R' || answer == AnswerEsc) Config.SingleStep = 0;
        }

        char* p = (flags & FlagW) ? cmd + std::strlen(cmd) : ScanToDelimiter(cmd, nullptr, quotes);
        if (ScanFailed(p)) {
            result = ResultError;
            return;
        }

        result = ResultOk;
        Conditional mode = Conditional::None;
        char separator = '\0';
        if (*p != '\0') {
            separator = *p;
            *p++ = '\0';
        }

        if (echo && *cmd != '\0') PrintFormatted("%s\n", cmd);
        if (Config.LogOn) ExecHooks.writeLog(cmd, false);

        if (separator == '|' && *p == '|') {
            mode = Conditional::Or;
            ++p;
        } else if (separator == '|') {
            if (int r = ExecHooks.startPipe(save, p); r != 0) {
                result = r;
                return;
            }
            p = p - 1; // the right side belongs to the pipe: nothing is left for this shell
        } else if (separator == '&' && *p == '&') {
            mode = Conditional::And;
            ++p;
        }

        if (!(Config.ExpansionFlags & 0x20) && (index < 0 || (flags & FlagR))) {
            if (ExecHooks.setupRedirection(cmd, save) != 0) {
                result = ResultError;
                return;
            }
        }

        cmd += std::strspn(cmd, ", \t\n\f\r");
        StripTrailing(cmd, RunTrailingChars);

        result = ExecuteCommand(cmd, p);

        if (Batch.abort != 0) {
            result = ResultBreak;
            return;
        }
        text = Shell.LineBuffer;
        WaitSeconds(0);
        if (result == IffDone) {
            result = ResultOk;
            continue;
        }
        SkipAlternatives(text, mode, result);
        ExecHooks.handBackRest(text);
        ExecHooks.restoreRedirection(save, &result);
    }
}

// Clears the pipe child's hand-over view while a group runs, so that its commands do not
// hand back the rest of the line; the view comes back even when a break unwinds.
struct HandoverViewSetAside {
    void* view = Shell.HandoverView;
    HandoverViewSetAside() { Shell.HandoverView = nullptr; }
    ~HandoverViewSetAside() { Shell.HandoverView = view; }
    HandoverViewSetAside(const HandoverViewSetAside&) = delete;
    HandoverViewSetAside& operator=(const HandoverViewSetAside&) = delete;
};

// A word ending in a backslash or slash names a directory to change to.
int ChangeToDirectory(char* cmd) {
    const int cdd = FindCommand("CDD", true);
    if (cdd >= 0) {
        char name[] = "cdd";
        return InvokeHandler(name, cmd, CommandTable()[cdd].handler, FlagQ);
    }
    return ExecHooks.changeDirectory(cmd);
}

} // namespace

int ExecuteLine(char* line, int interactive) {
    if (line == nullptr || *line == '\0' || *line == ':') return 0;
    RedirSave save{};
    const uint8_t echo = LineEchoState(line);
    if (Config.HistLogOn && interactive) ExecHooks.writeLog(line, true);

    int result = 0;
    if (!RecoveryPoint([&] { RunCommands(line, echo, save, result); })) result = ResultBreak;

    if (!RecoveryPoint([&] {
            ExecHooks.restoreRedirection(save, &result);
            if (interactive) PutNewline();
        })) {
        result = ResultBreak;
    }
    Shell.IgnoreBreak = 1;
    return result;
}

int ExecuteCommand(char* command, const char* rest) {
    // On the heap: groups nest one call deep per parenthesis.
    std::unique_ptr<char[]> keptBuffer(new char[LineBufferSize]);
    char* kept = keptBuffer.get();
    CopyLine(kept, rest != nullptr ? rest : "");
    int result = ResultOk;
    if (command != nullptr && *command != '\0') {
        if (*command == '(') {
            std::memmove(Shell.LineBuffer, command, std::strlen(command) + 1);
            result = CollectGroup(Shell.LineBuffer, true);
            if (result == ResultOk) {
                HandoverViewSetAside aside;
                result = ExecuteLine(Shell.LineBuffer, 0);
            }
        } else if (command[1] == ':' && IsDelimiter(command[2])) {
            result = ExecHooks.changeDrive(command);
        } else {
            result = RunInternal(command);
            if (result == -1) {
                char* word = FirstWord(command);
                const size_t n = word != nullptr ? std::strlen(word) : 0;
                if (n > 0 && (word[n - 1] == '\\' || word[n - 1] == '/')) {
                    result = ChangeToDirectory(command);
                } else {
                    result = ExecHooks.runExternal(command, word != nullptr ? word : command);
                }
            }
        }
    }
    std::memcpy(Shell.LineBuffer, kept, std::strlen(kept) + 1);
    return result;
}

int ExecuteIsolated(const char* countedText) {
    if (countedText == nullptr) return 0;
    const size_t length = strnlen(countedText + 1, static_cast<unsigned char>(countedText[0]));
    char text[256];
    std::memcpy(text, countedText + 1, length);
    text[length] = '\0';

    struct BatchStateSetAside {
        BatchState saved = Batch;
        ~BatchStateSetAside() { Batch = saved; }
    } aside;
    const int32_t current = Batch.current;
    Batch = BatchState{};
    Batch.current = current;
    Batch.callMode = 1;

    std::memcpy(Shell.LineBuffer, text, length + 1);
    return ExecuteLine(Shell.LineBuffer, 0);
}

int ContinueEscapedLine(char* cmd) {
    for (;;) {
        const size_t n = std::strlen(cmd);
        if (n == 0 || cmd[n - 1] != Config.EscapeChar) return 0;
        char* at = cmd + n - 1;
        *at = ' ';
        const int room = RoomAt(at);
        if (room <= 0) {
            ReportError(ErrLineTooLong);
            return EndLoop;
        }
        // Nothing more to read (end of input): the line ends where it is.
        if (ReadContinuation(at, std::min(room, MaxReadLine), false) <= 0) return 0;
    }
}

int CollectGroup(char* text, bool strip) {
    for (;;) {
        char* close = ScanToDelimiter(text, ")", GroupQuotes);
        if (ScanFailed(close)) return ResultError;
        if (*close == ')') {
            if (strip) {
                std::memmove(close, close + 1, std::strlen(close + 1) + 1);
                std::memmove(text, text + 1, std::strlen(text + 1) + 1);
            }
            return 0;
        }
        // The group is open: a blank, then the next line.
        char* blank = close;
        const int room = RoomAt(blank + 1);
        if (room <= 0) {
            ReportError(ErrLineTooLong);
            return EndLoop;
        }
        blank[0] = ' ';
        blank[1] = '\0';
        char* line = blank + 1;
        if (ReadContinuation(line, std::min(room, MaxReadLine), true) <= 0) {
            *blank = '\0';
            ReportError(ErrUnbalancedParens, text);
            return EndLoop;
        }
        char* first = SkipBlanks(line);
        if (*first == '\0' || FirstWordIsRem(first)) {
            *blank = '\0';
            continue;
        }
        std::memmove(line, first, std::strlen(first) + 1);
        if (!(blank > text && blank[-1] == '(') && *line != ')') {
            // Joined as a command of its own: separator and blank in front of it.
            const size_t length = std::strlen(line);
            if (RoomAt(line + 2 + length) < 0) {
                *blank = '\0';
                ReportError(ErrLineTooLong);
                return EndLoop;
            }
            std::memmove(line + 2, line, length + 1);
            line[0] = Config.CommandSep;
            line[1] = ' ';
        }
    }
}
