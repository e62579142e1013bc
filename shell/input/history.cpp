/*
 * Records commands and directories in the shell's two history lists, and lists, clears, loads or
 * switches off the command history. That list is one block of NUL-terminated strings laid end to
 * end, closed by an empty string. Lines given to HISTORY or read from a file also go through
 * AddHistory, which refuses everything while Recall.HistoryPosition is set, so both callers set it
 * to -1 first. KEYS ON and OFF work by changing Config.HistMin, the shortest length AddHistory
 * accepts.
 */
#include "shell/input/history.h"

#include <windows.h>

#include <cstring>

#include "shell/config/config.h"
#include "shell/console/screen.h"
#include "shell/core/breaks.h"
#include "shell/core/parser.h"
#include "shell/core/shell_state.h"
#include "shell/files/paths.h"
#include "shell/files/switches.h"
#include "shell/input/editbuf.h"
#include "shell/input/linereader.h"
#include "shell/input/readkey.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

RecallState Recall;

namespace {

constexpr const char* HistoryUsage = "[/AFP /R ?]";
constexpr const char* KeysUsage = "[ON | OFF | LIST]";
// Limits one read, not one entry: a continued line may grow past this until the line buffer is
// full.
constexpr int MaxHistoryRead = 1023;

// The bits follow the order of the letters in the string CmdHistory gives to ParseSwitches, so the
// two must change together.
enum HistorySwitches : uint32_t { HistAdd = 0x1, HistFree = 0x2, HistPause = 0x4, HistRead = 0x8 }; // "AFPR"

int ReadHistoryFile(const char* name) {
    char path[MaxPath + 1];
    char full[MaxPath + 1];
    const char* open = UnquotedFullPath(name, path, full);
    RegisteredReadFile file(open);
    if (file.handle() < 0) {
        // Taken before ReportError, whose own calls could replace the error; it is also the
        // command's result.
        const DWORD error = GetLastError();
        ReportError(error, path);
        return static_cast<int>(error);
    }
    Recall.HistoryPosition = -1;
    char* line = Shell.LineBuffer;
    int used = 0;
    for (;;) {
        // A continued line that fills the buffer is recorded as far as it goes.
        const int room = std::min(MaxHistoryRead, LineBufferSize - 1 - used);
        // A full buffer counts as the end of the line, so what was gathered is recorded and the
        // loop starts afresh. A read that fails with room left ends the loop.
        if (room <= 0 || ReadBatchLine(file.handle(), line + used, room, 0) == 0) {
            if (room > 0) break;
        } else {
            used += static_cast<int>(std::strlen(line + used));
            // A closing escape character joins the line to the next: it is cut off and the next
            // read lands in its place. "copy a" plus the escape character, followed by "b", is
            // recorded as "copy ab".
            if (used > 0 && line[used - 1] == Config.EscapeChar) {
                line[--used] = '\0';
                continue;
            }
        }
        const char* text = SkipBlanks(line);
        if (*text != '\0' && *text != ':') AddHistory(text);
        used = 0;
        line[0] = '\0';
    }
    return 0;
}

// One entry per line, wrapping at the screen width; with `paged` a pause each screenful.
void ListHistory(bool paged, bool numbered) {
    // Zero means no paging; the loop then skips the row count.
    int pageLength = paged ? Console::WindowLastRow() : 0;
    int columns = Console::BufferColumns();
    if (columns <= 0) columns = 80;
    int rows = 0;
    unsigned number = 0;
    const char* block = Lists.HistoryList.start;
    if (block == nullptr) return;
    for (const char* e = block; *e != '\0'; e += std::strlen(e) + 1) {
        if (numbered) {
            PrintFormatted("%5u: %Fs\n", ++number, e);
        } else {
            PutText(e);
            PutNewline();
        }
        if (pageLength <= 0) continue;
        const size_t len = std::strlen(e) + (numbered ? 7 : 0);
        // Rounds up to whole screen rows: at 80 columns an entry of 80 characters takes one row
        // and one of 81 takes two. The 7 above is the width of the "%5u: " prefix.
        rows += len == 0 ? 1 : static_cast<int>((len + static_cast<size_t>(columns) - 1) / static_cast<size_t>(columns));
        if (rows < pageLength) continue;
        rows = 0;
        // Redirected output never stops for a key; the row count has already been restarted.
        if (!HandleIsDevice(1)) continue;
        PutText("Press ESC to quit or another key to continue...");
        if (ReadKey(KeyNoEcho | KeyNewline) == KeyEsc) AbortCommand();
    }
}

} // namespace

void AddHistory(const char* line) {
    // A set position means the line came out of the history, so it is not recorded again.
    if (line == nullptr || Recall.HistoryPosition >= 0) return;
    line = SkipBlanks(line);
    VarList& list = Lists.HistoryList;
    if (list.start == nullptr) return;
    const size_t len = std::strlen(line);
    // Lines starting with '@' stay out of the history, as do those shorter than HistMin. The 2
    // leaves space for the entry's own NUL and the empty string that closes the list.
    if (len == 0 || line[0] == '@' || len < Config.HistMin || len + 2 >= list.capacity) return;
    ListLock lock;
    if (AddLineToBlock(list.start, list.capacity, {line, len}, Config.HistMin)) Recall.HistoryPosition = -1;
}

void AddDirHistory(std::string_view dir) {
    VarList& list = Lists.DirHistoryList;
    // Directories have no minimum length and ignore the recall position; only the size of the list
    // can refuse them.
    if (list.start == nullptr || dir.size() + 2 >= list.capacity) return;
    ListLock lock;
    AddDirToBlock(list.start, list.capacity, dir);
}

void DeleteHistoryEntry(int pos) {
    VarList& list = Lists.HistoryList;
    // `pos` is a byte offset from the start of the list, not an entry number, hence the comparison
    // with the capacity.
    if (list.start == nullptr || pos < 0 || static_cast<uint32_t>(pos) >= list.capacity) return;
    ListLock lock;
    RemoveHistoryEntry(list.start, pos);
}

int CmdHistory(int argc, char** argv) {
    char empty[1] = "";
    char* text = HandlerArguments(argc, argv);
    if (text == nullptr) text = empty;
    uint32_t switches = 0;
    if (ParseSwitches(text, "AFPR", switches, true, HistoryUsage) != 0) return 1;
    text = SkipBlanks(text);
    // The switches are tried in the order free, add, read, and the first one present decides; /F
    // together with /A only clears.
    if (switches & HistFree) {
        ListLock lock;
        // An empty string at the front is enough to empty the list. The recall position goes too,
        // as its offset no longer points at an entry.
        if (Lists.HistoryList.start != nullptr) Lists.HistoryList.start[0] = '\0';
        Recall.HistoryPosition = -1;
        return 0;
    }
    if (switches & HistAdd) {
        Recall.HistoryPosition = -1;
        AddHistory(text);
        return 0;
    }
    if (switches & HistRead) {
        if (*text == '\0') return ReportUsage(HistoryUsage);
        char name[MaxPath + 1];
        char* p = text;
        if (!TakeArgument(p, name, sizeof name)) return ReportUsage(HistoryUsage);
        return ReadHistoryFile(name);
    }
    if (*text != '\0') return ReportUsage(HistoryUsage);
    ListHistory((switches & HistPause) != 0, false);
    return 0;
}

int CmdKeys(int argc, char** argv) {
    char* text = HandlerArguments(argc, argv);
    if (text != nullptr) text = SkipBlanks(text);
    if (text == nullptr || *text == '\0') {
        // The command name as typed.
        const char* name = argv[0];
        size_t n = 0;
        while (name[n] != '\0' && !IsDelimiter(name[n]) && name[n] != Config.SwitchChar) ++n;
        char typed[16];
        if (n >= sizeof typed) n = sizeof typed - 1;
        std::memcpy(typed, name, n);
        typed[n] = '\0';
        // The state is derived from HistMin alone, not from the KEYS variable: any minimum up to
        // 1023 shows as ON.
        PrintFormatted("%s is %s\n", typed, Config.HistMin > 1023 ? "OFF" : "ON");
        return 0;
    }
    char word[8];
    size_t n = 0;
    const char* end = text;
    while (*end != '\0' && !IsDelimiter(*end)) ++end;
    // Just one word of at most 7 characters is accepted, which leaves room for the NUL in `word`.
    if (*SkipBlanks(end) != '\0' || static_cast<size_t>(end - text) >= sizeof word) return ReportUsage(KeysUsage);
    for (const char* s = text; s < end; ++s) word[n++] = UpperChar(*s);
    word[n] = '\0';
    if (std::strcmp(word, "ON") == 0) {
        Config.HistMin = 0;
        char set[] = "KEYS=ON";
        SetEnvVar(set);
    } else if (std::strcmp(word, "OFF") == 0) {
        // With this minimum AddHistory drops every line shorter than 1024 characters. Entries
        // already in the list stay, and KEYS ON sets the minimum to 0 whatever it was before.
        Config.HistMin = 1024;
        char set[] = "KEYS=OFF";
        SetEnvVar(set);
    } else if (std::strcmp(word, "LIST") == 0) {
        ListHistory(false, true);
    } else {
        return ReportUsage(KeysUsage);
    }
    return 0;
}
