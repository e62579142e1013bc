// What the variable-function tests share: calling a function the way variable expansion
// does (a 1024-byte buffer in, the result in the same buffer), a fixed country setting and
// clock, and scratch directories for the file functions.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "shell/config/config.h"
#include "shell/system/datetime.h"
#include "shell/vars/functions.h"
#include "std_capture.h"

/// The outcome of one call: the return code, the buffer afterwards and what went to stderr.
struct FunctionOutcome {
    int code = 0;
    std::string result;
    std::string err;
};

inline FunctionOutcome CallFn(const char* name, const std::string& args) {
    FunctionOutcome o;
    char buffer[FunctionBufferSize] = {};
    std::memcpy(buffer, args.data(), args.size() < FunctionResultLimit ? args.size() : FunctionResultLimit);
    o.err = CaptureStd(STD_ERROR_HANDLE, [&] { o.code = CallFunction(name, buffer); });
    // Whatever happened, the buffer must still hold a terminated text.
    EXPECT_NE(std::memchr(buffer, '\0', sizeof buffer), nullptr) << name << "[" << args << "]";
    o.result = buffer;
    return o;
}

/// Equal without regard to ASCII letter case (paths as the system returns them).
inline bool EqualNoCaseString(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

/// One row of a function table: name, argument text, expected code and (for code 0) result.
struct FnCase {
    const char* name;
    const char* args;
    int code;
    const char* result;
};

inline void RunCases(const FnCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const FnCase& c = cases[i];
        const FunctionOutcome o = CallFn(c.name, c.args);
        EXPECT_EQ(o.code, c.code) << "@" << c.name << "[" << c.args << "]";
        if (c.code == 0 && c.result != nullptr) {
            EXPECT_EQ(o.result, c.result) << "@" << c.name << "[" << c.args << "]";
        }
    }
}

template <size_t N>
void RunCases(const FnCase (&cases)[N]) {
    RunCases(cases, N);
}

/// The fixed moment the date and time tests read from the clock: Tuesday 31 December
/// 1996, 09:05:03.40.
inline DateTime FixedNow() {
    DateTime d{};
    d.year = 1996;
    d.month = 12;
    d.day = 31;
    d.weekday = 2;
    d.hour = 9;
    d.minute = 5;
    d.second = 3;
    d.hundredths = 40;
    return d;
}

/// The settings every function test starts from: defaults, and the country settings of
/// the United States (month-day-year, "/", ":", "," and ".").
class FunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLocale_ = Clock.locale;
        savedRead_ = Clock.read;
        LoadDefaults(Config);
        LocaleSettings l;
        l.loaded = true;
        Clock.locale = l;
    }
    void TearDown() override {
        Clock.locale = savedLocale_;
        Clock.read = savedRead_;
    }

private:
    LocaleSettings savedLocale_;
    DateTime (*savedRead_)() = nullptr;
};

/// A fresh directory that is the current directory while the object lives.
class ScratchDirectory {
public:
    ScratchDirectory() {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        char name[MAX_PATH];
        GetTempFileNameA(temp, "kfn", 0, name);
        DeleteFileA(name);
        CreateDirectoryA(name, nullptr);
        path_ = name;
        GetCurrentDirectoryA(MAX_PATH, saved_);
        SetCurrentDirectoryA(path_.c_str());
    }
    ~ScratchDirectory() {
        SetCurrentDirectoryA(saved_);
        RemoveTree(path_);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

    void Write(const std::string& name, const std::string& data) const {
        HANDLE h = CreateFileA((*this / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &done, nullptr);
        CloseHandle(h);
    }
    std::string Read(const std::string& name) const {
        std::string data;
        HANDLE h = CreateFileA((*this / name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return data;
        char buf[4096];
        DWORD got = 0;
        while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
        CloseHandle(h);
        return data;
    }

private:
    static void RemoveTree(const std::string& dir) {
        WIN32_FIND_DATAA d;
        HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &d);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::string n = d.cFileName;
                if (n == "." || n == "..") continue;
                const std::string full = dir + "\\" + n;
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(full);
                } else {
                    DeleteFileA(full.c_str());
                }
            } while (FindNextFileA(h, &d));
            FindClose(h);
        }
        RemoveDirectoryA(dir.c_str());
    }

    std::string path_;
    char saved_[MAX_PATH] = {};
};
