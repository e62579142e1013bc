/*
 * Prints the lines of the running batch file from the current position up to ENDTEXT. Reading uses
 * the frame's own handle and advances its line count, the ENDTEXT line included.
 */
#include "shell/batch/text.h"

#include "shell/batch/frames.h"
#include "shell/core/parser.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/input/linereader.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"

namespace {

// The first word of `line` is ENDTEXT (any case), up to a blank, tab or comma.
bool IsEndText(const char* line) {
    const char* p = SkipBlanks(line);
    constexpr char Word[] = "ENDTEXT";
    for (size_t i = 0; i < sizeof Word - 1; ++i) {
        char c = p[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        // A shorter line stops here at its NUL, so nothing behind it is read.
        if (c != Word[i]) return false;
    }
    return IsDelimiter(p[sizeof Word - 1]);
}

} // namespace

int CmdText(int, char**) {
    BatchFrame* f = CurrentFrame();
    if (f == nullptr) return ReportError(ErrBatchOnly, "TEXT");
    if (!OpenBatchFile()) return EndLoop;
    char line[MaxReadLine + 1];
    while (ReadBatchLine(f->handle, line, MaxReadLine, 1) > 0) {
        ++f->line;
        if (IsEndText(line)) return 0;
        PrintFormatted("%s\n", line);
    }
    // Reading ended before ENDTEXT; the lines so far are already shown.
    return ReportError(ErrMissingEndtext);
}
