#include "shell/files/delete.h"

#include <windows.h>

#include <cstring>

#include "shell/core/ask.h"
#include "shell/core/breaks.h"
#include "shell/core/results.h"
#include "shell/files/descriptions.h"
#include "shell/files/dir.h"
#include "shell/files/file_ops.h"
#include "shell/files/find.h"
#include "shell/files/selection.h"
#include "shell/files/switches.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"

namespace {

constexpr const char* DelAllowed = "*FNPQSTXYZD";
constexpr const char* DelUsage = "[/A:-rhsda /FNPQSTXYZ] ?...";
constexpr uint32_t ErrNameTooLong = 206;

// Bits of DelAllowed.
enum DelSwitch : uint32_t {
    DelAttrSelect = 1u << 0,  // "/A:" given: hidden and system files become eligible
    DelForce = 1u << 1,       // /F, the same as /Z
    DelNothing = 1u << 2,     // /N: show, delete nothing
    DelPrompt = 1u << 3,      // /P: ask for each file
    DelQuiet = 1u << 4,       // /Q: no file lines, no total
    DelSubdirs = 1u << 5,     // /S
    DelTotalOnly = 1u << 6,   // /T: the total only
    DelRemoveDirs = 1u << 7,  // /X: remove the directories emptied
    DelNoQuestion = 1u << 8,  // /Y: no "Are you sure"
    DelEverything = 1u << 9,  // /Z: read-only, hidden and system files too
    DelDirsOnly = 1u << 10,   // /D: every argument must be a directory
};

struct DelJob {
    uint32_t switches = 0;
    uint32_t kinds = 0;       // hidden and system allowance of every search
    FileRanges ranges;
    PathBuffer pattern{};     // the argument's name pattern, used in subdirectories
    uint32_t count = 0;       // files deleted
};

bool Has(const DelJob& job, uint32_t bit) { return (job.switches & bit) != 0; }

// A name part made only of "?", "*", "." and ";" selects everything its directory holds.
bool SelectsEverything(std::string_view name) {
    return !name.empty() && name.find_first_not_of("?*.;") == std::string_view::npos;
}

// Delete one file; with `force` a file the system refuses loses its attributes and is
// tried again (and gets them back when that fails too). Returns 0 or the system error.
DWORD DeleteOneFile(const char* file, bool force) {
    if (DeleteFileA(file)) return 0;
    DWORD error = GetLastError();
    if (!force) return error;
    const DWORD attributes = GetFileAttributesA(file);
    if (attributes == INVALID_FILE_ATTRIBUTES) return error;
    SetFileAttributesA(file, FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileA(file)) return 0;
    error = GetLastError();
    SetFileAttributesA(file, attributes);
    return error;
}

// Description failures never stop a deletion.
void PurgeDirectory(const char* dir) { PurgeDescriptions(dir); }

// /X: remove the directory `dir` (ending in a separator) unless it is a root or the
// current directory of its drive. A directory still holding entries was not emptied by
// the command and stays without a message.
int RemoveEmptiedDirectory(const char* dir) {
    PathBuffer path{};
    CopyPath(path, dir);
    TrimTrailingSeparators(path.data());
    int result = 0;
    if (!IsRootPath(path.data())) {
        PathBuffer current{};
        if (DriveCurrentDirectory(path.data(), false, current) != 0) {
            result = ResultError;
        } else if (lstrcmpiA(current.data(), path.data()) != 0 && !RemoveDirectoryA(path.data())) {
            const DWORD error = GetLastError();
            if (error != ERROR_DIR_NOT_EMPTY) result = ReportError(error, path.data());
        }
    }
    PathBuffer parent{};
    CopyPath(parent, PathPart(path.data()));
    if (parent[0] != '\0') PurgeDirectory(parent.data());
    return result;
}

// Delete what `spec` (a full path with a name pattern) selects, then, with /S, the same
// pattern in every subdirectory, and with /X the directory itself. Returns 0 or 2 after an
// error (a break unwinds past it).
int DeleteSpec(DelJob& job, const PathBuffer& spec, bool top) {
    int result = 0;
    bool deletedHere = false;
    {
        FileEntry entry;
        entry.ranges = job.ranges;
        // Below the first level a directory without matches is no error worth a line.
        const uint32_t flags = FindPrivate | FindSelectAttrs | FindApplyRanges | job.kinds | (top ? 0u : FindQuiet);
        PathBuffer search = spec;
        PathBuffer file{};
        for (int r = FindFile(FindFirst, search.data(), flags, entry, file); r != 0;
             r = FindFile(FindNext, search.data(), flags, entry, file)) {
            if (Has(job, DelPrompt)) {
                PrintFormatted("Delete ");
                const int answer = AskYesNo(file.data(), true);
                if (answer == AnswerEsc) break;
                if (answer == 'R') {
                    job.switches &= ~DelPrompt;
                } else if (answer != 'Y') {
                    continue;
                }
            } else if (!Has(job, DelQuiet | DelTotalOnly)) {
                PrintFormatted("Deleting %s\n", file.data());
            }
            if (Has(job, DelNothing)) continue;
            if (const DWORD error = DeleteOneFile(file.data(), Has(job, DelEverything)); error != 0) {
                result = ReportError(error, file.data());
            } else {
                ++job.count;
                deletedHere = true;
            }
        }
    }

    PathBuffer dir{};
    CopyPath(dir, PathPart(spec.data()));
    if (!Has(job, DelNothing) && (deletedHere || Has(job, DelRemoveDirs))) PurgeDirectory(dir.data());

    if (Has(job, DelSubdirs)) {
        FileEntry entry;
        const uint32_t flags = FindPrivate | FindDirsOnly | FindQuiet | FindSkipDots | AttrDirectory | job.kinds;
        PathBuffer search{};
        CopyPath(search, dir.data());
        AppendPathComponent(search, "*.*");
        PathBuffer sub{};
        for (int r = FindFile(FindFirst, search.data(), flags, entry, sub); r != 0;
             r = FindFile(FindNext, search.data(), flags, entry, sub)) {
            if (IsLinkedDirectory(entry.data.dwFileAttributes)) continue;
            PathBuffer next = sub;
            if (!AppendPathComponent(next, job.pattern.data())) {
                // A cut pattern could select more than was asked for.
                result = ReportError(ErrNameTooLong, sub.data());
                continue;
            }
            if (DeleteSpec(job, next, false) != 0) result = ResultError;
        }
    }

    if (Has(job, DelRemoveDirs) && !Has(job, DelNothing)) {
        if (RemoveEmptiedDirectory(dir.data()) != 0) result = ResultError;
    }
    return result;
}

// One argument: its full path, the directory test, the question for bare wildcards and
// the deletion with the free space measured around it.
int DeleteArgument(DelJob& job, const char* arg, uint64_t& freed) {
    PathBuffer spec{};
    CopyPath(spec, arg);
    if (MakeFullPath(spec, false) == nullptr) return -1;
    if (IsDirectorySpec(spec.data())) {
        if (!AppendPathComponent(spec, "*.*")) return ReportError(ErrNameTooLong, arg);
    } else if (Has(job, DelDirsOnly)) {
        return ReportError(ErrNotDirectory, arg);
    }
    const std::string_view name = NamePart(spec.data());
    if (!Has(job, DelPrompt | DelNoQuestion) && SelectsEverything(name)) {
        PrintFormatted("%s : ", spec.data());
        if (AskYesNo("Are you sure", false) != 'Y') return 0;
    }
    CopyPath(job.pattern, name);
    uint64_t before = 0, after = 0;
    const bool measured = LocalDriveFreeBytes(spec.data(), before);
    const int result = DeleteSpec(job, spec, true);
    if (measured && LocalDriveFreeBytes(spec.data(), after) && after > before) freed += after - before;
    return result;
}

} // namespace

int CmdDel(int argc, char** argv) {
    char* args = HandlerArguments(argc, argv);
    if (args == nullptr) {
        ReportUsage(DelUsage);
        return ResultError;
    }
    DelJob job;
    if (int rc = ParseRanges(args, job.ranges, false); rc != 0) return rc;
    if (ParseSwitches(args, DelAllowed, job.switches, false, DelUsage) != 0) return ResultError;
    if (Has(job, DelForce)) job.switches |= DelEverything;
    if (Has(job, DelPrompt)) job.switches &= ~(DelQuiet | DelTotalOnly);
    if (Has(job, DelAttrSelect | DelEverything)) job.kinds = AttrHidden | AttrSystem;

    int result = 0;
    int arguments = 0;
    uint64_t freed = 0;
    bool stopped = false;
    const bool finished = RecoveryPoint([&] {
        for (char* p = args;;) {
            while (*p == ' ' || *p == '\t' || *p == ',') ++p; // the argument text ends at its NUL
            if (*p == '\0') break;
            char* end = ArgumentEnd(p);
            ++arguments;
            if (end - p > static_cast<ptrdiff_t>(MaxPathText)) {
                // Cutting a long argument could turn it into a wider pattern.
                result = ReportError(ErrNameTooLong);
                p = end;
                continue;
            }
            PathBuffer word{};
            TakeArgument(p, word.data(), static_cast<int>(word.size()));
            const int r = DeleteArgument(job, word.data(), freed);
            if (r == -1) { // a name that cannot be made full ends the command
                result = ResultError;
                stopped = true;
                break;
            }
            if (r != 0) result = ResultError;
        }
    });
    if (!finished) result = ResultBreak;
    if (arguments == 0 && finished) {
        ReportUsage(DelUsage);
        return ResultError;
    }
    if (stopped) return ResultError;
    if (!Has(job, DelQuiet)) {
        PrintFormatted("%6Lu %s deleted", job.count, job.count == 1 ? "file" : "files");
        // Other programs change the free space too: with nothing deleted nothing was freed.
        if (freed > 0 && job.count > 0) PrintFormatted(" %14s bytes freed", DirNumber(freed, true));
        PrintFormatted("\n");
    }
    if (result == ResultBreak) return result;
    return job.count == 0 ? ResultError : result;
}
