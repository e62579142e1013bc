#include "shell/vars/lists.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "shell/config/config.h"
#include "shell/config/setdos.h"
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

    /// Reserve `reserve` bytes and commit `size` of them (rounded up to whole steps),
    /// zero-filled.
    bool Allocate(uint32_t size, uint32_t reserve = ListReserveSize) {
        Release();
        void* base = VirtualAlloc(nullptr, reserve, MEM_RESERVE, PAGE_READWRITE);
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

// The owners behind the lists, and the shell's copy of the process environment.
struct ListStorage {
    PrivateBlock master;
    PrivateBlock alias;
    PrivateBlock history;
    PrivateBlock dirHistory;
    SharedView aliasView;
    SharedView historyView;
    SharedView dirHistoryView;
    // The process environment as the shell knows it: read from the system, then kept in
    // step by every change the shell makes, so a change costs no re-read of the block.
    PrivateBlock envCopy;
    VarList env{nullptr, 0, 0, ListEnvironment, nullptr};
    bool envUnread = true;   // the copy must be read from the system before it is used
    bool envReordered = false; // values are right; order and name case may not be the system's
    // One bit per name hash of every name the copy may hold: most lookups of a name that
    // is not there (a FOR variable, KIVSHARE, an internal variable) end without a scan.
    std::array<uint64_t, 64> envNames{};
    uint32_t envUsed = 0; // bytes in use in the copy, the terminator included
    BOOL(WINAPI* freeEnvironment)(LPCH) = nullptr;
    bool freeLookedUp = false;
};
ListStorage Storage;

// The filter bit of a name (up to its '=', a leading '=' included), by letter case.
uint32_t NameBit(const char* name) {
    uint32_t h = 2166136261u;
    const char* p = name;
    if (*p == '=') h = (h ^ static_cast<unsigned char>(*p++)) * 16777619u;
    for (; *p != '\0' && *p != '='; ++p) h = (h ^ static_cast<unsigned char>(UpperChar(*p))) * 16777619u;
    return (h ^ (h >> 15)) & 4095u;
}

void NoteName(const char* name) {
    const uint32_t bit = NameBit(name);
    Storage.envNames[bit >> 6] |= uint64_t{1} << (bit & 63);
}

bool MayHoldName(const char* name) {
    const uint32_t bit = NameBit(name);
    return (Storage.envNames[bit >> 6] >> (bit & 63)) & 1u;
}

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

bool MakePrivate(PrivateBlock& block, VarList& list, uint32_t size, uint32_t limit, VarListKind kind,
                 uint32_t reserve = ListReserveSize) {
    if (!block.Allocate(size, reserve)) return false;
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
    if (Storage.envUnread || Storage.envReordered) ReadEnvironment();
    return Storage.env;
}

VarList& EnvEntries() {
    if (Storage.envUnread) ReadEnvironment();
    return Storage.env;
}

void RefreshEnvironment() { Storage.envUnread = true; }

void ReadEnvironment() {
    char* fresh = GetEnvironmentStringsA();
    if (fresh == nullptr) return;
    const uint32_t length = EnvironmentLength(fresh);
    // Room for the block and a few changes before the first growth step.
    const uint32_t want = length + ListGrowStep;
    VarList& env = Storage.env;
    bool ok = env.start != nullptr && want <= env.limit;
    while (ok && env.capacity < want) ok = GrowPrivate(env);
    if (!ok) {
        const uint32_t reserve = std::max(ListReserveSize, RoundUpToStep(want * 2));
        ok = MakePrivate(Storage.envCopy, env, want, reserve, ListEnvironment, reserve);
    }
    if (ok) {
        std::memcpy(env.start, fresh, length);
        Storage.envUsed = length;
        Storage.envNames.fill(0);
        for (const char* e = env.start; *e != '\0'; e += std::strlen(e) + 1) NoteName(e);
        Storage.envUnread = false;
        Storage.envReordered = false;
    }
    FreeEnvironmentBlock(fresh);
}

void SetProcessVariable(const char* name, const char* value) {
    const bool set = SetEnvironmentVariableA(name, value != nullptr && *value != '\0' ? value : nullptr) != FALSE;
    if (Storage.envUnread) return;
    std::string text(name);
    text += '=';
    if (value != nullptr) text += value;
    // Deleting a name the system never had fails, and leaves both sides as they were.
    const bool deleting = value == nullptr || *value == '\0';
    // The copy's order is the shell's own: the name changed last comes first, where the
    // next lookups (a loop's variables) find it at once.
    if ((!set && !deleting) || StoreAtFront(text.c_str(), Storage.env, Storage.envUsed) != 0) {
        Storage.envUnread = true;
        return;
    }
    if (!deleting) NoteName(name);
    Storage.envReordered = true;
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
    SetDescriptionFileName(Lists.DescriptionFile); // the name SETDOS /D shows and changes

    char comspec[MaxPath + 16];
    FormatToBuffer(comspec, "COMSPEC=%s", Shell.ProgramPath);
    SetEnvVar(comspec);
    return 0;
}

char* GetEnvVar(const char* name) {
    VarList& env = EnvEntries();
    if (!Storage.envUnread && !MayHoldName(name)) return nullptr;
    return FindVar(name, env);
}

char* GetAlias(const char* name) { return FindVar(name, Lists.AliasList); }

int SetEnvVar(char* text) { return SetVar(text, EnvEntries()); }

int SetVar(char* text, VarList& list) {
    char* value = nullptr;
    if (uint32_t code = NormalizeVarText(text, list.kind, &value)) return ReportError(code, text);

    if (IsProcessEnvironment(list)) {
        char* eq = std::strchr(text[0] == '=' ? text + 1 : text, '=');
        if (eq != nullptr) *eq = '\0';
        // The system's verdict is not reported: a refused name simply stays as it was.
        SetProcessVariable(text, value);
        if (eq != nullptr) *eq = '=';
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
