// Points the process's standard handles at temporary files for one test: standard input
// reads the given text, standard output and error are collected (carriage returns
// dropped). Everything is put back when the capture ends.
#pragma once
#include <windows.h>

#include <string>

// Owns three temporary files and swaps them in for the whole process, so two objects alive at once
// must end in reverse order or the wrong handles come back.
class StdStreams {
public:
    explicit StdStreams(const std::string& input = "") {
        // Saved before anything is redirected; the destructor has nothing else to restore from.
        savedIn_ = GetStdHandle(STD_INPUT_HANDLE);
        savedOut_ = GetStdHandle(STD_OUTPUT_HANDLE);
        savedErr_ = GetStdHandle(STD_ERROR_HANDLE);
        in_ = TempFile();
        out_ = TempFile();
        err_ = TempFile();
        DWORD n = 0;
        if (!input.empty()) WriteFile(in_, input.data(), static_cast<DWORD>(input.size()), &n, nullptr);
        // Writing the input left the file pointer at its end. Without the rewind a reader would
        // find no data.
        SetFilePointer(in_, 0, nullptr, FILE_BEGIN);
        SetStdHandle(STD_INPUT_HANDLE, in_);
        SetStdHandle(STD_OUTPUT_HANDLE, out_);
        SetStdHandle(STD_ERROR_HANDLE, err_);
    }
    ~StdStreams() {
        // The old handles go back first, so the standard handles do not refer to closed files.
        SetStdHandle(STD_INPUT_HANDLE, savedIn_);
        SetStdHandle(STD_OUTPUT_HANDLE, savedOut_);
        SetStdHandle(STD_ERROR_HANDLE, savedErr_);
        // Closing also deletes the files, which were opened with FILE_FLAG_DELETE_ON_CLOSE.
        CloseHandle(in_);
        CloseHandle(out_);
        CloseHandle(err_);
    }
    // A copy would restore and close the same handles a second time.
    StdStreams(const StdStreams&) = delete;
    StdStreams& operator=(const StdStreams&) = delete;

    std::string Out() const { return Contents(out_); }
    std::string Err() const { return Contents(err_); }

private:
    static HANDLE TempFile() {
        char dir[MAX_PATH];
        char name[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        // With 0 as the number Windows picks a free name and creates the file, so the open below
        // meets an existing one.
        GetTempFileNameA(dir, "kiv", 0, name);
        return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    }
    static std::string Contents(HANDLE h) {
        LARGE_INTEGER here{};
        LARGE_INTEGER zero{};
        // The handle is the one being written through, so its position is kept and set again after
        // reading. Out and Err can then be called in mid-test and later output still goes to the
        // end.
        SetFilePointerEx(h, zero, &here, FILE_CURRENT);
        SetFilePointerEx(h, zero, nullptr, FILE_BEGIN);
        std::string text;
        char buf[4096];
        DWORD n = 0;
        while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
        SetFilePointerEx(h, here, nullptr, FILE_BEGIN);
        std::string plain;
        for (char c : text) {
            if (c != '\r') plain.push_back(c);
        }
        return plain;
    }

    // Only borrowed: these are put back but not closed.
    HANDLE savedIn_, savedOut_, savedErr_;
    HANDLE in_, out_, err_;
};
