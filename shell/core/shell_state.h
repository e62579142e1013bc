// ShellState: the process-wide values of the running shell (its path and name, the command
// tail, the line buffer, the last results, version information, console handles).
#pragma once
#include <cstdint>

constexpr int LineBufferSize = 2048; // lines up to 2046 characters
constexpr int MaxLineLength = 2046;
constexpr int MaxReadLine = 1023;    // what the main loop and batch reading take at once
constexpr int MaxPath = 260;

struct ShellState {
    char ProgramPath[MaxPath];      // as GetModuleFileNameA reports it
    char ProgramName[MaxPath];      // file-name part of the shell's own program name
    char CommandTail[LineBufferSize];
    char LineBuffer[LineBufferSize];
    bool Transient;                 // /C: end after the initial command
    int32_t LastExitCode;
    int32_t LastResult;
    volatile long IgnoreBreak;      // read by the console control handler's thread
    bool Windows95;
    char OsVersionText[16];         // "%u%c%u", e.g. 3.51
    uint32_t OsVersionNumber;       // major * 100 + minor
    uint32_t OsBuildNumber;
    char BannerText[64];            // "Kivo for Windows NT 2.51B"
    char VersionText[8];            // "2.51" with the locale's decimal separator
    char HelpFilePath[MaxPath];
    uint32_t ProcessId;
    void* StdIn;                    // standard handles as found at start
    void* StdOut;
    void* StdErr;
    void* ConIn;                    // "CONIN$" / "CONOUT$" for direct console use
    void* ConOut;
    void* ConsoleWindow;
    char DecimalSeparator;
    char ThousandsSeparator;
    bool IniFileRead;               // LoadDefaultIni runs once
    bool ExitBatchDone;             // KIVEXIT runs once
    void* HandoverView;             // the pipe hand-over mapping, when this shell is a pipe child
    int32_t LowestFrame;            // lowest batch frame this shell may end (pipe child)
    char CurrentCommand[16];        // table name of the command being dispatched
};

extern ShellState Shell;
