/*
 * Loads the optional REXX library at run time, binds its entry points by name into Rexx and lets
 * RexxInitHook finish the set-up. If any of these steps fails, the library is freed and `.rex` is
 * withdrawn.
 */
#include "shell/core/rexx.h"

#include <windows.h>

#include "shell/core/extensions.h"

RexxLibrary Rexx;
bool (*RexxInitHook)() = nullptr;

namespace {

void* Entry(HMODULE m, const char* name) { return reinterpret_cast<void*>(GetProcAddress(m, name)); }

// RexxStart and RexxSetHalt are required; the registration entries are optional.
bool BindRexx() {
    HMODULE m = static_cast<HMODULE>(Rexx.module);
    Rexx.start = Entry(m, "RexxStart");
    Rexx.setHalt = Entry(m, "RexxSetHalt");
    Rexx.registerSubcom = Entry(m, "RexxRegisterSubcomExe");
    Rexx.registerExit = Entry(m, "RexxRegisterExitExe");
    if (Rexx.start == nullptr || Rexx.setHalt == nullptr) return false;
    return RexxInitHook == nullptr || RexxInitHook();
}

} // namespace

bool LoadRexx() {
    UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    Rexx.module = LoadLibraryA("WREXX32.DLL");
    bool usable = Rexx.module != nullptr && BindRexx();
    SetErrorMode(previous);
    if (!usable) {
        // Also clears the pointers already bound, so a null test on Rexx.start or Rexx.setHalt
        // stays reliable after a failed load.
        UnloadRexx();
        DropRexxExtension();
    }
    return usable;
}

void UnloadRexx() {
    if (Rexx.module != nullptr) FreeLibrary(static_cast<HMODULE>(Rexx.module));
    Rexx = RexxLibrary{};
}
