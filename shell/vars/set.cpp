#include "shell/vars/set.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/config/config.h"
#include "shell/core/breaks.h"
#include "shell/core/parser.h"
#include "shell/core/shell_state.h"
#include "shell/files/paging.h"
#include "shell/files/paths.h"
#include "shell/input/linereader.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

namespace {

constexpr const char* SetUsage = "[/PR ?] name=value";
constexpr const char* UnsetUsage = "[/Q] name...";
constexpr uint32_t ErrInvalidParameter = 87;
constexpr size_t ReadLineBufferSize = 2048; // lines read by /R: at most 2047 characters

// Switch bits: bit n is the n-th letter of the command's allowed string.
enum SetSwitches : uint32_t { SetMaster = 0x1, SetPause = 0x2, SetRead = 0x4 };   // "MPR"
enum UnsetSwitches : uint32_t { UnsetMaster = 0x1, UnsetQuiet = 0x2 };            // "MQ"

// True when the command word of `cmd` is `name` (case-insensitive).
bool InvokedAs(const char* cmd, const char* name) {
    size_t n = std::strlen(name);
    for (size_t i = 0; i < n; ++i) {
        if (UpperChar(cmd[i]) != name[i]) return false;
    }
    const char c = cmd[n];
    return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
}

// Take the leading switch words off `text`, setting bit n for the n-th letter of
// `allowed`. A letter outside it is reported as an invalid parameter; returns false then.
bool TakeSwitches(char* text, const char* allowed, uint32_t& mask) {
    mask = 0;
    while (text[0] == Config.SwitchChar && text[0] != '\0') {
        char* p = text + 1;
        char* end = p;
        while (!IsDelimiter(*end) && *end != Config.SwitchChar) ++end;
        for (; p < end; ++p) {
            const char* hit = std::strchr(allowed, UpperChar(*p));
            if (hit == nullptr) {
                if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
                    std::string word(text, end);
                    ReportError(ErrInvalidParameter, word.c_str());
                    return false;
                }
                break; // any other character ends the word silently
            }
            mask |= 1u << (hit - allowed);
        }
        char* rest = (*end == Config.SwitchChar) ? end : SkipDelimiters(end);
        std::memmove(text, rest, std::strlen(rest) + 1);
    }
    return true;
}

// Listing lines go through the shell's paged output: with /P they pause after each
// screenful (on the console only), and long entries wrap at the screen width.
struct ListingOutput {
    ListingOutput() { ResetPaging(); }
    void StartPaging() { PageByScreen(); }
    void Line(const char* text) { PrintPagedText(text, 0); }
};

int ListEntries(const VarList& list, bool alias, ListingOutput& out) {
    bool any = false;
    for (char* e = list.start; e != nullptr && *e != '\0'; e = NextEntry(e)) {
        if (*e == '=') continue;
        out.Line(e);
        any = true;
    }
    if (alias && !any) return ReportError(ErrNoAliases);
    return 0;
}

// Store every definition of one file. Returns 0, or the first error's result.
int ReadDefinitions(const char* name, VarList& (*target)()) {
    char path[MaxPath + 1];
    char full[MaxPath + 1];
    const char* open = UnquotedFullPath(name, path, full);

    RegisteredReadFile file(open);
    if (file.handle() < 0) return ReportError(GetLastError(), path);
    char line[ReadLineBufferSize];
    size_t used = 0;
    for (;;) {
        const size_t room = ReadLineBufferSize - 1 - used;
        if (room == 0 || ReadBatchLine(file.handle(), line + used, static_cast<int>(room), 0) == 0) {
            // A full buffer ends a continued line; the end of the file drops it.
            if (room != 0) break;
        } else {
            char* part = line + used;
            char* text = part;
            while (IsBlank(*text)) ++text;
            if (text != part) std::memmove(part, text, std::strlen(text) + 1);
            used += std::strlen(part);
            if (used > 0 && line[used - 1] == Config.EscapeChar && used < ReadLineBufferSize - 1) {
                line[--used] = '\0';
                continue;
            }
        }
        if (used > 0 && line[0] != ':') {
            if (int result = SetVar(line, target())) return result;
        }
        used = 0;
    }
    return 0;
}

VarList& ProcessEnvironment() { return EnvEntries(); }
VarList& MasterEnvironment() { return Lists.MasterEnv; }
VarList& AliasTarget() { return Lists.AliasList; }

// True when `text` holds a second word.
bool HasSecondWord(char* text) { return *SkipDelimiters(QuotedWordEnd(text)) != '\0'; }

} // namespace

int CmdSet(int argc, char** argv) {
    const bool environment = InvokedAs(argv[0], "SET");
    char empty[1] = "";
    char* text = argc > 1 ? argv[1] : empty;
    uint32_t switches = 0;
    if (!TakeSwitches(text, "MPR", switches)) return ReportUsage(SetUsage);
    const bool master = environment && (switches & SetMaster);
    VarList& (*target)() = !environment ? AliasTarget : master ? MasterEnvironment : ProcessEnvironment;

    ListingOutput out;
    if (switches & SetPause) out.StartPaging();

    if (switches & SetRead) {
        if (*text == '\0') return ReportUsage(SetUsage);
        for (char* p = text; *p != '\0'; p = SkipDelimiters(p)) {
            char* end = QuotedWordEnd(p);
            std::string name(p, end);
            p = end;
            if (int result = ReadDefinitions(name.c_str(), target)) return result;
        }
        return 0;
    }

    // A listing shows the environment in the system's own order.
    if (*text == '\0') return ListEntries(target == ProcessEnvironment ? EnvList() : target(), !environment, out);

    if (std::strchr(text, '=') != nullptr || ((!environment || master) && HasSecondWord(text))) {
        return SetVar(text, target());
    }
    const char* value = FindVar(text, target());
    if (value == nullptr) return ReportError(environment ? ErrNotInEnvironment : ErrNotAlias, text);
    out.Line(value);
    return 0;
}

int CmdUnset(int argc, char** argv) {
    const bool environment = InvokedAs(argv[0], "UNSET");
    if (argc < 2) return ReportUsage(UnsetUsage);
    char* text = argv[1];
    uint32_t switches = 0;
    if (!TakeSwitches(text, "MQ", switches) || *text == '\0') return ReportUsage(UnsetUsage);
    const bool master = environment && (switches & UnsetMaster);
    VarList& (*target)() = !environment ? AliasTarget : master ? MasterEnvironment : ProcessEnvironment;

    int result = 0;
    for (char* p = text; *p != '\0'; p = SkipDelimiters(p)) {
        char* end = QuotedWordEnd(p);
        std::string name(p, end);
        p = end;
        if (name == "*") {
            VarList& list = target();
            if (IsProcessEnvironment(list)) {
                // Names first, then deletions: the block is read afresh after each change.
                std::vector<std::string> names;
                for (char* e = list.start; *e != '\0'; e = NextEntry(e)) {
                    if (*e == '=') continue;
                    const char* eq = std::strchr(e, '=');
                    names.emplace_back(e, eq ? static_cast<size_t>(eq - e) : std::strlen(e));
                }
                for (std::string& n : names) {
                    if (SetVar(n.data(), target())) result = 2;
                }
            } else if (list.kind == ListAlias) {
                ListLock lock;
                ClearList(list);
            } else {
                ClearList(list);
            }
            break;
        }
        // A bare name: "a=b" names "a".
        const size_t eq = name.find('=', 1);
        if (eq != std::string::npos) name.resize(eq);
        if (FindVar(name.c_str(), target()) == nullptr) {
            result = 2;
            if (!(switches & UnsetQuiet)) ReportError(environment ? ErrNotInEnvironment : ErrNotAlias, name.c_str());
            continue;
        }
        if (SetVar(name.data(), target())) result = 2;
    }
    return result;
}
