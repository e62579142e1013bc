/*
 * Reads and rewrites the per-directory text files that tie a description to a file name, and runs
 * the DESCRIBE command on top of them. Pure line functions split, search and rebuild the text;
 * UpdateDescriptions drives them by mode bits, and the get, set, purge and single copy calls are
 * thin wrappers over it. CopyDescriptions takes a batch route but ends in the same sequence: open
 * exclusively, rewrite in memory, write back, finish. The source text is read and its handle
 * closed before the target is opened, because both may be one file.
 */
#include "shell/files/descriptions.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "shell/config/config.h"
#include "shell/config/setdos.h"
#include "shell/core/breaks.h"
#include "shell/core/redirect.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/files/find.h"
#include "shell/files/paths.h"
#include "shell/files/ranges.h"
#include "shell/files/switches.h"
#include "shell/files/wildcard.h"
#include "shell/input/editor.h"
#include "shell/input/linereader.h"
#include "shell/text/chars.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"

namespace {

// Limit for parsing a whole directory; a single read through UpdateDescriptions stops at
// DescriptionTextMax, 511 instead of 512.
constexpr size_t MaxDescription = 512;
constexpr char CtrlD = 0x04;
constexpr char CtrlZ = 0x1A;
constexpr DWORD ErrFileNotFound = 2;
constexpr DWORD ErrNoMemory = 8;
constexpr const char* DescribeUsage = "?...";

// Builds the key for the maps in this code. Lookups ignore case only because both the stored and
// the sought name pass through here, so users of the ParseDescriptionFile table must upper-case
// their names too.
std::string UpperName(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
    return key;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Contents up to the first Ctrl-Z.
std::string_view UpToCtrlZ(std::string_view contents) {
    const size_t z = contents.find(CtrlZ);
    return z == std::string_view::npos ? contents : contents.substr(0, z);
}

// The next line of `contents` at `pos` (without its line end); `pos` moves past the end.
std::string_view NextLine(std::string_view contents, size_t& pos) {
    size_t eol = contents.find_first_of("\r\n", pos);
    if (eol == std::string_view::npos) eol = contents.size();
    std::string_view line = contents.substr(pos, eol - pos);
    pos = eol;
    // CR LF counts as one line end, and a lone CR or LF also ends a line. For "a\r\nb" pos goes
    // from 0 to 3, then to 4. Each call passes a line end or reaches the size, so loops on pos <
    // size terminate.
    if (pos < contents.size() && contents[pos] == '\r') ++pos;
    if (pos < contents.size() && contents[pos] == '\n') ++pos;
    return line;
}

// The file `name` in the directory of `path`, into a std::string.
std::string DescriptionFileOf(std::string_view path) {
    std::string file(PathPart(path));
    file += CurrentDescriptionName();
    return file;
}

// Read a whole description file (read sharing only, so no writer changes it meanwhile).
// False when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& contents) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::array<char, 4096> block{};
    DWORD got = 0;
    while (ReadFile(h, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0)
        contents.append(block.data(), got);
    CloseHandle(h);
    return true;
}

// The read-out form of a remainder: leading blanks and tabs dropped, up to a line end,
// Ctrl-D or Ctrl-Z, at most `max` characters.
std::string_view VisibleDescription(std::string_view remainder, size_t max) {
    size_t start = 0;
    while (start < remainder.size() && (remainder[start] == ' ' || remainder[start] == '\t')) ++start;
    size_t end = start;
    while (end < remainder.size() && end - start < max && remainder[end] != CtrlD && remainder[end] != CtrlZ &&
           !IsLineEnd(remainder[end]))
        ++end;
    return remainder.substr(start, end - start);
}

// Copies as much as fits and always terminates a non-empty buffer. An empty span is accepted
// because callers of UpdateDescriptions may leave `out` at its default.
void CopyOut(std::span<char> out, std::string_view text) {
    if (out.empty()) return;
    const size_t n = std::min(text.size(), out.size() - 1);
    std::memcpy(out.data(), text.data(), n);
    out[n] = '\0';
}

// Owner of a raw file handle.
struct RawFile {
    HANDLE h = INVALID_HANDLE_VALUE;
    RawFile() = default;
    // Copying is barred because two owners would close the same handle twice.
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;
    ~RawFile() { close(); }
    void close() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        // Resetting the handle lets Finish close early while the destructor, which also covers the
        // error returns, does nothing the second time.
        h = INVALID_HANDLE_VALUE;
    }
};

bool WriteAll(HANDLE h, std::string_view data) {
    while (!data.empty()) {
        DWORD done = 0;
        // WriteFile may take only part of the data, so the loop goes on with the rest. A success
        // that wrote nothing counts as a failure, else the loop would never end.
        if (!WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &done, nullptr) || done == 0) return false;
        data.remove_prefix(done);
    }
    return true;
}

// One description file opened for a change: read whole, written back from the first byte
// that changed, deleted when it ends up empty, hidden when this change created it.
struct DescriptionFileUpdate {
    std::string file;
    RawFile f;
    bool created = false;
    std::string contents; // what the file holds; the caller edits it
    std::string before;   // as read

    /// 0 with the contents read; -1 when the file is missing and nothing is to be written
    /// (nothing to remove from it); else the system error code.
    int Open(std::string name, bool writing) {
        file = std::move(name);
        // Share mode 0 keeps others out from the read to the write back, so no change of theirs is
        // lost in between. OPEN_ALWAYS is used only when there is an entry to add; a pure removal
        // must not create a file.
        f.h = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, writing ? OPEN_ALWAYS : OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f.h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            return !writing && (error == ErrFileNotFound || error == ERROR_PATH_NOT_FOUND) ? -1 : static_cast<int>(error);
        }
        // Must come straight after the successful open: with OPEN_ALWAYS the last error is then
        // ERROR_ALREADY_EXISTS if the file was there. OPEN_EXISTING gives no such signal, hence
        // the test of `writing`.
        created = writing && GetLastError() != ERROR_ALREADY_EXISTS;
        std::array<char, 4096> block{};
        DWORD got = 0;
        while (ReadFile(f.h, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0)
            contents.append(block.data(), got);
        before = contents;
        return 0;
    }

    /// Write the changed contents back; only the text from the first change on is written.
    int WriteBack() {
        // Length of the common start of old and new text. With "a x\r\nb y\r\n" cut down to "a
        // x\r\n", same is 5: nothing is written and the file is truncated at 5.
        size_t same = 0;
        const size_t limit = std::min(before.size(), contents.size());
        while (same < limit && before[same] == contents[same]) ++same;
        LONG high = 0;
        // The read loop left the file pointer at the end, so it must be moved back. The returned
        // value alone can be a valid low half of a position, so the last error decides.
        if (SetFilePointer(f.h, static_cast<LONG>(same), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
            GetLastError() != NO_ERROR)
            return static_cast<int>(GetLastError());
        if (!WriteAll(f.h, std::string_view(contents).substr(same))) return static_cast<int>(GetLastError());
        // Cuts off what remains of the old text when the new text is shorter.
        if (!SetEndOfFile(f.h)) return static_cast<int>(GetLastError());
        return 0;
    }

    /// Close the file; delete it when empty, hide it when this change created it.
    void Finish() {
        // The handle must go first: it was opened without sharing, so the deletion below would
        // fail while it is open.
        f.close();
        if (contents.empty()) {
            SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(file.c_str());
        } else if (created) {
            // Only a file created by this update is hidden; one that already existed keeps its
            // attributes.
            SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
        }
    }
};

} // namespace

// For `"a b" text` the closing quote is at 4, so name is `a b` and remainder is 6. When the
// closing quote is missing, name and remainder are left unset, so callers must test the result
// first. The views point into `line` and live no longer than its text.
bool SplitDescriptionLine(std::string_view line, std::string_view& name, size_t& remainder, bool& separated) {
    separated = false;
    size_t after;
    if (!line.empty() && line[0] == '"') {
        const size_t close = line.find('"', 1);
        if (close == std::string_view::npos) return false;
        name = line.substr(1, close - 1);
        after = close + 1;
    } else {
        after = 0;
        while (after < line.size() && line[after] != ' ' && line[after] != '\t' && !IsLineEnd(line[after])) ++after;
        name = line.substr(0, after);
    }
    if (after < line.size() && (line[after] == ' ' || line[after] == '\t')) {
        separated = true;
        // Takes just one blank. Further ones stay in the remainder: reading drops them, while
        // copying an entry carries them along.
        ++after;
    }
    remainder = after;
    return !name.empty();
}

bool ParseDescriptionLine(std::string_view line, std::string_view& name, std::string_view& description) {
    description = {};
    size_t rest = 0;
    bool separated = false;
    if (!SplitDescriptionLine(line, name, rest, separated)) return false;
    if (!separated) return line[0] == '"'; // a plain name needs its blank; a quoted one stands alone
    description = VisibleDescription(line.substr(rest), MaxDescription);
    return true;
}

std::unordered_map<std::string, std::string> ParseDescriptionFile(std::string_view contents) {
    std::unordered_map<std::string, std::string> table;
    contents = UpToCtrlZ(contents);
    size_t pos = 0;
    while (pos < contents.size()) {
        std::string_view name, description;
        if (ParseDescriptionLine(NextLine(contents, pos), name, description))
            table.emplace(UpperName(name), std::string(description));
    }
    return table;
}

// The remainder is a view into `contents`, which must outlive it, and is left untouched when
// nothing is found. It still holds the extension, so callers either trim it for display or pass it
// on whole.
bool FindDescriptionEntry(std::string_view contents, std::string_view name, std::string_view& remainder) {
    contents = UpToCtrlZ(contents);
    size_t pos = 0;
    while (pos < contents.size()) {
        const std::string_view line = NextLine(contents, pos);
        std::string_view lineName;
        size_t rest = 0;
        bool separated = false;
        if (!SplitDescriptionLine(line, lineName, rest, separated)) continue;
        if (!separated && line[0] != '"') continue;
        if (!EqualsNoCase(lineName, name)) continue;
        remainder = line.substr(rest);
        return true;
    }
    return false;
}

// The result starts with the Ctrl-D itself, so it can be appended directly to a new description:
// "Budget", Ctrl-D, "x" gives Ctrl-D, "x".
std::string_view DescriptionExtension(std::string_view remainder) {
    for (size_t i = 0; i < remainder.size(); ++i) {
        const char c = remainder[i];
        if (c == CtrlD) return remainder.substr(i);
        if (c == CtrlZ || IsLineEnd(c)) break;
    }
    return {};
}

std::string DescriptionEntryLine(std::string_view name, std::string_view description, std::string_view keep) {
    size_t keepEnd = 0;
    while (keepEnd < keep.size() && !IsLineEnd(keep[keepEnd]) && keep[keepEnd] != CtrlZ) ++keepEnd;
    std::string line;
    // The extra 5 covers two quotes, the blank and CR LF.
    line.reserve(name.size() + description.size() + keepEnd + 5);
    // Without quotes a name with a blank would be cut at that blank when the line is read back.
    const bool quoted = name.find(' ') != std::string_view::npos;
    if (quoted) line += '"';
    line += name;
    if (quoted) line += '"';
    line += ' ';
    line += description;
    line += keep.substr(0, keepEnd);
    line += "\r\n";
    return line;
}

bool RewriteDescriptions(std::string& contents, std::string_view target,
                         const std::function<bool(std::string_view)>& vanished, std::string_view append) {
    // New entries go at the end, and readers stop at a Ctrl-Z, so anything appended after one
    // would never be found.
    const size_t z = contents.find(CtrlZ);
    bool changed = false;
    if (z != std::string::npos) {
        contents.resize(z);
        changed = true;
    }
    std::string kept;
    kept.reserve(contents.size() + append.size() + 2);
    size_t pos = 0;
    while (pos < contents.size()) {
        size_t end = contents.find('\n', pos);
        end = end == std::string::npos ? contents.size() : end + 1;
        const std::string_view line(contents.data() + pos, end - pos);
        std::string_view name;
        size_t rest = 0;
        bool separated = false;
        bool drop = false;
        // An empty target matches nothing, which lets a purge or a batch copy rely on `vanished`
        // alone. Lines without a name are kept as they are.
        if (SplitDescriptionLine(line, name, rest, separated))
            drop = (!target.empty() && EqualsNoCase(name, target)) || (vanished && vanished(name));
        if (drop) {
            changed = true;
        } else {
            kept.append(line);
        }
        pos = end;
    }
    if (!append.empty()) {
        // Without this, appending "b y" to a file ending in "a x" would make a single line of
        // both.
        if (!kept.empty() && kept.back() != '\n') kept += "\r\n";
        kept.append(append);
        changed = true;
    }
    if (changed) contents.swap(kept);
    return changed;
}

const char* CurrentDescriptionName() { return DescriptionFileName(); }

const char* ListingDescriptionName() {
    const char* name = ConfigString(Config.DescriptionName);
    return name != nullptr && *name != '\0' ? name : CurrentDescriptionName();
}

int UpdateDescriptions(const char* first, const char* second, uint32_t mode, std::span<char> out) {
    // Empties `out` before any return, so a disabled setting, a missing file and a missing entry
    // all read as no description.
    CopyOut(out, "");
    if (Config.Descriptions == 0 && !(mode & DescAlways)) return 0;
    const bool purge = (mode & DescPurge) != 0;
    const bool write = (mode & DescWrite) != 0;
    std::string source;
    std::string_view remainder;
    bool found = false;
    if ((mode & DescRead) && first != nullptr && *first != '\0') {
        if (ReadWholeFile(DescriptionFileOf(first), source))
            found = FindDescriptionEntry(source, NamePart(first), remainder);
        if (!write && !purge) {
            if (found) CopyOut(out, VisibleDescription(remainder, DescriptionTextMax));
            return 0;
        }
    }
    if (!write && !purge) return 0;
    if (second == nullptr) second = "";

    // What the new entry holds: its name, its description and the text kept after it.
    std::string_view targetPath, name, description, keep;
    if (mode & DescText) {
        if (first == nullptr) return 0;
        targetPath = first;
        name = NamePart(first);
        description = second;
        // A new text replaces only the visible part; the extension of the old entry is carried
        // over. A copy instead keeps the whole remainder, description and extension together.
        if (found) keep = DescriptionExtension(remainder);
    } else {
        targetPath = second;
        name = NamePart(second);
        if (found) keep = remainder;
    }
    // A purge alone has no target entry, so no line is dropped by name.
    if (!write) name = {};
    const bool textGiven = (mode & DescText) && !description.empty();
    // Copying from a file without an entry leaves the target's own entry alone. An empty new text
    // for a file without one stops here too, unless a purge is asked for.
    if (!found && !textGiven && !purge) return 0;
    // Stays empty when there is neither text nor extension. The update then only removes the old
    // line, and the file is not created for it.
    const std::string entry = write && (!description.empty() || !keep.empty())
                                  ? DescriptionEntryLine(name, description, keep)
                                  : std::string();

    DescriptionFileUpdate update;
    if (int rc = update.Open(DescriptionFileOf(targetPath), !entry.empty()); rc != 0) return rc < 0 ? 0 : rc;

    const std::string dir(PathPart(targetPath));
    std::function<bool(std::string_view)> vanished;
    std::string probe;
    if (purge) {
        vanished = [&](std::string_view lineName) {
            probe.assign(dir);
            probe.append(lineName);
            if (GetFileAttributesA(probe.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
            // Only "file not found" counts as vanished. Any other failure, such as denied access,
            // says nothing about the file, so its entry stays.
            return GetLastError() == ErrFileNotFound;
        };
    }
    if (RewriteDescriptions(update.contents, name, vanished, entry)) {
        if (int rc = update.WriteBack()) return rc;
    }
    update.Finish();
    return 0;
}

int GetDescription(const char* file, std::span<char> text) {
    return UpdateDescriptions(file, nullptr, DescRead | DescAlways, text);
}

int CopyDescription(const char* source, const char* target) {
    // Without DescAlways this does nothing when the Descriptions setting is No.
    return UpdateDescriptions(source, target, DescRead | DescWrite);
}

int CopyDescriptions(std::span<const std::pair<std::string, std::string>> pairs) {
    if (pairs.empty() || Config.Descriptions == 0) return 0;
    if (pairs.size() == 1) return CopyDescription(pairs[0].first.c_str(), pairs[0].second.c_str());
    std::string source;
    // The remainders below are views into this string, so it must stay unchanged until the new
    // lines are built.
    if (!ReadWholeFile(DescriptionFileOf(pairs[0].first), source)) return 0;
    // The first entry of each name, as the one-file lookup finds it.
    std::unordered_map<std::string, std::string_view> remainders;
    {
        const std::string_view text = UpToCtrlZ(source);
        size_t pos = 0;
        while (pos < text.size()) {
            const std::string_view line = NextLine(text, pos);
            std::string_view name;
            size_t rest = 0;
            bool separated = false;
            if (!SplitDescriptionLine(line, name, rest, separated) || (!separated && line[0] != '"')) continue;
            remainders.emplace(UpperName(name), line.substr(rest));
        }
    }
    std::unordered_map<std::string, size_t> targets; // upper-cased target name -> its entry
    std::vector<std::string> entries;
    for (const auto& [from, to] : pairs) {
        const auto found = remainders.find(UpperName(NamePart(from)));
        if (found == remainders.end()) continue;
        const std::string key = UpperName(NamePart(to));
        // An entry with an empty remainder yields no new line, yet its target is still registered
        // below, so the target's old line is removed just as in a single copy.
        std::string line = found->second.empty() ? std::string()
                                                 : DescriptionEntryLine(NamePart(to), "", found->second);
        // The index is the place the new line will take. With a to x and b to x, x gets index 0
        // and the second pair overwrites entries[0], leaving one line for x.
        const auto [at, added] = targets.emplace(key, entries.size());
        if (added) {
            entries.push_back(std::move(line));
        } else {
            entries[at->second] = std::move(line); // a later copy onto the same name wins
        }
    }
    if (targets.empty()) return 0;
    std::string append;
    for (const std::string& e : entries) append += e;

    DescriptionFileUpdate update;
    if (int rc = update.Open(DescriptionFileOf(pairs[0].second), !append.empty()); rc != 0) return rc < 0 ? 0 : rc;
    const std::function<bool(std::string_view)> replaced = [&](std::string_view name) {
        return targets.count(UpperName(name)) != 0;
    };
    if (RewriteDescriptions(update.contents, {}, replaced, append)) {
        if (int rc = update.WriteBack()) return rc;
    }
    update.Finish();
    return 0;
}

int PurgeDescriptions(const char* directory) {
    if (directory == nullptr || *directory == '\0') return 0;
    std::string dir(directory);
    // A bare "C:" gets no backslash, since that would turn the drive's current directory into its
    // root.
    if (!IsPathSeparator(dir.back()) && dir.back() != ':') dir += '\\';
    return UpdateDescriptions(nullptr, dir.c_str(), DescPurge);
}

int SetDescription(const char* file, const char* text) {
    // DescRead is there to find the extension to keep. DescPurge makes each change also drop the
    // entries of vanished files in that directory.
    return UpdateDescriptions(file, text, DescRead | DescWrite | DescText | DescPurge | DescAlways);
}

std::unordered_map<std::string, std::string> ReadDirectoryDescriptions(std::string_view dirPart) {
    std::string path(dirPart);
    // Uses the listing name, which can differ from the file that the update functions change.
    path += ListingDescriptionName();
    std::string contents;
    if (!ReadWholeFile(path, contents)) return {};
    return ParseDescriptionFile(contents);
}

// ---- DESCRIBE -------------------------------------------------------------------------

namespace {

using PathBuffer = std::array<char, MaxPath>;

struct DescribeWord {
    std::string_view text;
    bool isText = false; // a quoted argument that names no existing file: a description
};

bool ExistsAsFileOrDirectory(std::string_view word) {
    PathBuffer full{};
    const size_t n = std::min(word.size(), MaxPathText);
    std::memcpy(full.data(), word.data(), n);
    if (MakeFullPath(full, true) == nullptr) return false;
    return GetFileAttributesA(full.data()) != INVALID_FILE_ATTRIBUTES;
}

// The text of a quoted argument: after the quote, up to the next quote, at most 512.
std::string QuotedText(std::string_view word) {
    word.remove_prefix(1);
    const size_t close = word.find('"');
    if (close != std::string_view::npos) word = word.substr(0, close);
    if (word.size() > DescriptionInputMax) word = word.substr(0, DescriptionInputMax);
    return std::string(word);
}

// Describe each file matching `spec`. Returns 0, 2 after an error, 3 at the end of
// redirected input (the command ends).
int DescribeSpec(std::string_view spec, const std::string* text, FileEntry& entry) {
    PathBuffer pattern{};
    const size_t n = std::min(spec.size(), MaxPathText);
    std::memcpy(pattern.data(), spec.data(), n);
    if (MakeFullPath(pattern, false) == nullptr) return 2;
    PathBuffer found{};
    const uint32_t flags = 0x8C17;
    int result = 0;
    bool any = false;
    for (int r = FindFile(FindFirst, pattern.data(), flags, entry, found); r != 0;
         r = FindFile(FindNext, pattern.data(), flags, entry, found)) {
        any = true;
        PollBreak();
        std::array<char, DescriptionInputMax + 1> line{};
        if (text != nullptr) {
            CopyOut(line, *text);
        } else {
            // Loads the present description into the line, so the user edits it instead of
            // starting afresh.
            GetDescription(found.data(), line);
            if (IsConsole(0)) PrintFormatted("Describe \"%s\" : ", found.data());
            int max = static_cast<int>(Config.DescriptionMax);
            // A setting outside 20 to 512 falls back to 512. The limit is then raised to the
            // length of the present text, so with a setting of 40 and 60 characters in place, 60
            // are allowed.
            if (max < 20 || max > static_cast<int>(DescriptionInputMax)) max = static_cast<int>(DescriptionInputMax);
            const int current = static_cast<int>(std::strlen(line.data()));
            if (current > max) max = current;
            const int got = ReadBatchLine(0, line.data(), max, EditKeepText);
            // Zero characters from a console is a valid empty answer; from redirected input it is
            // taken as the end.
            if (got == 0 && !IsConsole(0)) return ResultBreak;
        }
        if (int rc = SetDescription(found.data(), line.data()); rc != 0) {
            std::string file = DescriptionFileOf(found.data());
            ReportError(static_cast<uint32_t>(rc), file.c_str());
            // A failure on one file is reported and remembered, and the loop goes on with the next
            // match.
            result = 2;
        }
    }
    return any ? result : 2;
}

} // namespace

int CmdDescribe(int argc, char** argv) {
    char* args = HandlerArguments(argc, argv);
    if (args == nullptr) {
        ReportUsage(DescribeUsage);
        return 2;
    }
    FileEntry entry;
    if (int rc = ParseRanges(args, entry.ranges, true)) return rc;
    uint32_t mask = 0;
    if (ParseSwitches(args, "*", mask, true, DescribeUsage) != 0) return 2;
    std::vector<DescribeWord> words;
    for (char* p = args;;) {
        while (*p == ' ' || *p == '\t' || *p == ',') ++p;
        if (*p == '\0') break;
        char* end = ArgumentEnd(p);
        // The words are views into the argument string, so switches and ranges must be parsed
        // before this point and the string left alone afterwards.
        words.push_back({std::string_view(p, static_cast<size_t>(end - p)), false});
        p = end;
    }
    if (words.empty()) {
        ReportUsage(DescribeUsage);
        return 2;
    }
    const bool shortNames = VolumeKind(words[0].text) == 0;
    // Starts at 1: the first word is a file even when quoted. When VolumeKind gives 0 for it,
    // every later quoted word is text without a look at the disk.
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i].text[0] == '"') words[i].isText = shortNames || !ExistsAsFileOrDirectory(words[i].text);
    }
    int result = 0;
    const bool finished = RecoveryPoint([&] {
        // The text that applies at each index is the first text at that index or later;
        // walking backwards finds it for every index in one pass.
        std::vector<int> textAt(words.size() + 1, -1);
        // For `a b "x" c` the table is 2, 2, 2, -1: a and b both get "x", while c is prompted for.
        // Index 0 is never a text, so t > 0 means that one was found.
        for (size_t i = words.size(); i-- > 0;) textAt[i] = words[i].isText ? static_cast<int>(i) : textAt[i + 1];
        for (size_t i = 0; i < words.size(); ++i) {
            if (words[i].isText) continue;
            const int t = textAt[i];
            std::string text;
            if (t > 0) text = QuotedText(words[static_cast<size_t>(t)].text);
            const int rc = DescribeSpec(words[i].text, t > 0 ? &text : nullptr, entry);
            if (rc == ResultBreak) break; // the end of redirected input ends the command
            if (rc != 0) result = 2;
        }
    });
    // An unfinished run returns ResultBreak even if an earlier file had already set the result to
    // 2.
    if (!finished) return ResultBreak;
    return result;
}
