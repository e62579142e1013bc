#include "shell/system/paths.h"

#include <windows.h>

#include <cstring>

#include "shell/core/shell_state.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

namespace {

// Room for the longest command line behind the longest name.
constexpr size_t EntrySize = LineBufferSize + 16;

// The command's name as typed: the first characters of its command text.
std::string_view TypedName(const char* cmdText, std::string_view tableName) {
    if (cmdText == nullptr || std::strlen(cmdText) < tableName.size()) return tableName;
    return std::string_view(cmdText, tableName.size());
}

int StoreSetting(int argc, char** argv, std::string_view tableName, bool pathList) {
    char entry[EntrySize];
    const char* args = argc > 1 ? argv[1] : "";
    if (!BuildSettingEntry(entry, TypedName(argv[0], tableName), args, pathList)) {
        return ReportError(ErrLineTooLong);
    }
    // The search path is kept in upper case, with the system's own letter case rules.
    if (pathList) CharUpperA(entry);
    return SetEnvVar(entry);
}

} // namespace

bool BuildSettingEntry(std::span<char> out, std::string_view name, const char* args, bool pathList) {
    const char* rest = args != nullptr ? args : "";
    while (*rest == ' ' || *rest == '\t' || *rest == '=') ++rest;
    size_t restLen = std::strlen(rest);
    if (pathList && rest[std::strspn(rest, "; \t")] == '\0') restLen = 0;
    if (name.size() + 1 + restLen + 1 > out.size()) return false;
    std::memcpy(out.data(), name.data(), name.size());
    out[name.size()] = '=';
    std::memcpy(out.data() + name.size() + 1, rest, restLen);
    out[name.size() + 1 + restLen] = '\0';
    return true;
}

int CmdPath(int argc, char** argv) {
    if (argc < 2) {
        const char* entry = FindEntry("PATH", EnvList());
        PrintFormatted("%Fs\n", entry != nullptr ? entry : "No PATH");
        return 0;
    }
    return StoreSetting(argc, argv, "PATH", true);
}

int CmdPrompt(int argc, char** argv) { return StoreSetting(argc, argv, "PROMPT", false); }
