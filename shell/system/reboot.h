// REBOOT: log off, restart or shut down the machine, after KIVEXIT has run. /V asks first.
#pragma once
#include <cstdint>

/// REBOOT's switches.
enum RebootBits : uint32_t {
    RebootLogoff = 0x1,   // /L: log off instead
    RebootShutdown = 0x2, // /S: shut down instead of restarting
    RebootVerify = 0x4,   // /V: ask for confirmation first
};

/// Read REBOOT's argument text: only switch words made of the letters L, S and V.
/// Returns false when anything else is there (the usage line is due).
bool ParseRebootSwitches(char* text, uint32_t& bits);

/// REBOOT [/L] [/S] [/V]
int CmdReboot(int argc, char** argv);
