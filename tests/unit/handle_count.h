// Counts the handles this process holds open by asking about every possible handle value
// (Wine answers GetProcessHandleCount with 0), for tests that check nothing leaks.
#pragma once
#include <windows.h>

inline unsigned OpenHandleCount() {
    unsigned count = 0;
    for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}
