// External programs: the program type read from a file's headers, LaunchProgram (start a
// .com or .exe file as a child process, wait for it, take over its exit code, repair the
// console) and RunScript, which decides how a .cmd or .rex file runs (REXX, an EXTPROC
// processor, or a batch file).
#pragma once
#include <cstdint>
#include <span>

/// What GetExecutableType finds.
enum ExecutableType : int {
    ExeUnknown = 0, // not recognised
    ExeDos = 1,     // a DOS program (also every .com file)
    ExePif = 2,     // a PIF file
    ExeNe = 3,      // a 16-bit Windows program
    ExeLe = 4,      // an LE or W3 executable
    ExeLx = 5,      // an LX executable
    ExeGui = 6,     // a Win32 GUI program
    ExeConsole = 7, // a Win32 console program
};

/// Bytes GetExecutableType reads at the start of a file and at its new header.
constexpr uint32_t DosHeaderSize = 64;
constexpr uint32_t NewHeaderReadSize = 248;

/// First look at a file's first bytes: a program type, or -1 when the new header at
/// `*newHeaderOffset` decides (an MZ header whose relocation offset is 0x40).
int ClassifyDosHeader(std::span<const uint8_t> head, uint32_t* newHeaderOffset);
/// The program type from the bytes read at the new header offset (up to 248 of them).
int ClassifyNewHeader(std::span<const uint8_t> bytes);
/// Both steps over a whole file image held in memory.
int ExecutableTypeOfImage(std::span<const uint8_t> image);

/// The program type of the file at `path` (.COM and .PIF by their extension, others by
/// their headers). The file is open only while it is read; a break closes it.
int GetExecutableType(const char* path);

/// Command handler that runs a program: argv[0] is its full path (upper case), argv[1] the
/// argument text. The process's command line is the external command text kept by
/// command resolution. Returns the exit code, which is also LastExitCode.
int LaunchProgram(int argc, char** argv);

/// Run a .rex (`rexxMode` 1) or .cmd (`rexxMode` 0) file with the argument text.
int RunScript(char* path, char* arguments, int rexxMode);
