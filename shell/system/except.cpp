#include "shell/system/except.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "shell/batch/batch_state.h"
#include "shell/batch/copy_text.h"
#include "shell/core/breaks.h"
#include "shell/core/executor.h"
#include "shell/core/exit.h"
#include "shell/core/parser.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/files/file_ops.h"
#include "shell/files/find.h"
#include "shell/files/ranges.h"
#include "shell/files/selection.h"
#include "shell/files/switches.h"
#include "shell/text/messages.h"
#include "shell/vars/expand.h"

namespace {

constexpr const char* ExceptUsage = "(?...) ...";
constexpr uint32_t HideSearch = 0x8810 | FindPrivate; // no ".." or ".", ranges, directory kind
constexpr size_t ListBufferSize = 1024;
// The attribute bits a program may set; the others are the system's own.
constexpr DWORD SettableBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The files each running EXCEPT has hidden (EXCEPT may run inside EXCEPT), so that they can
// be shown again even when the shell exits from inside the command.
struct ExceptState {
    std::vector<std::vector<std::string>*> active;
};
ExceptState Excepts;

// Only the files the hide step changed become visible again: a file that was hidden before
// EXCEPT ran keeps its hidden bit.
void ShowAgain(std::vector<std::string>& hidden) {
    for (const std::string& name : hidden) {
        const DWORD now = GetFileAttributesA(name.c_str());
        if (now == INVALID_FILE_ATTRIBUTES) continue;
        const DWORD shown = now & SettableBits & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesA(name.c_str(), shown != 0 ? shown : FILE_ATTRIBUTE_NORMAL);
    }
    hidden.clear();
}

// Hide every match of every word of `list`. Returns 0, or the system error of the first
// file that could not be hidden (already reported).
int HideFiles(char* list, const FileRanges& ranges, std::vector<std::string>& hidden) {
    for (int n = 0;; ++n) {
        const char* word = NthWord(list, n);
        if (word == nullptr) return 0;
        PathBuffer spec{};
        CopyPath(spec, word);
        FileEntry entry;
        entry.ranges = ranges;
        PathBuffer found{};
        for (int r = FindFile(FindFirst, spec.data(), HideSearch, entry, found); r != 0;
             r = FindFile(FindNext, spec.data(), HideSearch, entry, found)) {
            // Kept as a full name: the command may change the current directory.
            PathBuffer full = found;
            if (MakeFullPath(full, true) == nullptr) full = found;
            const DWORD attributes = GetFileAttributesA(full.data());
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                const DWORD error = GetLastError();
                ReportError(error, found.data());
                return static_cast<int>(error);
            }
            if (!SetFileAttributesA(full.data(), (attributes & SettableBits) | FILE_ATTRIBUTE_HIDDEN)) {
                const DWORD error = GetLastError();
                ReportError(error, found.data());
                return static_cast<int>(error);
            }
            hidden.emplace_back(full.data());
        }
    }
}

// Registered with the exit path at start-up.
const bool ExitRestoreInstalled = [] {
    RestoreHiddenFilesHook = RestoreExceptedFiles;
    return true;
}();

} // namespace

void RestoreExceptedFiles() {
    for (std::vector<std::string>* hidden : Excepts.active) ShowAgain(*hidden);
}

int CmdExcept(int argc, char** argv) {
    char* args = HandlerArguments(argc, argv);
    if (args == nullptr) {
        ReportUsage(ExceptUsage);
        return ResultError;
    }
    FileRanges ranges;
    if (int rc = ParseRanges(args, ranges, true); rc != 0) return rc;
    char* text = SkipBlanks(args);
    char* close = *text == '(' ? std::strchr(text, ')') : nullptr;
    const char* command = close != nullptr ? SkipBlanks(close + 1) : "";
    if (*command == '\0') {
        ReportUsage(ExceptUsage);
        return ResultError;
    }
    const std::string commandCopy(command);
    *close = '\0';
    std::array<char, ListBufferSize> list{};
    CopyText(list, text + 1);
    if (ExpandVariables(list.data(), 1) != 0) return ResultError;

    std::vector<std::string> hidden;
    // Whatever ends this command, its files are shown again and it leaves the active list.
    struct Restorer {
        std::vector<std::string>& files;
        explicit Restorer(std::vector<std::string>& f) : files(f) { Excepts.active.push_back(&files); }
        ~Restorer() {
            ShowAgain(files);
            Excepts.active.pop_back();
        }
        Restorer(const Restorer&) = delete;
        Restorer& operator=(const Restorer&) = delete;
    } restorer(hidden);
    int result = 0;
    if (!RecoveryPoint([&] { result = HideFiles(list.data(), ranges, hidden); })) result = ResultBreak;
    if (result == 0) {
        char line[LineBufferSize];
        CopyText(line, commandCopy);
        result = ExecuteLine(line, 0);
        if (Batch.abort != 0) result = ResultBreak;
    }
    return result;
}
