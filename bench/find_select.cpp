// Times file selection at growing sizes, to show that it is linear: the wildcard matcher
// over names in memory, and FindFile (with classes, an include list and a size range) over
// real directories. Built and run by bench/find_select.sh.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/config/config.h"
#include "shell/core/shell_state.h"
#include "shell/files/find.h"
#include "shell/files/ranges.h"
#include "shell/files/wildcard.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The names are built before the clock starts, so only matching is timed. Ten rounds for each
// pattern lengthen the measured span, and the printed figures are scaled back to one round.
void MatchInMemory(size_t count) {
    std::vector<std::string> names;
    names.reserve(count);
    char buf[64];
    for (size_t i = 0; i < count; ++i) {
        // Indexes divisible by 3 get .log and the rest .txt, so 9 names hold 3 logs.
        snprintf(buf, sizeof buf, "report_%06zu_final.%s", i, (i % 3) ? "txt" : "log");
        names.emplace_back(buf);
    }
    const char* patterns[] = {"*.txt", "report_[0-4]*final.log", "*_*_*.[lt]?[gt]", "[!r]*"};
    for (const char* p : patterns) {
        const auto start = std::chrono::steady_clock::now();
        size_t hits = 0;
        for (int round = 0; round < 10; ++round) {
            for (const auto& n : names) hits += MatchWildcard(p, n.c_str(), true) == 0;
        }
        const double s = Seconds(start);
        // s covers ten rounds, so one round takes s * 1000 / 10 milliseconds: 0.5 s prints as 50.0
        // ms.
        printf("match  %8zu names  %-26s %8.1f ms  %6.1f ns/name  (%zu hits)\n", count, p, s * 100.0,
               s * 1e9 / (10.0 * count), hits / 10);
    }
}

// count only labels the row and divides the time; it must equal the number of files really in dir,
// or us/file is wrong.
void SelectInDirectory(const char* dir, size_t count) {
    const char* patterns[] = {"*.*", "f[0-4]*.txt;*.log", "/[s100,200] *.*"};
    for (const char* p : patterns) {
        char spec[MaxPath];
        // A fresh entry for each pattern keeps the ranges parsed for one from reaching the next.
        FileEntry entry;
        const char* pattern = p;
        if (std::strncmp(p, "/[", 2) == 0) {
            char line[64];
            std::strcpy(line, p);
            ParseRanges(line, entry.ranges, true);
            // For "/[s100,200] *.*" this leaves "*.*". Since pattern then differs from p, the
            // flags below gain 0x800.
            pattern = std::strchr(p, ' ') + 1;
        }
        const uint32_t flags = 0x8100 | (pattern == p ? 0 : 0x800);
        snprintf(spec, sizeof spec, "%s\\%s", dir, pattern);
        char out[MaxPath];
        const auto start = std::chrono::steady_clock::now();
        size_t found = 0;
        // FindNext must get the same spec, flags and entry that FindFirst started with; a result
        // of 0 ends the loop.
        for (int r = FindFile(FindFirst, spec, flags, entry, out); r != 0; r = FindFile(FindNext, spec, flags, entry, out)) {
            ++found;
        }
        const double s = Seconds(start);
        printf("select %8zu files  %-26s %8.1f ms  %6.2f us/file  (%zu found)\n", count, p, s * 1000.0,
               s * 1e6 / static_cast<double>(count), found);
    }
}

} // namespace

int main(int argc, char** argv) {
    LoadDefaults(Config);
    Shell.OsVersionNumber = 602;
    if (argc >= 3 && std::strcmp(argv[1], "match") == 0) {
        MatchInMemory(static_cast<size_t>(atol(argv[2])));
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "select") == 0) {
        SelectInDirectory(argv[2], static_cast<size_t>(atol(argv[3])));
        return 0;
    }
    fprintf(stderr, "usage: find_select match COUNT | select DIR COUNT\n");
    return 1;
}
