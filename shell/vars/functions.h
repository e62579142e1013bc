// Variable functions: %@name[arguments]. CallFunction looks the name up in the one table of
// names with routines and runs the routine on the (already expanded) argument text, which it
// replaces with the result. The families live in their own files: strings
// (functions_string.cpp), numbers (functions_numeric.cpp), files and searches
// (functions_file.cpp), numbered file handles (functions_handles.cpp), drives and memory
// (functions_disk.cpp), dates and times (functions_date.cpp), and the ones that run the
// shell itself, the REXX interpreter or read the screen (functions_system.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/core/shell_state.h"
#include "shell/files/find.h"

/// The argument text arrives in, and the result leaves in, a buffer of this size.
constexpr size_t FunctionBufferSize = 1024;
/// A result holds at most this many characters.
constexpr size_t FunctionResultLimit = FunctionBufferSize - 1;
/// Function names have at most this many characters.
constexpr size_t FunctionNameLimit = 10;

/// Codes a function returns for its own failures (positive: not yet reported).
enum FunctionErrorCodes : int {
    FnNoSuchFunction = 1,     // a name without a function
    FnInvalidHandle = 6,      // @FILECLOSE of 0, 1 or 2
    FnNotEnoughMemory = 8,
    FnInvalidParameter = 87,  // a wrong or missing argument, a value out of range
};

/// The process-wide state of the variable functions.
struct FunctionState {
    char findPattern[MaxPath] = {}; // @FINDFIRST's pattern, at most 259 characters
    FileEntry find;                 // its own directory search, kept between calls
    bool findActive = false;        // a @FINDFIRST has been made
    uint32_t randomState = 1;       // @RANDOM's generator; 1 until its first call
    int execDepth = 0;              // @EXEC calls in progress (each runs a whole command line)
};
extern FunctionState Functions;

/// Run variable function `name` (compared without regard to case) on the argument text in
/// `buffer` (FunctionBufferSize bytes, NUL-terminated), leaving its result there. Returns
/// 0; a positive ErrorCode that has not been reported (1 for a name without a function);
/// or the negated result of an error that has been reported already.
int CallFunction(const char* name, char* buffer);

/// True when `name` is in the function table (with or without a routine).
bool IsFunctionName(const char* name);
/// The n-th name of the function table (from 0, upper case), or nullptr past its end;
/// `callable` (when given) tells whether the name has a function.
const char* FunctionTableName(size_t n, bool* callable = nullptr);

/// Point variable expansion at the internal variables and the variable functions.
void InstallVariableFunctions();
