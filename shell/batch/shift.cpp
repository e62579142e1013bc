/*
 * Moves the current frame's argument offset by a signed count, 1 when none is given, and keeps it
 * from 0 to the argument count.
 */
#include "shell/batch/shift.h"

#include "shell/batch/frames.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"

int CmdShift(int argc, char** argv) {
    BatchFrame* f = CurrentFrame();
    if (f == nullptr) return ReportError(ErrBatchOnly, "SHIFT");
    int32_t n = 1;
    if (argc > 1) ScanFormatted(argv[1], "%d", &n);
    const int32_t end = static_cast<int32_t>(f->args.size());
    if (n > 0) {
        // Never past the end of the argument list.
        if (f->shift < end) f->shift = (n >= end - f->shift) ? end : f->shift + n;
    } else if (n < 0) {
        // From 2, -5 gives 0 and -1 gives 1.
        f->shift = (n <= -f->shift) ? 0 : f->shift + n;
    }
    return 0;
}
