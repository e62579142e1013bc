/*
 * Turns a frequency and a tick count into a blocking tone or an equally long pause; PlanSound
 * makes that decision without touching the device, and Sound carries it out.
 */
#include "shell/console/sound.h"

#include <windows.h>

#include "shell/config/config.h"
#include "shell/input/readkey.h"

namespace Console {

SoundPlan PlanSound(uint32_t frequency, uint32_t ticks) {
    // Huge durations are cut just short of INFINITE, which would never return.
    uint64_t ms = static_cast<uint64_t>(ticks) * TickMilliseconds;
    // The 64-bit product keeps large counts from wrapping: 79,536,431 ticks give 4,294,967,274 ms
    // uncut, and one tick more is capped.
    if (ms >= INFINITE) ms = INFINITE - 1;
    return {frequency > SilentFrequency, static_cast<uint32_t>(ms)};
}

void Sound(uint32_t frequency, uint32_t ticks) {
    SoundPlan plan = PlanSound(frequency, ticks);
    if (plan.tone) {
        Beep(frequency, plan.milliseconds);
    } else {
        Sleep(plan.milliseconds);
    }
}

void ErrorBeep() {
    DiscardWaitingKeys();
    Sound(Config.BeepFreq, Config.BeepLength);
}

} // namespace Console
