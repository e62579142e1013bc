// The optional REXX interpreter library "WREXX32.DLL": loading at start-up, binding of its
// entry points, unloading at exit.
#pragma once

struct RexxLibrary {
    void* module = nullptr;          // HMODULE while loaded
    void* start = nullptr;           // RexxStart
    void* setHalt = nullptr;         // RexxSetHalt
    void* registerSubcom = nullptr;  // RexxRegisterSubcomExe (optional)
    void* registerExit = nullptr;    // RexxRegisterExitExe (optional)
};
extern RexxLibrary Rexx;

/// Load the library under SEM_NOOPENFILEERRORBOX and bind it; without it (or without a
/// required entry) ".rex" leaves the executable extensions. Returns true when REXX is usable.
bool LoadRexx();
/// Free the library (EXIT, close, logoff, shutdown).
void UnloadRexx();
/// Hook: the REXX interface initialisation (subcommand handler and I/O exit registration),
/// filled in by the external-program module; true when it succeeded.
extern bool (*RexxInitHook)();
