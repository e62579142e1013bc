// Helpers for end-to-end tests that feed a shell a few lines and look for its answers.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_kiv.h"

/// Run a shell (by default with a private alias list) on `lines`, then "exit".
inline RunResult RunLines(const std::vector<std::string>& lines, const std::string& switches = "/LA") {
    std::string input;
    for (const std::string& l : lines) input += l + "\r\n";
    input += "exit\r\n";
    return RunKiv(switches, WithInput(input));
}

/// Each of `parts` occurs in `text`, in this order.
inline ::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t pos = 0;
    for (const std::string& p : parts) {
        size_t at = text.find(p, pos);
        if (at == std::string::npos) {
            return ::testing::AssertionFailure() << "missing \"" << p << "\" after offset " << pos << " in:\n" << text;
        }
        pos = at + p.size();
    }
    return ::testing::AssertionSuccess();
}
