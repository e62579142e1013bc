// Test helper: prints the number of handles its parent process holds open (the shell that
// started it), so a test can compare the count before and after a run of commands.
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
    HANDLE process = parent != 0 ? OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, parent) : nullptr;
    DWORD count = 0;
    if (process == nullptr || !GetProcessHandleCount(process, &count)) {
        std::printf("handles unknown\n");
        return 1;
    }
    CloseHandle(process);
    std::printf("handles %lu\n", count);
    return 0;
}
