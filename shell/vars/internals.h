// Internal variables: the read-only values %_cwd, %_date, %? and the rest, each computed by
// its own routine at the moment a % form names it (variable expansion looks in the
// environment first, so an environment variable of the same name hides one of these). Also
// the processor identification behind _cpu and _ndp, and the small calculations of the
// table (day of the year, last drive, colour names) as plain functions.
#pragma once
#include <cstddef>
#include <cstdint>

/// A computed value takes at most this many bytes, the NUL included.
constexpr size_t InternalValueSize = 261;

/// Values the batch interpreter supplies; without it no batch file has a line or a name.
struct InternalVariableHooks {
    /// The running batch frame's line counter.
    int32_t (*batchLine)() = nullptr;
    /// The running batch file's full name, copied into `out` (`capacity` bytes).
    void (*batchName)(char* out, size_t capacity) = nullptr;
};
extern InternalVariableHooks InternalHooks;

/// The value of the internal variable whose name (such as "_cwd" or "?") `buffer` holds.
/// A computed value is written over `buffer`, which must hold InternalValueSize bytes; a
/// fixed value is returned as a constant text. nullptr when the name has no value.
const char* InternalVariable(char* buffer);

/// True when `name` (without its "_") is in the table, with or without a value.
bool IsInternalVariableName(const char* name);
/// The n-th name of the table (from 0, without its "_"), or nullptr past its end;
/// `hasValue` (when given) tells whether the name yields a value.
const char* InternalVariableTableName(size_t n, bool* hasValue = nullptr);

/// The day of the year, 1 for 1 January; February has 29 days in every year divisible by 4.
unsigned DayOfYear(unsigned year, unsigned month, unsigned day);

/// The highest valid drive letter: from Z down to C the first drive whose type (from
/// `driveType`, given the root "X:\") is above 1; B when none is.
char LastDriveLetter(unsigned (*driveType)(const char* root));

/// The name of the foreground (bits 0-3) or background (bits 4-7) colour of `attribute`.
const char* AttributeColourName(int attribute, bool background);

/// The processor type: 386, 486 or 586.
int CpuType();
/// 387 when a numeric coprocessor answers, else 0.
int FpuType();
/// The processor type from its identification: whether the alignment-check and the
/// identification flags can be toggled, and the family CPUID reports.
int CpuTypeFrom(bool alignmentFlagToggles, bool identificationFlagToggles, unsigned family);
