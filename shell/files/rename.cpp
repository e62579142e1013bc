/*
 * Renames every match of each source argument after a target pattern, the last word of the line.
 * CmdRen takes ranges and switches out of the line, collects the remaining words and runs
 * RenameArgument once per source inside a recovery point. One RenJob passes through all these
 * calls, so the count, and the end of prompting after an "R" answer, carry over from one source to
 * the next. A failed rename is reported and the work goes on, while a name that cannot be made
 * full ends the command.
 */
#include "shell/files/rename.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "shell/core/ask.h"
#include "shell/core/breaks.h"
#include "shell/core/results.h"
#include "shell/files/copy.h"
#include "shell/files/descriptions.h"
#include "shell/files/file_ops.h"
#include "shell/files/find.h"
#include "shell/files/selection.h"
#include "shell/files/switches.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"

namespace {

// A character's position here is its bit number in RenSwitch, from "*" at 0 to "T" at 5, so the
// two must change together.
constexpr const char* RenAllowed = "*NPQST";
constexpr const char* RenUsage = "[/A:-rhsda /NPQST] ?... ?";

// Bits of RenAllowed.
enum RenSwitch : uint32_t {
    RenAttrSelect = 1u << 0, // "/A:": hidden and system files become eligible
    RenNothing = 1u << 1,    // /N: show, rename nothing
    RenPrompt = 1u << 2,     // /P
    RenQuiet = 1u << 3,      // /Q
    RenDirs = 1u << 4,       // /S: directories are eligible too
    RenTotalOnly = 1u << 5,  // /T
};

struct RenJob {
    uint32_t switches = 0;
    uint32_t kinds = 0;
    FileRanges ranges;
    PathBuffer target{};
    uint32_t count = 0;
};

// The attributes are kept from the search, so telling files from directories later needs no second
// lookup.
struct Match {
    PathBuffer name;
    uint32_t attributes;
};

bool HasWildcard(const char* text) { return std::strpbrk(text, "*?[") != nullptr; }

// The error of a failed rename names the new name when that is where the trouble lies.
const char* FailedName(DWORD error, const char* source, const char* target) {
    return (error == ERROR_ACCESS_DENIED || error == ERROR_NOT_SAME_DEVICE || error == ERROR_PATH_NOT_FOUND) ? target
                                                                                                        : source;
}

// The matches of one source argument, all gathered before the first rename, so that a
// renamed file is never found (and renamed) a second time. Returns -1 when a name cannot
// be made full (which ends the command), else 0 or 2.
int RenameArgument(RenJob& job, const char* arg, int& result) {
    std::vector<Match> matches;
    {
        // The ranges must be in the entry before the first FindFile call, because FindApplyRanges
        // tests against them.
        FileEntry entry;
        entry.ranges = job.ranges;
        const uint32_t flags = FindPrivate | FindSkipDots | FindSelectAttrs | FindApplyRanges | job.kinds;
        PathBuffer spec{};
        CopyPath(spec, arg);
        PathBuffer found{};
        for (int r = FindFile(FindFirst, spec.data(), flags, entry, found); r != 0;
             r = FindFile(FindNext, spec.data(), flags, entry, found)) {
            matches.push_back({found, entry.data.dwFileAttributes});
        }
    }
    PathBuffer sourceDir{};
    for (Match& m : matches) {
        PathBuffer& source = m.name;
        if (MakeFullPath(source, false) == nullptr) return -1;
        PathBuffer fresh{};
        BuildTargetName(fresh, job.target.data(), source.data());
        PathBuffer newName{};
        // A target without a directory means the source's own directory, not the current one.
        // "a\x.txt" renamed to "y.txt" therefore becomes "a\y.txt".
        if (PathPart(fresh.data()).empty()) {
            CopyPath(newName, PathPart(source.data()));
            AppendPathComponent(newName, fresh.data());
        } else {
            newName = fresh;
        }
        if (MakeFullPath(newName, false) == nullptr) return -1;
        // Renaming a file to a directory's name moves it into that directory.
        if (!(m.attributes & AttrDirectory) && IsDirectorySpec(newName.data())) {
            AppendPathComponent(newName, NamePart(source.data()));
        }
        CopyPath(sourceDir, PathPart(source.data()));
        if (!(job.switches & (RenQuiet | RenTotalOnly))) {
            // No newline is printed here, so the question follows on the same line; without a
            // prompt it is added below.
            PrintFormatted("%s -> %s", source.data(), newName.data());
            if (job.switches & RenPrompt) {
                const int answer = AskYesNo("", true);
                // Esc leaves only this argument's matches. The clean-up after the loop still runs,
                // and CmdRen goes on to the next source.
                if (answer == AnswerEsc) break;
                if (answer == 'R') {
                    job.switches &= ~RenPrompt;
                } else if (answer != 'Y') {
                    continue;
                }
            } else {
                PrintFormatted("\n");
            }
        }
        if (job.switches & RenNothing) continue;
        if (!MoveFileA(source.data(), newName.data())) {
            // Read at once, before another call can replace the thread's last error.
            const DWORD error = GetLastError();
            result = ReportError(error, FailedName(error, source.data(), newName.data()));
            continue;
        }
        ++job.count;
        CopyDescription(source.data(), newName.data());
    }
    // Done once per argument, after the loop, for the directory of the last match handled.
    if (!(job.switches & RenNothing) && job.count != 0 && sourceDir[0] != '\0') PurgeDescriptions(sourceDir.data());
    return matches.empty() ? ResultError : 0;
}

} // namespace

int CmdRen(int argc, char** argv) {
    char* args = HandlerArguments(argc, argv);
    RenJob job;
    if (args != nullptr) {
        // Ranges must go first, so that ParseSwitches does not meet the "/[" forms.
        if (int rc = ParseRanges(args, job.ranges, false); rc != 0) return rc;
        if (ParseSwitches(args, RenAllowed, job.switches, false, RenUsage) != 0) return ResultError;
    }
    std::vector<PathBuffer> words;
    PathBuffer word{};
    for (char* p = args; p != nullptr && TakeArgument(p, word.data(), static_cast<int>(word.size()));) {
        words.push_back(word);
    }
    if (words.size() < 2) {
        ReportUsage(RenUsage);
        return ResultError;
    }
    job.target = words.back();
    words.pop_back();
    if (job.switches & RenAttrSelect) job.kinds |= AttrHidden | AttrSystem;
    // The prompt sits inside the output that /Q and /T suppress, so leaving those set would rename
    // without asking.
    if (job.switches & RenPrompt) job.switches &= ~(RenQuiet | RenTotalOnly);
    // A plain target can name a directory's new name, so directories then match without /S.
    if ((job.switches & RenDirs) || !HasWildcard(job.target.data())) job.kinds |= AttrDirectory;
    // ".." holds no separator, so it would otherwise be taken as a name within the source's
    // directory.
    if (job.target[0] == '.' && MakeFullPath(job.target, false) == nullptr) return ResultError;

    int result = 0;
    // The lambda can only return from itself, so this flag carries the fatal case out to CmdRen.
    bool ended = false;
    const bool finished = RecoveryPoint([&] {
        for (const PathBuffer& source : words) {
            if (RenameArgument(job, source.data(), result) == -1) {
                ended = true;
                return;
            }
        }
    });
    if (ended) return ResultError;
    // Printed after a break too, so the user sees how many renames were already done.
    if (!(job.switches & RenQuiet)) PrintFormatted("%6Lu %s renamed\n", job.count, job.count == 1 ? "file" : "files");
    if (!finished) return ResultBreak;
    // Renaming nothing counts as an error even when no call failed; otherwise the last failure's
    // result, or 0, is returned.
    return job.count == 0 ? ResultError : result;
}
