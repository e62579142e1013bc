// Captures what a piece of code writes to a standard handle: the handle is pointed at a
// temporary file with SetStdHandle for the duration, which the numbered-handle layer sees.
#pragma once
#include <windows.h>

#include <string>

struct TempFile {
    std::string path;
    TempFile() {
        char dir[MAX_PATH];
        char name[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        GetTempFileNameA(dir, "kiv", 0, name);
        path = name;
    }
    ~TempFile() { DeleteFileA(path.c_str()); }
    std::string Read() const {
        std::string data;
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return data;
        char buf[4096];
        DWORD got = 0;
        while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
        CloseHandle(h);
        return data;
    }
    void Write(const std::string& data) const {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &done, nullptr);
        CloseHandle(h);
    }
};

/// Runs `body` with standard handle `which` (STD_OUTPUT_HANDLE / STD_ERROR_HANDLE) going to
/// a temporary file; returns the bytes written.
template <class F>
std::string CaptureStd(DWORD which, F&& body) {
    TempFile file;
    HANDLE h = CreateFileA(file.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           CREATE_ALWAYS, 0, nullptr);
    HANDLE saved = GetStdHandle(which);
    SetStdHandle(which, h);
    struct Restore {
        DWORD which;
        HANDLE saved, h;
        ~Restore() {
            SetStdHandle(which, saved);
            CloseHandle(h);
        }
    } restore{which, saved, h};
    body();
    FlushFileBuffers(h);
    return file.Read();
}
