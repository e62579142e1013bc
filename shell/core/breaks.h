// The break path and the one recovery point: the console control handler records a pending
// break; ServiceBreak writes "^C" and AbortCommand releases a command's transient resources
// and unwinds to the most recently armed level (a C++ exception caught by RecoveryPoint).
#pragma once
#include <cstdint>

/// Thrown by AbortCommand; caught only by the levels that arm the recovery point.
struct UnwindToRecovery {};

/// Runs `body` with the recovery point armed. Returns false when an unwind landed here.
template <class F>
bool RecoveryPoint(F&& body) {
    try {
        body();
        return true;
    } catch (const UnwindToRecovery&) {
        return false;
    }
}

/// True when a break is pending (bit 0x200 of abort).
bool BreakPending();
/// If a break is pending, service it (may unwind and not return).
void PollBreak();
/// Write "^C", mark the command cancelled and AbortCommand (does not return).
[[noreturn]] void ServiceBreak();
/// Release the command's transient resources and unwind (does not return).
[[noreturn]] void AbortCommand();
/// Wait n seconds in 250 ms steps, servicing breaks; WaitSeconds(0) only polls.
void WaitSeconds(int n);
/// Register the console control handler.
void InstallConsoleCtrlHandler();

/// A resource a command keeps open, closed by AbortCommand (one file, one search).
struct TransientResources {
    int openFile = -1;           // numbered handle of the one file a command keeps open
    void* openSearch = nullptr;  // an open FindFirstFile search handle
    void* pipeChild = nullptr;   // process handle of a running pipe child
    void (*resetCursor)() = nullptr;
    void (*restoreCommaDelimiter)() = nullptr;
};
extern TransientResources Transients;

/// A file opened for reading and registered as the command's one open file, so that a
/// break closes it; closed when the owner goes out of scope.
class RegisteredReadFile {
  public:
    explicit RegisteredReadFile(const char* path);
    ~RegisteredReadFile();
    RegisteredReadFile(const RegisteredReadFile&) = delete;
    RegisteredReadFile& operator=(const RegisteredReadFile&) = delete;
    /// The numbered handle, or -1 when the file could not be opened.
    int handle() const { return handle_; }

  private:
    int handle_;
};
