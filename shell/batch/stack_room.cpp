#include "shell/batch/stack_room.h"

#include <windows.h>

#include <cstdint>

bool StackRoomLeft() {
    // The stack grows down from the top of one reservation; its base is the lowest address
    // it may ever reach.
    volatile char here = 0;
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(const_cast<char*>(&here), &info, sizeof info) == 0) return true;
    const auto base = reinterpret_cast<uintptr_t>(info.AllocationBase);
    const auto at = reinterpret_cast<uintptr_t>(&here);
    return at > base && at - base > StackReserve;
}
