#include "shell/files/descriptions.h"

#include <windows.h>

#include "shell/config/config.h"
#include "shell/files/wildcard.h"

namespace {

constexpr size_t MaxDescription = 512;
constexpr char CtrlD = 0x04;
constexpr char CtrlZ = 0x1A;

std::string UpperName(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
    return key;
}

} // namespace

bool ParseDescriptionLine(std::string_view line, std::string_view& name, std::string_view& description) {
    description = {};
    size_t rest;
    if (!line.empty() && line[0] == '"') {
        const size_t close = line.find('"', 1);
        if (close == std::string_view::npos) return false;
        name = line.substr(1, close - 1);
        rest = close + 1;
        if (rest >= line.size() || (line[rest] != ' ' && line[rest] != '\t')) return !name.empty();
    } else {
        rest = line.find(' ');
        if (rest == std::string_view::npos) return false; // no blank: no description
        name = line.substr(0, rest);
    }
    size_t start = rest + 1;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    size_t end = start;
    while (end < line.size() && line[end] != CtrlD && line[end] != '\r' && line[end] != '\n') ++end;
    if (end - start > MaxDescription) end = start + MaxDescription;
    description = line.substr(start, end - start);
    return !name.empty();
}

std::unordered_map<std::string, std::string> ParseDescriptionFile(std::string_view contents) {
    std::unordered_map<std::string, std::string> table;
    const size_t z = contents.find(CtrlZ);
    if (z != std::string_view::npos) contents = contents.substr(0, z);
    size_t pos = 0;
    while (pos < contents.size()) {
        size_t eol = contents.find_first_of("\r\n", pos);
        if (eol == std::string_view::npos) eol = contents.size();
        std::string_view name, description;
        if (ParseDescriptionLine(contents.substr(pos, eol - pos), name, description))
            table.emplace(UpperName(name), std::string(description));
        pos = eol;
        while (pos < contents.size() && (contents[pos] == '\r' || contents[pos] == '\n')) ++pos;
    }
    return table;
}

const char* ListingDescriptionName() {
    const char* name = ConfigString(Config.DescriptionName);
    return name != nullptr && *name != '\0' ? name : "DESCRIPT.ION";
}

std::unordered_map<std::string, std::string> ReadDirectoryDescriptions(std::string_view dirPart) {
    std::string path(dirPart);
    path += ListingDescriptionName();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::string contents;
    char block[4096];
    DWORD got = 0;
    while (ReadFile(h, block, sizeof block, &got, nullptr) && got > 0) contents.append(block, got);
    CloseHandle(h);
    return ParseDescriptionFile(contents);
}
