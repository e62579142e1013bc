#include "shell/batch/if.h"

#include <cstddef>
#include <cstring>
#include <span>

#include "shell/batch/block_state.h"
#include "shell/batch/copy_text.h"
#include "shell/batch/conditions.h"
#include "shell/config/config.h"
#include "shell/core/exec_hooks.h"
#include "shell/core/executor.h"
#include "shell/core/parser.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/text/messages.h"

namespace {

constexpr const char* IfUsage = "[NOT] condition ...";
constexpr const char* IffUsage = "[NOT] condition THEN & ... [ELSE[IFF] & ...] ENDIFF";

// The executor asks this module about every command from the start of the program.
[[maybe_unused]] const bool IffFilterInstalled = (ExecHooks.iffFilter = IffFilter, true);

// An ELSE group left open at the end of the line ("(group) ELSE (" with its lines still to
// come) is completed here, in the line buffer as the executor completes groups, whichever
// branch runs: otherwise a true condition would leave its lines to run on their own.
// `group` lies in `buffer`. Returns 0 or the result of CollectGroup.
int CompleteElseGroup(char* group, std::span<char> buffer) {
    char* close = ScanToDelimiter(group, ")", "`\"(");
    if (ScanFailed(close)) return ResultError;
    if (*close == ')') return 0;
    CopyText(std::span<char>(Shell.LineBuffer, LineBufferSize), group);
    if (int r = CollectGroup(Shell.LineBuffer, false); r != 0) return r;
    CopyText(buffer.subspan(static_cast<size_t>(group - buffer.data())), Shell.LineBuffer);
    return 0;
}

// After "(group) ELSE command": with a true condition only the group runs, with a false
// one only the command after ELSE. `text` lies in `buffer`. Sets `run` to the text to run
// (inside the buffer) or nullptr for nothing, and `r` to true when the ELSE part is chosen.
// Returns 0 or the result of completing an open ELSE group.
int ApplyGroupElse(char* text, std::span<char> buffer, int& r, char*& run) {
    run = r ? text : nullptr;
    char* close = ScanToDelimiter(text, ")", "`\"(");
    if (ScanFailed(close) || *close != ')') return 0;
    char* word = FirstWord(close + 1);
    if (word == nullptr || !EqualsNoCase(word, "else")) return 0;
    char* elseWord = Parser.wordStart;
    char* after = elseWord + 4;
    if (*after != '\0') ++after; // one separator after ELSE
    if (char* group = SkipBlanks(after); *group == '(') {
        if (int c = CompleteElseGroup(group, buffer); c != 0) return c;
    }
    if (r) {
        *elseWord = '\0';
        return 0;
    }
    r = 1;
    run = after;
    return 0;
}

} // namespace

int CmdIf(int argc, char** argv) {
    const bool iff = argv[0][2] == 'F' || argv[0][2] == 'f';
    const char* usage = iff ? IffUsage : IfUsage;
    if (argc < 3 || argv[1] == nullptr) return ReportUsage(usage);

    // The condition is read from a copy: expanding its words may run commands that reuse
    // the line buffer the arguments point into.
    char text[LineBufferSize];
    CopyText(text, argv[1]);
    int r = EvalCondition(text, ConditionThenCommand);
    if (r < 0 || *SkipBlanks(text) == '\0') return ReportUsage(usage);

    char* rest = text;
    if (iff) {
        const char* word = FirstWord(rest);
        if (word != nullptr && EqualsNoCase(word, "then")) {
            // Four bits count the open blocks: a sixteenth would lose them all.
            if (Counter(IffDepth) == NestingCounterMax) return ReportError(ErrStackOverflow);
            RaiseCounter(IffDepth);
            if (!r) Batch.iffSkip = static_cast<uint8_t>(Batch.iffSkip + 1);
            RestFromWord(rest, 1);
            if (*SkipBlanks(rest) == '\0') return IffDone;
        }
    }

    rest = SkipBlanks(rest);
    if (*rest == '(') {
        if (int c = ApplyGroupElse(rest, text, r, rest); c != 0) return c;
    }
    if (r && rest != nullptr) return ExecuteLine(rest, 0);
    return iff ? IffDone : ResultOk;
}

int IffFilter(const char* word, char* line) {
    char name[10];
    BlockFilterWord(word, name);
    if (Counter(IffDepth) == 0 || DoBodySkipped()) return 0;

    if (EqualsNoCase(name, "endiff")) {
        if (Counter(SkippedIffDepth) != 0) {
            LowerCounter(SkippedIffDepth);
        } else {
            LowerCounter(IffDepth);
            Batch.iffSkip = IffRunning;
        }
        return 1; // ENDIFF itself is no command
    }

    const bool isElse = EqualsNoCase(name, "else");
    const bool isElseIff = EqualsNoCase(name, "elseiff");
    if (EqualsNoCase(name, "iff")) {
        // A block opened inside a skipped branch: counted so that its ENDIFF pairs up. At
        // the counter's limit the count stays, and its ENDIFF lines end the skip early.
        if (Batch.iffSkip != IffRunning && Counter(SkippedIffDepth) < NestingCounterMax) RaiseCounter(SkippedIffDepth);
    } else if (Counter(SkippedIffDepth) == 0 && (isElse || isElseIff)) {
        if (Batch.iffSkip >= 1 && Batch.iffSkip <= 127) {
            // The false branch ends here: drop "else", leaving "iff ..." for ELSEIFF (which
            // opens the same block again) or the command written after ELSE.
            Batch.iffSkip = IffRunning;
            char* start = SkipBlanks(line);
            std::memmove(start, start + 4, std::strlen(start + 4) + 1);
            if (isElseIff) {
                LowerCounter(IffDepth);
            } else {
                // A separator in front of the command after ELSE makes it a command of its
                // own, prepared (aliases, '@') like any other. Without room it runs as it is.
                const char* next = SkipBlanks(start);
                const size_t length = std::strlen(start);
                const ptrdiff_t at = start - Shell.LineBuffer;
                const bool room = at >= 0 && static_cast<size_t>(at) + length + 1 <= MaxLineLength;
                if (*next != '\0' && *next != Config.CommandSep && room) {
                    std::memmove(start + 1, start, length + 1);
                    start[0] = Config.CommandSep;
                }
            }
        } else {
            Batch.iffSkip = IffBranchDone;
        }
    }
    return static_cast<int>(Counter(SkippedIffDepth)) | Batch.iffSkip;
}
