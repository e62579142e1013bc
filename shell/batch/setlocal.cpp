#include "shell/batch/setlocal.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "shell/batch/frames.h"
#include "shell/core/shell_state.h"
#include "shell/files/directories.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

namespace {

// Copy the used part of a list (its end entry and one byte more) into `copy`.
bool SnapshotList(VarList& list, BatchBuffer& copy, uint32_t& size) {
    const uint32_t used = ListBytesUsed(list) + 1;
    if (!copy.Allocate(used)) return false;
    std::memcpy(copy.data(), list.start, used <= list.capacity ? used : list.capacity);
    size = used;
    return true;
}

// The names of the process environment, read once ("=C:" keeps its leading '=').
std::vector<std::string> EnvironmentNames() {
    std::vector<std::string> names;
    char* block = GetEnvironmentStringsA();
    if (block == nullptr) return names;
    for (const char* e = block; *e != '\0'; e += std::strlen(e) + 1) {
        const char* eq = std::strchr(e + 1, '=');
        names.emplace_back(e, eq != nullptr ? static_cast<size_t>(eq - e) : std::strlen(e));
    }
    FreeEnvironmentStringsA(block);
    return names;
}

// Empty the process environment, then store every entry of the snapshot again. The names
// are read once, so the work grows with the environment, not with its square.
void RestoreEnvironment(const char* snapshot, uint32_t size) {
    for (const std::string& name : EnvironmentNames()) SetEnvironmentVariableA(name.c_str(), nullptr);
    std::string name;
    for (uint32_t at = 0; at < size && snapshot[at] != '\0';) {
        const size_t length = strnlen(snapshot + at, size - at);
        const std::string_view entry(snapshot + at, length);
        // "=C:=C:\DIR": a leading '=' belongs to the name.
        const size_t eq = entry.find('=', 1);
        if (eq != std::string_view::npos) {
            name.assign(entry.substr(0, eq));
            const std::string value(entry.substr(eq + 1));
            SetEnvironmentVariableA(name.c_str(), value.c_str());
        }
        at += static_cast<uint32_t>(length) + 1;
    }
    RefreshEnvironment();
}

void RestoreAliases(const char* snapshot, uint32_t size) {
    VarList& aliases = Lists.AliasList;
    if (aliases.start == nullptr) return;
    ListLock lock;
    const uint32_t n = size <= aliases.capacity ? size : aliases.capacity;
    std::memcpy(aliases.start, snapshot, n);
    // A cut copy still ends the list.
    if (n < size && n >= 2) {
        aliases.start[n - 1] = '\0';
        aliases.start[n - 2] = '\0';
    }
}

} // namespace

int RestoreLocalSnapshot(BatchFrame& f) {
    Shell.IgnoreBreak = 1;
    if (f.savedEnv) RestoreEnvironment(f.savedEnv.data(), f.savedEnvSize);
    if (f.savedAliases) RestoreAliases(f.savedAliases.data(), f.savedAliasSize);
    f.savedEnv.Release();
    f.savedEnvSize = 0;
    f.savedAliases.Release();
    f.savedAliasSize = 0;
    Shell.IgnoreBreak = 0;
    if (f.savedDir.empty()) return 0;
    const std::string dir = std::move(f.savedDir);
    f.savedDir.clear();
    return ChangeDirectory(dir.c_str(), true, false);
}

int CmdSetlocal(int, char**) {
    BatchFrame* f = CurrentFrame();
    if (f == nullptr) return ReportError(ErrBatchOnly, "SETLOCAL");
    if (f->savedEnv) return ReportError(ErrEnvAlreadySaved);
    Shell.IgnoreBreak = 1;
    // Directory changes write the "=X:" entries behind the list's back: read it afresh.
    RefreshEnvironment();
    const bool ok = SnapshotList(EnvList(), f->savedEnv, f->savedEnvSize) &&
                    (Lists.AliasList.start == nullptr ||
                     SnapshotList(Lists.AliasList, f->savedAliases, f->savedAliasSize));
    if (!ok) {
        f->savedEnv.Release();
        f->savedAliases.Release();
        f->savedEnvSize = f->savedAliasSize = 0;
        Shell.IgnoreBreak = 0;
        return ReportError(ERROR_NOT_ENOUGH_MEMORY);
    }
    Shell.IgnoreBreak = 0;
    char dir[MaxPath];
    const DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
    if (n > 0 && n < sizeof dir) f->savedDir = dir;
    return 0;
}

int CmdEndlocal(int, char**) {
    BatchFrame* f = CurrentFrame();
    if (f == nullptr) return ReportError(ErrBatchOnly, "ENDLOCAL");
    if (!f->savedEnv) return ReportError(ErrMissingSetlocal);
    return RestoreLocalSnapshot(*f);
}
