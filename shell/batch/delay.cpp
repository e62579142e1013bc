#include "shell/batch/delay.h"

#include "shell/core/breaks.h"
#include "shell/core/parser.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"

namespace {
constexpr const char* DelayUsage = "[seconds]";
}

int CmdDelay(int argc, char** argv) {
    uint32_t seconds = 1;
    if (argc > 1) {
        // A minus sign would scan as a count of many years.
        if (*SkipBlanks(argv[1]) == '-') return ReportUsage(DelayUsage);
        ScanFormatted(argv[1], "%lu", &seconds);
    }
    // Large counts are fine: each 250 ms step polls for a break.
    if (seconds > 0x7FFFFFFFu / 4) seconds = 0x7FFFFFFFu / 4;
    WaitSeconds(static_cast<int>(seconds));
    return 0;
}
