// Small fixtures for the end-to-end tests of the file-changing commands: build a tree of
// files in a scratch directory and read back what is left of it.
#pragma once
#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/run_kiv.h"

/// Create `names` below `dir`: a name ending in a backslash is a directory, any other a
/// file holding its own name.
inline void MakeTree(const std::string& dir, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        std::string name(n);
        if (!name.empty() && name.back() == '\\') {
            CreateDirectoryA((dir + "\\" + name).c_str(), nullptr);
        } else {
            WriteFileBytes(dir + "\\" + name, name);
        }
    }
}

/// Every entry below `dir` (hidden ones too) as a relative name, directories with a
/// trailing backslash, sorted.
inline std::vector<std::string> TreeOf(const std::string& dir, const std::string& prefix = "") {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            names.push_back(prefix + name + "\\");
            for (const std::string& below : TreeOf(dir + "\\" + name, prefix + name + "\\")) names.push_back(below);
        } else {
            names.push_back(prefix + name);
        }
    } while (FindNextFileA(h, &data));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

/// Run `kiv args` in `dir` with `input` on standard input.
inline RunResult RunIn(const std::string& dir, const std::string& args, const std::string& input = "") {
    RunOptions o;
    o.cwd = dir;
    o.input = input;
    return RunKiv(args, o);
}

/// The attributes of a file, or INVALID_FILE_ATTRIBUTES.
inline DWORD AttributesOf(const std::string& path) { return GetFileAttributesA(path.c_str()); }
