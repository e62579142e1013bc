// Runs kiv.exe (or another program of the build) as a child process and collects what it
// wrote and its exit code, for the end-to-end tests.
#pragma once
#include <string>

struct RunResult {
    std::string out;   // standard output
    std::string err;   // standard error, with Wine's own "wine: " lines dropped
    int exitCode = -1; // -1 when it had to be killed
    bool timedOut = false;
};

struct RunOptions {
    std::string input;          // written to standard input, then closed
    std::string cwd;            // working directory (default: a fresh scratch directory)
    std::string extraEnv;       // "NAME=value\n..." added to the environment
    int timeoutMs = 20000;
    unsigned long creationFlags = 0; // CreateProcess flags, e.g. DETACHED_PROCESS for no console
};

/// Options with only standard input set.
inline RunOptions WithInput(std::string input) {
    RunOptions o;
    o.input = std::move(input);
    return o;
}

/// Directory holding kiv.exe and the helper programs (ends with a backslash).
std::string BinDir();
/// A fresh empty directory for one test, under the Wine prefix's C: drive.
std::string ScratchDir();
/// Run `kiv.exe args`.
RunResult RunKiv(const std::string& args, const RunOptions& options = {});
/// Run any command line (the program path must be given).
RunResult RunProgram(const std::string& commandLine, const RunOptions& options = {});
/// Write a file (binary).
void WriteFileBytes(const std::string& path, const std::string& contents);
/// Read a whole file (binary); empty when missing.
std::string ReadFileBytes(const std::string& path);
bool PathExists(const std::string& path);
