// BatchState: the per-shell execution-state record, copied byte for byte into a pipe
// child's hand-over block, so its layout is fixed (82 bytes, packed).
#pragma once
#include <cstdint>

// Bits of BatchState::abort.
enum AbortBits : uint32_t {
    AbortCancel = 0x03,        // low byte 3: the running command or batch file is being cancelled
    AbortBreakPending = 0x200, // a Ctrl+C / Ctrl+Break waits to be serviced
    AbortErrorHandler = 0x800, // an ON ERROR / ON ERRORMSG handler is to run
};

#pragma pack(push, 1)
struct BatchState {
    int32_t current;         // index of the running BatchFrame, -1 when no batch file runs
    int32_t callMode;        // 0 chain, 1 nested (CALL), 0x200 run through REXX
    uint32_t abort;          // AbortBits
    uint8_t unwind[64];      // landing point bookkeeping: [0..3] armed depth (process-local)
    uint8_t echo;            // ECHO state at the prompt (1 = on)
    uint8_t iffSkip;         // IFF skip state
    uint32_t nesting;        // packed 4-bit counters: IFF, skipped IFF, DO, skipped DO, DO leave
};
#pragma pack(pop)
static_assert(sizeof(BatchState) == 82, "BatchState is copied into the hand-over block");

extern BatchState Batch;

/// True when a batch file is running.
inline bool BatchRunning() { return Batch.current >= 0; }

/// The echo field of the running batch frame, or nullptr at the prompt (the frame stack
/// installs this when batch files run).
extern uint8_t* (*CurrentFrameEcho)();
