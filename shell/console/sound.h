// The sound primitive (a tone, or a silent pause of the same length for frequencies too low
// to sound) and the error beep that signals a refused key or a failed search.
#pragma once
#include <cstdint>

namespace Console {

/// One clock tick of the sound primitive, in milliseconds.
constexpr uint32_t TickMilliseconds = 54;
/// Frequencies up to this one give silence instead of a tone.
constexpr uint32_t SilentFrequency = 37;

/// What Sound does for a frequency and a duration in clock ticks.
struct SoundPlan {
    bool tone;             // Beep; otherwise Sleep
    uint32_t milliseconds; // never INFINITE
};
SoundPlan PlanSound(uint32_t frequency, uint32_t ticks);

/// Sound `frequency` Hz for `ticks` clock ticks, or pause as long when frequency <= 37.
void Sound(uint32_t frequency, uint32_t ticks);

/// Drop the keys waiting at the console, then sound BeepFreq for BeepLength ticks.
void ErrorBeep();

} // namespace Console
