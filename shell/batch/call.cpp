/*
 * Runs a line as a nested batch call, ends running batch files by marking their frames, and
 * switches the current file between disk and memory. The commands act through shared state:
 * Batch.callMode, Batch.current and the frame stack.
 */
#include "shell/batch/call.h"

#include "shell/batch/batch_state.h"
#include "shell/batch/echo.h"
#include "shell/batch/frames.h"
#include "shell/core/executor.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/input/linereader.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"

int CmdCall(int argc, char** argv) {
    if (argc < 2 || argv[1] == nullptr || *argv[1] == '\0') return ReportUsage("?");
    // The mode must be set before the line runs, and it goes back to 0 afterwards whatever the
    // result.
    Batch.callMode = 1;
    const int result = ExecuteLine(argv[1], 0);
    Batch.callMode = 0;
    return result;
}

int CmdCancel(int argc, char** argv) {
    const bool all = argv[0][0] == 'C' || argv[0][0] == 'c';
    if (BatchRunning()) {
        // With current at 2, CANCEL marks frames 0, 1 and 2, while QUIT marks only frame 2.
        const int first = all ? 0 : Batch.current;
        for (int i = first; i <= Batch.current; ++i) Frames.frames[static_cast<size_t>(i)].offset = -1;
    }
    if (argc > 1) {
        int32_t code = 0;
        ScanFormatted(argv[1], "%d", &code);
        Shell.LastExitCode = code;
        if (BatchFrame* f = CurrentFrame()) f->exitCode = code;
    }
    // Returned at the prompt too, where no frame was marked.
    return StopLine;
}

int CmdLoadbtm(int argc, char** argv) {
    BatchFrame* f = CurrentFrame();
    if (f == nullptr) return ReportError(ErrBatchOnly, "LOADBTM");
    if (argc < 2) {
        PrintFormatted("LOADBTM is %s\n", f->handle == InMemoryHandle ? "ON" : "OFF");
        return 0;
    }
    switch (OnOff(argv[1])) {
    case 1:
        // A file already in memory is not loaded again.
        return f->handle == InMemoryHandle ? 0 : LoadBatchImage();
    case 0:
        // A compressed file can only be read from memory.
        if (f->handle == InMemoryHandle && !(f->flags & FrameCompressed)) {
            f->handle = -1;
            f->image.Release();
        }
        return 0;
    default:
        return ReportUsage("[ON | OFF]");
    }
}
