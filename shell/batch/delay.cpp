#include "shell/batch/delay.h"

#include "shell/core/breaks.h"
#include "shell/text/format.h"

int CmdDelay(int argc, char** argv) {
    uint32_t seconds = 1;
    if (argc > 1) ScanFormatted(argv[1], "%lu", &seconds);
    // Large counts are fine: each 250 ms step polls for a break.
    if (seconds > 0x7FFFFFFFu / 4) seconds = 0x7FFFFFFFu / 4;
    WaitSeconds(static_cast<int>(seconds));
    return 0;
}
