// The block counters of IFF and DO, packed four bits each into Batch.nesting, and the
// IFF skip state Batch.iffSkip: what the block filters of the executor read and what IFF,
// ENDIFF, DO, LEAVE and ENDDO change.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "shell/batch/batch_state.h"
#include "shell/config/config.h"

/// Where each 4-bit counter of Batch.nesting starts.
enum NestingCounter : uint32_t {
    IffDepth = 0,        // open IFF blocks
    SkippedIffDepth = 4, // IFF blocks opened inside a skipped branch (their ENDIFF pairs up)
    DoDepth = 8,         // active DO loops
    SkippedDoDepth = 12, // DO lines met while a DO body is being skipped
    DoLeaveCount = 16,   // non-zero while the rest of a DO pass is skipped up to its ENDDO
};

/// The largest value a counter holds.
constexpr uint32_t NestingCounterMax = 15;
/// The IFF counters of Batch.nesting (IFF depth and skipped-IFF depth).
constexpr uint32_t IffNestingBits = 0xFF;

// Values of Batch.iffSkip.
constexpr uint8_t IffRunning = 0;      // the lines of the block run
constexpr uint8_t IffBranchDone = 0x80; // a branch has run: skip up to the ENDIFF

inline uint32_t Counter(NestingCounter c) { return (Batch.nesting >> c) & 0xF; }

inline void SetCounter(NestingCounter c, uint32_t value) {
    Batch.nesting = (Batch.nesting & ~(0xFu << c)) | ((value & 0xF) << c);
}

inline void RaiseCounter(NestingCounter c) { SetCounter(c, Counter(c) + 1); }

/// Lowers a counter, never below 0.
inline void LowerCounter(NestingCounter c) {
    if (Counter(c) > 0) SetCounter(c, Counter(c) - 1);
}

/// True while a DO body is being skipped (a nested DO inside it, or the rest of a pass).
inline bool DoBodySkipped() { return Counter(SkippedDoDepth) != 0 || Counter(DoLeaveCount) != 0; }

/// The block filters' view of a command word: cut at the first character that cannot
/// belong to a command name (the command separator and switch character as set now), at
/// most 9 characters.
inline void BlockFilterWord(const char* word, char (&name)[10]) {
    size_t n = 0;
    for (; word != nullptr && word[n] != '\0' && n < 9; ++n) {
        const char c = word[n];
        if (c == Config.CommandSep || c == Config.SwitchChar || std::strchr(".\"`\\+=:<>|%", c) != nullptr) break;
        name[n] = c;
    }
    name[n] = '\0';
}
