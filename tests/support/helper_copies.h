// Copies of the test helper programs (tests/helpers) in a test's own directory, under the
// names a test needs, and small text helpers for comparing paths.
#pragma once
#include <windows.h>

#include <cctype>
#include <string>

#include "support/run_kiv.h"

/// Copy helper program `helper` (without ".exe") into `dir` as `as`; returns the new path.
inline std::string CopyHelper(const std::string& dir, const std::string& helper, const std::string& as) {
    const std::string to = dir + "\\" + as;
    CopyFileA((BinDir() + helper + ".exe").c_str(), to.c_str(), FALSE);
    return to;
}

/// Options that run in `dir` with `input` on standard input.
inline RunOptions InDir(const std::string& dir, std::string input = "") {
    RunOptions o;
    o.cwd = dir;
    o.input = std::move(input);
    return o;
}

inline std::string UpperText(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

/// True when `text` ends with `tail`, compared without regard to case.
inline bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && UpperText(text.substr(text.size() - tail.size())) == UpperText(tail);
}
