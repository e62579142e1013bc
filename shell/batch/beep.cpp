/*
 * Plays the configured tone when no argument is given, otherwise one tone for each pair, polling
 * for a break after each tone so that a long list can be interrupted.
 */
#include "shell/batch/beep.h"

#include "shell/config/config.h"
#include "shell/console/sound.h"
#include "shell/core/breaks.h"
#include "shell/text/format.h"

int CmdBeep(int argc, char** argv) {
    uint32_t frequency = Config.BeepFreq;
    uint32_t ticks = Config.BeepLength;
    if (argc < 2) {
        Console::Sound(frequency, ticks);
        return 0;
    }
    // Pairs of frequency and length; an odd last frequency keeps the previous length.
    for (int i = 1; i < argc; i += 2) {
        // Cleared first, so the previous pair's frequency cannot carry over.
        frequency = 0;
        ScanFormatted(argv[i], "%u", &frequency);
        if (i + 1 < argc) {
            ticks = 0;
            ScanFormatted(argv[i + 1], "%u", &ticks);
        }
        Console::Sound(frequency, ticks);
        PollBreak();
    }
    return 0;
}
