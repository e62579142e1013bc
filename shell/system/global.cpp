#include "shell/system/global.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <string>

#include "shell/batch/batch_state.h"
#include "shell/batch/copy_text.h"
#include "shell/batch/frames.h"
#include "shell/core/ask.h"
#include "shell/core/breaks.h"
#include "shell/core/executor.h"
#include "shell/core/parser.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/files/directories.h"
#include "shell/files/file_ops.h"
#include "shell/files/find.h"
#include "shell/files/paths.h"
#include "shell/files/switches.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"

namespace {

constexpr const char* GlobalUsage = "[/HIPQ] ...";
constexpr size_t WalkPathSize = 256;
constexpr uint32_t ErrNameTooLong = 206;
constexpr uint32_t DirSearch = 0x1310;       // directories only, quiet, private, directory kind
constexpr uint32_t HiddenDirSearch = 0x1317; // the same with read-only, hidden and system kinds

// The walk: one path buffer shared by every level, and the command each level runs.
struct GlobalWalkState {
    std::array<char, WalkPathSize> path{};
    std::string command;
};

bool BatchEnded() { return BatchRunning() && CurrentFrame() != nullptr && CurrentFrame()->offset == -1; }

int RunHere(const GlobalWalkState& walk) {
    // The executor edits its line in place and expands variables anew for every run.
    char line[LineBufferSize];
    CopyText(line, walk.command);
    return ExecuteLine(line, 0);
}

int Walk(uint32_t flags, GlobalWalkState& walk);

// The subdirectories of walk.path, each walked in turn. A break while searching ends the
// level with 3; the search is closed however the level ends.
int WalkSubdirectories(uint32_t flags, GlobalWalkState& walk) {
    const size_t length = std::strlen(walk.path.data());
    if (!AppendPathComponent(walk.path, "*.*")) {
        walk.path[length] = '\0';
        return 0;
    }
    const size_t patternAt = std::strlen(walk.path.data()) - 3;
    const uint32_t search = (flags & GlobalHidden) ? HiddenDirSearch : DirSearch;
    int result = 0;
    const bool finished = RecoveryPoint([&] {
        FileEntry entry;
        for (FindMode mode = FindFirst;; mode = FindNext) {
            if (Batch.abort != 0) {
                result = ResultBreak;
                return;
            }
            std::memcpy(walk.path.data() + patternAt, "*.*", 4);
            Shell.IgnoreBreak = 0; // the run before has set it; the search may be broken off
            if (FindFile(mode, walk.path.data(), search, entry) == 0) return;
            if (IsLinkedDirectory(entry.data.dwFileAttributes)) continue;
            const size_t nameLength = std::strlen(entry.data.cFileName);
            // The subdirectory and its "\*.*" must fit the walk's buffer.
            if (patternAt + nameLength + 4 >= WalkPathSize) {
                walk.path[patternAt] = '\0';
                std::string tooDeep(walk.path.data());
                tooDeep += entry.data.cFileName;
                ReportError(ErrNameTooLong, tooDeep.c_str());
                continue;
            }
            std::memcpy(walk.path.data() + patternAt, entry.data.cFileName, nameLength + 1);
            result = Walk(flags, walk);
            if (result != 0) return;
        }
    });
    walk.path[length] = '\0';
    return finished ? result : ResultBreak;
}

// One directory: enter it, show the header and ask, run the command, then go below.
int Walk(uint32_t flags, GlobalWalkState& walk) {
    if (BatchEnded()) return 0;
    if (SetDirectory(walk.path.data()) != 0) return ReportError(0, walk.path.data());
    bool run = true;
    if (!(flags & GlobalQuiet) || (flags & GlobalPrompt)) {
        PrintFormatted("\nGLOBAL: %s", walk.path.data());
        if (flags & GlobalPrompt) {
            const int answer = AskYesNo("", true);
            if (answer == AnswerEsc) return ResultError;
            if (answer == 'R') flags &= ~GlobalPrompt;
            if (answer == 'N') run = false;
        } else {
            PrintFormatted("\n");
        }
    }
    if (run) {
        const int result = RunHere(walk);
        if (Batch.abort != 0) return result;
        if (result != 0 && !(flags & GlobalIgnore)) return result;
    }
    return WalkSubdirectories(flags, walk);
}

} // namespace

int CmdGlobal(int argc, char** argv) {
    std::array<char, MaxPath> start{};
    if (DriveCurrentDirectory("", false, start) != 0) return ResultError;
    char* args = HandlerArguments(argc, argv);
    uint32_t flags = 0;
    if (args == nullptr || ParseSwitches(args, "HIPQ", flags, true, GlobalUsage) != 0) {
        if (args == nullptr) ReportUsage(GlobalUsage);
        return ResultError;
    }
    if (FirstWord(args) == nullptr) {
        ReportUsage(GlobalUsage);
        return ResultError;
    }
    GlobalWalkState walk;
    walk.command = Parser.wordStart != nullptr ? Parser.wordStart : args;
    if (std::strlen(start.data()) + 4 >= WalkPathSize) return ReportError(ErrNameTooLong, start.data());
    CopyText(walk.path, start.data());
    int result = ResultBreak;
    RecoveryPoint([&] { result = Walk(flags, walk); });
    // Back where it started, whatever ended the walk.
    SetDirectory(start.data());
    return result;
}
