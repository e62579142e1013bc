// COPY and MOVE: the target-name rule, the one-file copier (binary and text modes,
// appending, devices and pipes, verification), and the per-source loops of both commands
// with their switches, prompts, totals and the descriptions that go along with each file.
#pragma once
#include <cstdint>
#include <span>

/// Mode bits of CopyOneFile.
enum CopyFlags : uint32_t {
    CopyAppend = 0x0001,       // later sources are added to the target
    CopySourceDevice = 0x0002, // the source is a character device
    CopySourcePipe = 0x0004,   // the source is a named pipe
    CopyTargetDevice = 0x0008, // the target is a character device
    CopyTargetPipe = 0x0010,   // the target is a named pipe
    CopySourceText = 0x0020,   // source in text mode: a Ctrl-Z ends it
    CopySourceBinary = 0x0040, // source in binary mode
    CopyTargetText = 0x0080,   // target in text mode: one Ctrl-Z ends it
    CopyTargetBinary = 0x0100, // target in binary mode
    CopyOverwrite = 0x0200,    // the target is created anew
    CopyKeepReadOnly = 0x0400, // the target keeps the source's read-only bit
    CopyVerify = 0x1000,       // read the written target back
};

/// Result of CopyOneFile after a full disk: the command stops with result 2.
constexpr int CopyDiskFull = 4;

/// Build the target name for `source` from `pattern`: the pattern's directory part, then
/// its name part walked together with the source's name ("*" takes source characters up
/// to the source's next dot when the pattern has one to follow, "?" takes one, "." steps
/// the source past its next dot, other characters replace one source character); a
/// trailing single dot is dropped. Never writes past `out` or 259 characters.
void BuildTargetName(std::span<char> out, const char* pattern, const char* source);

/// Copy `source` to `target` (full names or device names) with CopyFlags. `appendOffset`
/// is where the next appended data goes (0 before the first append; grows with each
/// block). Returns 0, 2 after a reported error, 3 to stop everything (a break), or
/// CopyDiskFull after "Insufficient disk space for" was reported.
int CopyOneFile(const char* target, const char* source, uint32_t flags, int64_t& appendOffset);

/// COPY [/A:...] [ranges] [/A|/B] source[+source...] [/A|/B] [target [/A|/B]]
/// [/CHMNPQRSTUVY]
int CmdCopy(int argc, char** argv);
/// MOVE [/A:...] [ranges] source... [target] [/CDFHMNPQRSTUV]
int CmdMove(int argc, char** argv);
