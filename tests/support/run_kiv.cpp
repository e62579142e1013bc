/*
 * Starts a child process with its standard streams on pipes, feeds its input and drains both
 * outputs on separate threads, and returns the collected text with the exit code. RunKiv puts the
 * quoted path of kiv.exe before the arguments and goes through RunProgram, which takes a new
 * scratch directory when the options name none. A process-wide lock covers the work from pipe
 * creation to the closing of the child's ends, not the wait, so runs from several threads can
 * overlap.
 */
#include "support/run_kiv.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Closes its handle when it goes out of scope, which covers the early return in RunProgram;
// copying is barred because two owners would close one handle twice.
struct Handle {
    HANDLE h = nullptr;
    Handle() = default;
    explicit Handle(HANDLE v) : h(v) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    void reset(HANDLE v = nullptr) {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
        h = v;
    }
};

// Reads until ReadFile fails, which on a pipe happens once the last write end is closed, so the
// caller must let go of its own write end first.
void ReadAll(HANDLE h, std::string* out) {
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out->append(buf, n);
}

// A line is kept or dropped together with its line end: "a\nwine: x\nb" gives "a\nb".
std::string DropWineLines(const std::string& s) {
    std::string out;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = s.find('\n', pos);
        size_t next = end == std::string::npos ? s.size() : end + 1;
        if (s.compare(pos, 6, "wine: ") != 0) out.append(s, pos, next - pos);
        pos = next;
    }
    return out;
}

// The block is a run of zero-terminated NAME=value strings closed by one more zero. An empty line
// in `extra` would close it early.
std::string BuildEnvironment(const std::string& extra) {
    std::string block;
    char* env = GetEnvironmentStringsA();
    for (char* p = env; *p; p += strlen(p) + 1) {
        block.append(p);
        block.push_back('\0');
    }
    FreeEnvironmentStringsA(env);
    size_t pos = 0;
    while (pos < extra.size()) {
        size_t end = extra.find('\n', pos);
        if (end == std::string::npos) end = extra.size();
        block.append(extra, pos, end - pos);
        block.push_back('\0');
        pos = end + 1;
    }
    block.push_back('\0');
    return block;
}

std::vector<std::string>& ScratchDirs() {
    static std::vector<std::string> dirs;
    return dirs;
}

} // namespace

std::string BinDir() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of("\\/") + 1);
}

std::string ScratchDir() {
    // Under the prefix's C: drive: Wine complains about volume queries on Z:.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    static std::atomic<int> counter{0};
    char name[MAX_PATH];
    // Process ids come round again: a directory left by an earlier run is not reused.
    do {
        // The counter moves on with each attempt, so a taken name leads to the next number; `temp`
        // already ends in a backslash.
        snprintf(name, sizeof name, "%skivtest-%lu-%d", temp, GetCurrentProcessId(), counter++);
    } while (!CreateDirectoryA(name, nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
    ScratchDirs().push_back(name);
    return name;
}

RunResult RunProgram(const std::string& commandLine, const RunOptions& options) {
    RunResult result;
    // Runs started from several threads at once: a child must not inherit the pipe ends
    // made for another child, or that one's output never ends while this one lives.
    static std::mutex starting;
    std::unique_lock<std::mutex> startLock(starting);
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE inR, inW, outR, outW, errR, errW;
    CreatePipe(&inR, &inW, &sa, 0);
    CreatePipe(&outR, &outW, &sa, 0);
    CreatePipe(&errR, &errW, &sa, 0);
    Handle inRead(inR), inWrite(inW), outRead(outR), outWrite(outW), errRead(errR), errWrite(errW);
    // The parent's ends must not be inherited: a child holding the write end of its own input
    // would never see that input end.
    SetHandleInformation(inW, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outR, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errR, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inR;
    si.hStdOutput = outW;
    si.hStdError = errW;
    PROCESS_INFORMATION pi{};
    std::string cmd = commandLine;
    std::string cwd = options.cwd.empty() ? ScratchDir() : options.cwd;
    std::string env = BuildEnvironment(options.extraEnv);
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, options.creationFlags, env.data(), cwd.c_str(), &si, &pi)) {
        result.err = "CreateProcess failed for " + commandLine;
        return result;
    }
    Handle process(pi.hProcess), thread(pi.hThread);
    inRead.reset();
    outWrite.reset();
    errWrite.reset();
    startLock.unlock();
    // Both outputs are drained while the child runs, as it would block on a full pipe if one were
    // read only after the other.
    std::thread outThread(ReadAll, outR, &result.out);
    std::thread errThread(ReadAll, errR, &result.err);
    std::thread inThread([&] {
        DWORD n = 0;
        if (!options.input.empty()) WriteFile(inW, options.input.data(), static_cast<DWORD>(options.input.size()), &n, nullptr);
        // Closing the write end, even when there was no input, gives the child its end of file.
        inWrite.reset();
    });
    if (WaitForSingleObject(pi.hProcess, options.timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 5000);
        result.timedOut = true;
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    inThread.join();
    outThread.join();
    errThread.join();
    // A killed run reports -1, not the 99 handed to TerminateProcess.
    result.exitCode = result.timedOut ? -1 : static_cast<int>(code);
    result.err = DropWineLines(result.err);
    return result;
}

RunResult RunKiv(const std::string& args, const RunOptions& options) {
    std::string cmd = "\"";
    cmd += BinDir();
    cmd += "kiv.exe\" ";
    cmd += args;
    return RunProgram(cmd, options);
}

void WriteFileBytes(const std::string& path, const std::string& contents) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fwrite(contents.data(), 1, contents.size(), f);
    fclose(f);
}

std::string ReadFileBytes(const std::string& path) {
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

bool PathExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
