// ankren, the list keeper: while it is loaded it holds the shell's three shared list
// mappings open, so that aliases and histories survive when no shell runs. Started plainly
// it launches a detached copy of itself that holds the lists until "ankren /U" tells it to
// let go. It opens the mappings by name only and never looks inside them.
#include <windows.h>

#include <string_view>

#include "keeper/keeper_names.h"
#include "shell/vars/list_names.h"

namespace {

enum ExitCodes : int {
    ExitDone = 0,            // loaded, unloaded, or nothing to unload
    ExitNoSentinel = 8,      // resident copy: the sentinel could not be made its own
    ExitFailed = 16,         // load failed, or no shared lists to hold
    ExitAlreadyLoaded = 255,
};

// The resident copy's exit code when unloaded: one bit for each mapping it could not open.
enum MissingListBits : int {
    MissingHistory = 1,
    MissingAlias = 2,
    MissingDirHistory = 4,
};

constexpr DWORD ConfirmWaitMs = 10000;

constexpr std::string_view Banner = "2.51 for Windows NT.\nKeeps the kiv shells' shared lists while no shell runs.\r\n";
constexpr std::string_view MsgUnloaded = "unloaded\r\n";
constexpr std::string_view MsgNotLoaded = "not loaded\r\n";
constexpr std::string_view MsgAlreadyLoaded = "already loaded\r\n";
constexpr std::string_view MsgNoLists = "- no shared lists found\r\n";
constexpr std::string_view MsgLoaded = "loaded\r\n";
constexpr std::string_view MsgLoadFailed = "load failed\r\n";

// Owns one kernel handle; the open and create calls give nullptr on failure.
class OwnedHandle {
  public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE h) : h_(h) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { Reset(); }
    void Reset(HANDLE h = nullptr) {
        if (h_ != nullptr) CloseHandle(h_);
        h_ = h;
    }
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

  private:
    HANDLE h_ = nullptr;
};

// A view of a list mapping, held as long as the object.
class HeldView {
  public:
    HeldView() = default;
    HeldView(const HeldView&) = delete;
    HeldView& operator=(const HeldView&) = delete;
    ~HeldView() {
        if (view_ != nullptr) UnmapViewOfFile(view_);
    }
    bool Map(HANDLE mapping) {
        view_ = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
        return view_ != nullptr;
    }

  private:
    void* view_ = nullptr;
};

/// Writes "ANKREN " and `text` to standard output in one piece; a copy without an output
/// (the detached one) writes nothing.
void Say(std::string_view text) {
    constexpr std::string_view Name = "ANKREN ";
    char line[Name.size() + Banner.size()];
    if (text.size() > sizeof line - Name.size()) text = text.substr(0, sizeof line - Name.size());
    Name.copy(line, Name.size());
    text.copy(line + Name.size(), text.size());
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(out, line, static_cast<DWORD>(Name.size() + text.size()), &written, nullptr);
}

/// True for "/U" in either case; only this exact word unloads.
bool IsUnloadSwitch(const char* arg) {
    return arg != nullptr && arg[0] == '/' && (arg[1] == 'U' || arg[1] == 'u') && arg[2] == '\0';
}

/// The resident copy: hold every list mapping that exists until the sentinel is signalled.
int StayResident(OwnedHandle& launch) {
    struct List {
        const char* name;
        int missingBit;
        OwnedHandle mapping;
        HeldView view;
    } lists[] = {
        {HistoryMappingName, MissingHistory, {}, {}},
        {AliasMappingName, MissingAlias, {}, {}},
        {DirHistoryMappingName, MissingDirHistory, {}, {}},
    };
    int missing = 0;
    bool holding = false;
    for (List& l : lists) {
        l.mapping.Reset(OpenFileMappingA(FILE_MAP_WRITE, FALSE, l.name));
        if (!l.mapping) {
            missing |= l.missingBit;
            continue;
        }
        if (l.view.Map(l.mapping.get())) holding = true;
    }
    if (!holding) return missing;

    // The sentinel is made before the launcher is told, so that "loaded" always means a
    // later "ankren" or "ankren /U" finds it. A sentinel that exists already belongs to a
    // copy that holds the lists itself: this one must not wait as well, or one unload
    // would leave a keeper behind.
    OwnedHandle sentinel(CreateEventA(nullptr, FALSE, FALSE, SentinelEventName));
    const bool ours = sentinel && GetLastError() != ERROR_ALREADY_EXISTS;
    if (sentinel) SetEvent(launch.get());
    launch.Reset();
    if (!ours) return ExitNoSentinel;
    WaitForSingleObject(sentinel.get(), INFINITE);
    return missing;
}

/// The launcher: start the resident copy and wait for it to confirm that it holds the lists.
int Launch(const char* self) {
    // Held until this process ends, so the lists live on while the copy takes over.
    OwnedHandle lists[] = {
        OwnedHandle(OpenFileMappingA(FILE_MAP_WRITE, FALSE, AliasMappingName)),
        OwnedHandle(OpenFileMappingA(FILE_MAP_WRITE, FALSE, HistoryMappingName)),
        OwnedHandle(OpenFileMappingA(FILE_MAP_WRITE, FALSE, DirHistoryMappingName)),
    };
    if (!lists[0] && !lists[1] && !lists[2]) {
        Say(MsgNoLists);
        return ExitFailed;
    }
    OwnedHandle launch(CreateEventA(nullptr, FALSE, FALSE, LaunchEventName));
    if (!launch || *self == '\0') {
        Say(MsgLoadFailed);
        return ExitFailed;
    }
    // The program is named apart from a quoted command line: an unquoted path with blanks
    // could otherwise start some other program found at one of its blanks.
    char commandLine[MAX_PATH + 3];
    const std::string_view path(self);
    commandLine[0] = '"';
    path.copy(commandLine + 1, path.size());
    commandLine[path.size() + 1] = '"';
    commandLine[path.size() + 2] = '\0';
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(self, commandLine, nullptr, nullptr, FALSE, DETACHED_PROCESS | NORMAL_PRIORITY_CLASS, nullptr,
                        nullptr, &startup, &process)) {
        Say(MsgLoadFailed);
        return ExitFailed;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const bool confirmed = WaitForSingleObject(launch.get(), ConfirmWaitMs) == WAIT_OBJECT_0;
    launch.Reset();
    Say(confirmed ? MsgLoaded : MsgLoadFailed);
    return confirmed ? ExitDone : ExitFailed;
}

} // namespace

int main(int argc, char** argv) {
    char self[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) self[0] = '\0'; // a cut path would start something else
    Say(Banner);

    OwnedHandle sentinel(OpenEventA(EVENT_ALL_ACCESS, FALSE, SentinelEventName));
    if (argc > 1 && IsUnloadSwitch(argv[1])) {
        if (sentinel) {
            SetEvent(sentinel.get());
            sentinel.Reset();
            Say(MsgUnloaded);
        } else {
            Say(MsgNotLoaded);
        }
        return ExitDone;
    }
    if (sentinel) {
        sentinel.Reset();
        Say(MsgAlreadyLoaded);
        return ExitAlreadyLoaded;
    }
    OwnedHandle launch(OpenEventA(EVENT_ALL_ACCESS, FALSE, LaunchEventName));
    if (launch) return StayResident(launch);
    return Launch(self);
}
