/*
 * Looks each name up in the environment list and then among the aliases, edits a local copy of the
 * entry found, and stores the result in the list it came from. The list entry itself is not
 * touched while the user types. A name that fails does not stop the ones after it; it only turns
 * the final result into 2.
 */
#include "shell/vars/eset.h"

#include <cstring>

#include "shell/console/screen.h"
#include "shell/core/parser.h"
#include "shell/core/shell_state.h"
#include "shell/files/switches.h"
#include "shell/input/editor.h"
#include "shell/input/linereader.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

namespace {

constexpr const char* EsetUsage = "[/A] name...";
constexpr int EsetBufferSize = 2048; // the whole name=value, at most 2047 characters

enum EsetSwitches : uint32_t { EsetAliases = 0x1, EsetMaster = 0x2 }; // "AM"

// Let the user edit the value of the entry `entry` (name=value) of `list` and store it.
int EditEntry(const char* entry, VarList& list) {
    char buffer[EsetBufferSize];
    std::strncpy(buffer, entry, EsetBufferSize - 1);
    // strncpy adds no NUL when the entry fills the space.
    buffer[EsetBufferSize - 1] = '\0';
    char* eq = std::strchr(buffer, '=');
    if (eq == nullptr) return 2;
    const int prefix = static_cast<int>(eq + 1 - buffer);
    Console::WriteConsoleText(std::string_view(buffer, static_cast<size_t>(prefix)));
    // With PATH= in front, prefix is 5 and the limit 2042; the name stays outside the editor's
    // range.
    const int max = EsetBufferSize - 1 - prefix;
    if (LineReader.editLine != nullptr) {
        LineReader.editLine(buffer + prefix, max, EditKeepText);
    } else {
        EditLine(buffer + prefix, max, EditKeepText);
    }
    return SetVar(buffer, list) != 0 ? 2 : 0;
}

} // namespace

int CmdEset(int argc, char** argv) {
    char* text = HandlerArguments(argc, argv);
    if (text == nullptr) return ReportUsage(EsetUsage);
    uint32_t switches = 0;
    if (ParseSwitches(text, "AM", switches, true, EsetUsage) != 0) return 1;
    text = SkipBlanks(text);
    if (*text == '\0') return ReportUsage(EsetUsage);
    const bool aliasesOnly = (switches & EsetAliases) != 0;
    int result = 0;
    char name[MaxPath + 1];
    for (char* p = text; TakeArgument(p, name, sizeof name);) {
        VarList* list = nullptr;
        const char* entry = nullptr;
        if (!aliasesOnly) {
            // Not reached with /A, so /A wins when both switches are given.
            list = (switches & EsetMaster) ? &Lists.MasterEnv : &EnvList();
            entry = FindEntry(name, *list);
        }
        // Without /A this is the fallback, so a variable hides an alias of the same name.
        if (entry == nullptr) {
            list = &Lists.AliasList;
            entry = FindEntry(name, *list);
        }
        if (entry == nullptr) {
            ReportError(aliasesOnly ? ErrNotAlias : ErrNotInEnvironment, name);
            result = 2;
            continue;
        }
        if (EditEntry(entry, *list) != 0) result = 2;
    }
    return result;
}
