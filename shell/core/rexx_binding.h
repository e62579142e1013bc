// The shell's side of the REXX interface: RexxInit registers the subcommand handler for the
// environment "CMD" (through which REXX programs run shell commands) and the I/O exit
// "RxSio" (through which their output and input use the shell's descriptors), and builds
// the exit list RexxStart is given. The library itself is loaded in rexx.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/core/shell_state.h"

/// A counted string as the REXX library passes it: the length, then the text.
struct RexxString {
    size_t length;
    char* text;
};

/// One entry of the exit list given to RexxStart; the list ends with a null name.
struct RexxExitEntry {
    const char* name;
    long code;
};

constexpr long RexxIoExitCode = 5; // the function code of the I/O exit in the exit list
constexpr long RexxSubroutineCall = 1; // RexxStart's call type for a program run as a subroutine
constexpr size_t RexxResultBufferSize = 256; // the result buffer a caller lends RexxStart

/// RexxStart(argument count, arguments, program name, in-memory program, environment name,
/// call type, exit list, return code, result string); nonzero means failure.
/// An in-memory program is two strings: the source, then an empty image. The caller lends
/// a result string with a buffer of its own; the library fills it when the result fits,
/// otherwise points it at text it allocated with GlobalAlloc (the caller frees that with
/// GlobalFree); a null text means the program gave no result.
using RexxStartFunction = long(__stdcall*)(long, RexxString*, const char*, RexxString*, const char*, long,
                                           RexxExitEntry*, short*, RexxString*);
/// RexxSetHalt(process id, thread id).
using RexxSetHaltFunction = unsigned long(__stdcall*)(long, long);
/// The handler and exit shapes the registration entries take.
using RexxHandlerFunction = unsigned long(__stdcall*)(RexxString*, unsigned short*, RexxString*);
using RexxExitFunction = long(__stdcall*)(long, long, RexxString*);
using RexxRegisterFunction = unsigned long(__stdcall*)(const char*, void*, void*);

struct RexxBinding {
    bool initialised = false;
    RexxExitEntry exits[2] = {};          // "RxSio" with code 5, then the end entry
    char argument[LineBufferSize] = {};   // the argument text of the REXX program being started
};
extern RexxBinding RexxIface;

/// 0 when the REXX interface is usable (RexxStart and RexxSetHalt bound, handler and exit
/// registered where the library offers it), 2 when it is not. Runs once.
int RexxInit();

/// The subcommand handler for "CMD": runs `command` through ExecuteLine; `flags` becomes 1
/// when the command reported an error; the return string receives the result in decimal.
unsigned long __stdcall RexxCommandHandler(RexxString* command, unsigned short* flags, RexxString* returnString);
/// The I/O exit: say and trace output to standard output, terminal and debug reads from
/// standard input. 0 when handled, 1 when the subfunction is not the shell's.
long __stdcall RexxIoExit(long exitNumber, long subfunction, RexxString* parameters);
