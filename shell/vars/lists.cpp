#include "shell/vars/lists.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "shell/config/config.h"
#include "shell/core/shell_state.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/vars/list_names.h"

ListsState Lists;

namespace {

constexpr const char* ListLockName = "NTAliasSemaphore";
constexpr DWORD ListLockWaitMs = 5000;
constexpr uint32_t DefaultHistorySize = 1024;
constexpr uint32_t DefaultDirHistorySize = 256;
constexpr uint32_t ErrNotEnoughMemory = 8;

uint32_t RoundUpToStep(uint32_t n) { return (n + ListGrowStep - 1) / ListGrowStep * ListGrowStep; }

// A private block: 1 MB of address space reserved once, committed from its start as the
// list needs it, so the list never moves.
class PrivateBlock {
  public:
    PrivateBlock() = default;
    PrivateBlock(const PrivateBlock&) = delete;
    PrivateBlock& operator=(const PrivateBlock&) = delete;
    ~PrivateBlock() { Release(); }

    /// Reserve and commit `size` bytes (rounded up to whole steps), zero-filled.
    bool Allocate(uint32_t size) {
        Release();
        void* base = VirtualAlloc(nullptr, ListReserveSize, MEM_RESERVE, PAGE_READWRITE);
        if (base == nullptr) return false;
        committed_ = RoundUpToStep(std::max<uint32_t>(size, 1));
        if (VirtualAlloc(base, committed_, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
            VirtualFree(base, 0, MEM_RELEASE);
            committed_ = 0;
            return false;
        }
        base_ = static_cast<char*>(base);
        return true;
    }
    char* base() const { return base_; }
    uint32_t committed() const { return committed_; }

  private:
    void Release() {
        if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
        base_ = nullptr;
        committed_ = 0;
    }
    char* base_ = nullptr;
    uint32_t committed_ = 0;
};

// A view of a named paging-file mapping; the handle stays open as long as the view.
class SharedView {
  public:
    SharedView() = default;
    SharedView(const SharedView&) = delete;
    SharedView& operator=(const SharedView&) = delete;
    ~SharedView() {
        if (view_ != nullptr) UnmapViewOfFile(view_);
        if (mapping_ != nullptr) CloseHandle(mapping_);
    }

    /// Attach the mapping `name`, or create it with `size` bytes (zero-filled) when no
    /// running process has it. Returns false when neither works.
    bool OpenOrCreate(const char* name, uint32_t size) {
        created_ = false;
        mapping_ = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
        if (mapping_ == nullptr) {
            mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
            if (mapping_ == nullptr) return false;
            // Another shell may have created it between the two calls: then it is theirs.
            created_ = GetLastError() != ERROR_ALREADY_EXISTS;
        }
        view_ = MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, 0);
        if (view_ == nullptr) return false;
        MEMORY_BASIC_INFORMATION info{};
        viewSize_ = VirtualQuery(view_, &info, sizeof info) ? static_cast<uint32_t>(info.RegionSize) : size;
        if (created_) std::memset(view_, 0, size);
        return true;
    }
    char* base() const { return static_cast<char*>(view_); }
    uint32_t viewSize() const { return viewSize_; }
    bool created() const { return created_; }

  private:
    HANDLE mapping_ = nullptr;
    void* view_ = nullptr;
    uint32_t viewSize_ = 0;
    bool created_ = false;
};

// The owners behind the lists, and the process environment as last read.
struct ListStorage {
    PrivateBlock master;
    PrivateBlock alias;
    PrivateBlock history;
    PrivateBlock dirHistory;
    SharedView aliasView;
    SharedView historyView;
    SharedView dirHistoryView;
    VarList env{nullptr, 0, 0, ListEnvironment, nullptr};
    bool envStale = true;
    BOOL(WINAPI* freeEnvironment)(LPCH) = nullptr;
    bool freeLookedUp = false;
};
ListStorage Storage;

// Commit the next step of a private block; the block's reservation bounds `limit`.
bool GrowPrivate(VarList& list) {
    if (VirtualAlloc(list.start + list.capacity, ListGrowStep, MEM_COMMIT, PAGE_READWRITE) == nullptr) return false;
    list.capacity += ListGrowStep;
    if (&list == &Lists.AliasList) Config.AliasSize = list.capacity;
    return true;
}

uint32_t EnvironmentLength(const char* block) {
    const char* p = block;
    while (*p != '\0') p += std::strlen(p) + 1;
    return static_cast<uint32_t>(p - block) + 1;
}

void FreeEnvironmentBlock(char* block) {
    if (!Storage.freeLookedUp) {
        Storage.freeLookedUp = true;
        if (HMODULE kernel = GetModuleHandleA("KERNEL32.DLL")) {
            Storage.freeEnvironment =
                reinterpret_cast<BOOL(WINAPI*)(LPCH)>(reinterpret_cast<void*>(GetProcAddress(kernel, "FreeEnvironmentStringsA")));
        }
    }
    if (block != nullptr && Storage.freeEnvironment != nullptr) Storage.freeEnvironment(block);
}

bool MakePrivate(PrivateBlock& block, VarList& list, uint32_t size, uint32_t limit, VarListKind kind) {
    if (!block.Allocate(size)) return false;
    list.start = block.base();
    list.kind = kind;
    // Lines lists use exactly their configured size; growable lists their committed part.
    list.capacity = (kind == ListLines) ? size : block.committed();
    list.limit = std::max(limit, list.capacity);
    list.grow = (list.limit > list.capacity) ? GrowPrivate : nullptr;
    return true;
}

bool MakeShared(SharedView& view, VarList& list, const char* name, uint32_t size, VarListKind kind) {
    if (!view.OpenOrCreate(name, size)) return false;
    list.start = view.base();
    list.kind = kind;
    // An attached list was sized by the shell that created it; never go past its view.
    list.capacity = view.created() ? size : std::min(size, view.viewSize());
    list.limit = list.capacity;
    list.grow = nullptr;
    return true;
}

// A list of plain lines: private when `local`, else the shared mapping `name`.
bool MakeLinesList(bool local, PrivateBlock& block, SharedView& view, VarList& list, const char* name,
                   uint32_t size, bool& shared) {
    if (local) return MakePrivate(block, list, size, size, ListLines);
    shared = MakeShared(view, list, name, size, ListLines);
    return shared;
}

} // namespace

VarList& EnvList() {
    if (Storage.envStale) RefreshEnvironment();
    return Storage.env;
}

void RefreshEnvironment() {
    char* fresh = GetEnvironmentStringsA();
    if (fresh != nullptr) {
        FreeEnvironmentBlock(Storage.env.start);
        Storage.env.start = fresh;
        Storage.env.capacity = EnvironmentLength(fresh);
        Storage.env.limit = Storage.env.capacity;
    }
    Storage.envStale = false;
}

bool IsProcessEnvironment(const VarList& list) { return &list == &Storage.env; }

int InitMasterEnv() {
    char* env = GetEnvironmentStringsA();
    if (env == nullptr) return 2;
    const uint32_t length = EnvironmentLength(env);
    const bool ok = MakePrivate(Storage.master, Lists.MasterEnv, length, ListReserveSize, ListEnvironment);
    if (ok) std::memcpy(Lists.MasterEnv.start, env, length);
    FreeEnvironmentBlock(env);
    return ok ? 0 : 2;
}

int CreateLists() {
    Config.EnvSize = ListGrowStep;
    bool ok = true;
    if (Config.LocalAliases) {
        ok = MakePrivate(Storage.alias, Lists.AliasList, ListGrowStep, AliasListLimit, ListAlias);
        Config.AliasSize = ListGrowStep;
    } else {
        ok = MakeShared(Storage.aliasView, Lists.AliasList, AliasMappingName, AliasListLimit, ListAlias);
        Lists.AliasShared = ok;
        Config.AliasSize = AliasListLimit;
    }
    ok = ok && MakeLinesList(Config.LocalHistory, Storage.history, Storage.historyView, Lists.HistoryList,
                             HistoryMappingName, Config.History ? Config.History : DefaultHistorySize,
                             Lists.HistoryShared);
    ok = ok && MakeLinesList(Config.LocalDirHistory, Storage.dirHistory, Storage.dirHistoryView, Lists.DirHistoryList,
                             DirHistoryMappingName, Config.DirHistory ? Config.DirHistory : DefaultDirHistorySize,
                             Lists.DirHistoryShared);
    // Start-up normally copies the environment much earlier; make sure it exists.
    if (ok && Lists.MasterEnv.start == nullptr) ok = InitMasterEnv() == 0;
    if (!ok) return ReportError(ErrNotEnoughMemory);

    const char* description = ConfigString(Config.DescriptionName);
    if (description == nullptr || *description == '\0') description = DefaultDescriptionFile;
    FormatToBuffer(Lists.DescriptionFile, "%.*s", DescriptionFileMax, description);

    char comspec[MaxPath + 16];
    FormatToBuffer(comspec, "COMSPEC=%s", Shell.ProgramPath);
    SetEnvVar(comspec);
    return 0;
}

char* GetEnvVar(const char* name) { return FindVar(name, EnvList()); }

char* GetAlias(const char* name) { return FindVar(name, Lists.AliasList); }

int SetEnvVar(char* text) { return SetVar(text, EnvList()); }

int SetVar(char* text, VarList& list) {
    char* value = nullptr;
    if (uint32_t code = NormalizeVarText(text, list.kind, &value)) return ReportError(code, text);

    if (IsProcessEnvironment(list)) {
        char* eq = std::strchr(text[0] == '=' ? text + 1 : text, '=');
        if (eq != nullptr) *eq = '\0';
        // The system's verdict is not reported: a refused name simply stays as it was.
        SetEnvironmentVariableA(text, *value != '\0' ? value : nullptr);
        if (eq != nullptr) *eq = '=';
        Storage.envStale = true;
        return 0;
    }

    uint32_t code = 0;
    if (list.kind == ListAlias) {
        ListLock lock;
        code = StoreInBlock(text, list);
    } else {
        code = StoreInBlock(text, list);
    }
    // Reported only after the lock is gone: an ON ERROR handler may unwind from here.
    return code ? ReportError(code) : 0;
}

ListLock::ListLock() : semaphore_(nullptr), savedIgnoreBreak_(Shell.IgnoreBreak) {
    Shell.IgnoreBreak = 1;
    HANDLE h = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, ListLockName);
    if (h == nullptr) h = CreateSemaphoreA(nullptr, 1, 255, ListLockName);
    semaphore_ = h;
    // A shell that died holding the lock must not stop the others for good: after the
    // wait runs out they go on, and the release below puts the count back.
    if (h != nullptr) WaitForSingleObject(h, ListLockWaitMs);
}

ListLock::~ListLock() {
    if (semaphore_ != nullptr) {
        ReleaseSemaphore(semaphore_, 1, nullptr);
        CloseHandle(semaphore_);
    }
    Shell.IgnoreBreak = savedIgnoreBreak_;
}
