/*
 * Edits a line held in a caller's EditText and keeps lists of earlier lines or directories in flat
 * character blocks. The edit functions keep text, length, cursor and closing NUL in step. A block
 * holds its entries oldest first, each ending in a NUL, with one more NUL after the last, so an
 * empty block starts with NUL. Positions are byte offsets into the block, and adding or removing
 * an entry can make offsets held by a caller stale.
 */
#include "shell/input/editbuf.h"

#include <cstring>

#include "shell/vars/varlist.h"

bool IsEditPunct(unsigned char c) {
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

namespace {
bool IsWordStop(unsigned char c) { return IsEditBlank(c) || IsEditPunct(c); }
} // namespace

// Stops on a word character that follows a blank or punctuation, so a run of punctuation is
// crossed in one move. In "dir c:\foo" the cursor goes from 10 to 7, then 4, then 0.
int WordLeftPos(const char* text, int cursor) {
    int p = cursor;
    if (p <= 0) return 0;
    // Blanks and punctuation under the cursor are passed; otherwise stop after a blank or
    // punctuation character.
    do {
        --p;
    } while (p > 0 && (IsWordStop(static_cast<unsigned char>(text[p])) ||
                       !IsWordStop(static_cast<unsigned char>(text[p - 1]))));
    return p;
}

// Stops after each punctuation character, unlike the move to the left, but passes whole runs of
// blanks. In "dir c:\foo" the cursor goes from 0 to 4, 6, 7 and 10.
int WordRightPos(const char* text, int length, int cursor) {
    int p = cursor;
    if (p >= length) return length;
    do {
        ++p;
    } while (p < length && !(IsWordStop(static_cast<unsigned char>(text[p - 1])) &&
                             !IsEditBlank(static_cast<unsigned char>(text[p]))));
    return p;
}

bool EditInsertChar(EditText& e, char c, bool digitsOnly) {
    if (digitsOnly && !(c >= '0' && c <= '9')) return false;
    const bool overwrite = !e.insert && e.cursor < e.length;
    // Overwriting still works in a full buffer because the length stays the same. Growth may reach
    // max characters, so text needs max + 1 bytes for the NUL.
    if (!overwrite && e.length >= e.max) return false;
    if (overwrite) {
        e.text[e.cursor] = c;
    } else {
        std::memmove(e.text + e.cursor + 1, e.text + e.cursor, static_cast<size_t>(e.length - e.cursor));
        e.text[e.cursor] = c;
        ++e.length;
        e.text[e.length] = '\0';
    }
    ++e.cursor;
    return true;
}

void EditDeleteRange(EditText& e, int from, int to) {
    if (from < 0) from = 0;
    if (to > e.length) to = e.length;
    if (from >= to) {
        // Nothing to delete still moves the cursor to the start of the range.
        if (from <= e.length) e.cursor = from;
        return;
    }
    std::memmove(e.text + from, e.text + to, static_cast<size_t>(e.length - to) + 1);
    e.length -= to - from;
    e.cursor = from;
}

bool EditReplaceRange(EditText& e, int from, int to, std::string_view s) {
    if (from < 0) from = 0;
    if (to > e.length) to = e.length;
    if (to < from) to = from;
    const int newLength = e.length - (to - from) + static_cast<int>(s.size());
    // Refused before anything is moved, so a failed call leaves text and cursor as they were.
    // Replacing 2..5 of 10 characters with 4 gives 10 - 3 + 4 = 11.
    if (newLength >= e.max) return false;
    std::memmove(e.text + from + s.size(), e.text + to, static_cast<size_t>(e.length - to) + 1);
    std::memcpy(e.text + from, s.data(), s.size());
    e.length = newLength;
    e.cursor = from + static_cast<int>(s.size());
    return true;
}

void EditReplaceFrom(EditText& e, int from, std::string_view s) {
    if (from < 0) from = 0;
    if (from > e.length) from = e.length;
    size_t n = s.size();
    // Text that does not fit is cut here, not refused, and everything after from is dropped.
    if (n > static_cast<size_t>(e.max - from)) n = static_cast<size_t>(e.max - from);
    std::memcpy(e.text + from, s.data(), n);
    e.length = from + static_cast<int>(n);
    e.text[e.length] = '\0';
    e.cursor = e.length;
}

// ---- History blocks ----------------------------------------------------------------------

namespace {

// Offset of the NUL that closes the block: 6 for "ab", "cd", which is also where the next entry is
// written.
int BlockEnd(const char* block) {
    int p = 0;
    while (block[p] != '\0') p += static_cast<int>(std::strlen(block + p)) + 1;
    return p;
}

int NewestEntry(const char* block) {
    const int end = BlockEnd(block);
    if (end == 0) return 0;
    // end - 1 is the last entry's own NUL and end - 2 its last character, from which the start is
    // found.
    return HistoryEntryStart(block, end - 2);
}

bool StartsWithNoCase(const char* entry, std::string_view prefix) {
    for (size_t i = 0; i < prefix.size(); ++i) {
        // The NUL test keeps a long prefix from running on into the next entry; an empty prefix
        // matches any entry.
        if (entry[i] == '\0' || UpperChar(entry[i]) != UpperChar(prefix[i])) return false;
    }
    return true;
}

int CountEntries(const char* block) {
    int n = 0;
    for (int p = 0; block[p] != '\0'; p += static_cast<int>(std::strlen(block + p)) + 1) ++n;
    return n;
}

} // namespace

int HistoryEntryStart(const char* block, int pos) {
    if (pos <= 0) return 0;
    while (pos > 0 && block[pos - 1] != '\0') --pos;
    return pos;
}

int PrevHistoryEntry(const char* block, int pos) {
    if (pos < 0 || block[0] == '\0') return NewestEntry(block);
    const int start = HistoryEntryStart(block, pos);
    if (start != pos) return start; // inside an entry: that entry
    if (start == 0) return NewestEntry(block);
    // start - 1 is the NUL of the entry before, and HistoryEntryStart walks back from it to that
    // entry's first character.
    return HistoryEntryStart(block, start - 1);
}

int NextHistoryEntry(const char* block, int pos) {
    if (pos < 0 || block[0] == '\0') return 0;
    const int start = HistoryEntryStart(block, pos);
    const int next = start + static_cast<int>(std::strlen(block + start)) + 1;
    // The closing NUL means this was the newest entry, so the walk wraps to the oldest.
    return block[next] == '\0' ? 0 : next;
}

bool ValidHistoryPosition(const char* block, int pos) { return pos >= 0 && pos < BlockEnd(block); }

int SearchHistory(const char* block, int pos, std::string_view prefix, bool backwards) {
    // A stale position becomes -1, which makes the first step land on the newest entry going
    // backwards or the oldest going forwards.
    if (!ValidHistoryPosition(block, pos)) pos = -1;
    const int n = CountEntries(block);
    int p = pos;
    // One step per entry goes round the block once; when pos is the start of an entry, that entry
    // is tried last.
    for (int i = 0; i < n; ++i) {
        p = backwards ? PrevHistoryEntry(block, p) : NextHistoryEntry(block, p);
        if (StartsWithNoCase(block + p, prefix)) return p;
    }
    return -1;
}

void RemoveHistoryEntry(char* block, int pos) {
    const int end = BlockEnd(block);
    if (pos < 0 || pos >= end) return;
    pos = HistoryEntryStart(block, pos);
    const int next = pos + static_cast<int>(std::strlen(block + pos)) + 1;
    // The closing NUL moves too, so removing the only entry leaves an empty block.
    std::memmove(block + pos, block + next, static_cast<size_t>(end - next) + 1);
}

bool AddLineToBlock(char* block, uint32_t capacity, std::string_view line, uint32_t minLength) {
    if (line.empty() || line[0] == '@' || line.size() < minLength || line.size() + 2 >= capacity) return false;
    int end = BlockEnd(block);
    // The oldest entries go first until the line and its two NULs fit: with capacity 16, end 10
    // and 4 characters, 16 >= 16 drops one. This shifts the block, so line must not point into it.
    while (static_cast<size_t>(end) + line.size() + 2 >= capacity && block[0] != '\0') {
        RemoveHistoryEntry(block, 0);
        end = BlockEnd(block);
    }
    std::memcpy(block + end, line.data(), line.size());
    block[end + static_cast<int>(line.size())] = '\0';
    block[end + static_cast<int>(line.size()) + 1] = '\0';
    return true;
}

bool AddDirToBlock(char* block, uint32_t capacity, std::string_view dir) {
    if (dir.empty() || dir.size() + 2 >= capacity) return false;
    for (int p = 0; block[p] != '\0';) {
        const size_t len = std::strlen(block + p);
        bool same = len == dir.size();
        for (size_t i = 0; same && i < len; ++i) same = UpperChar(block[p + static_cast<int>(i)]) == UpperChar(dir[i]);
        if (same) {
            // p is not advanced, as the next entry has slid down to it. Dropping the earlier copy
            // makes a directory entered again the newest entry.
            RemoveHistoryEntry(block, p);
        } else {
            p += static_cast<int>(len) + 1;
        }
    }
    int end = BlockEnd(block);
    while (static_cast<size_t>(end) + dir.size() + 1 >= capacity - 1 && block[0] != '\0') {
        RemoveHistoryEntry(block, 0);
        end = BlockEnd(block);
    }
    std::memcpy(block + end, dir.data(), dir.size());
    block[end + static_cast<int>(dir.size())] = '\0';
    block[end + static_cast<int>(dir.size()) + 1] = '\0';
    return true;
}
