// Test helper: prints the number of handles its parent process (the shell that started it)
// holds open, so a test can compare the count before and after a run of commands. The
// handles are counted by trying to duplicate every possible handle value of the parent:
// Wine answers GetProcessHandleCount with 0 for every process.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>

namespace {

DWORD ParentProcessId() {
    const DWORD self = GetCurrentProcessId();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == self) {
            parent = entry.th32ParentProcessID;
            break;
        }
    }
    CloseHandle(snapshot);
    return parent;
}

} // namespace

int main() {
    const DWORD parent = ParentProcessId();
    HANDLE process = parent != 0 ? OpenProcess(PROCESS_DUP_HANDLE, FALSE, parent) : nullptr;
    if (process == nullptr) {
        std::printf("handles unknown\n");
        return 1;
    }
    unsigned count = 0;
    for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
        HANDLE copy = nullptr;
        if (DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0, FALSE,
                            DUPLICATE_SAME_ACCESS)) {
            ++count;
            CloseHandle(copy);
        }
    }
    CloseHandle(process);
    std::printf("handles %u\n", count);
    return 0;
}
