// The line editor's pure logic, with no console: the edited text and its cursor (insert,
// overstrike, deletions), the word-movement rule, and the plain-line history blocks
// (recording lines and directories, stepping and prefix search). The screen side is
// shell/input/editor.cpp; shell/input/history.cpp applies these to the shell's lists.
#pragma once
#include <cstdint>
#include <string_view>

/// The text being edited: `text` holds `length` characters (NUL-terminated), never more
/// than `max`.
struct EditText {
    char* text;
    int length;
    int max;
    int cursor;
    bool insert; // insert mode; otherwise overstrike
};

/// Blank or tab.
inline bool IsEditBlank(unsigned char c) { return c == ' ' || c == '\t'; }
/// Punctuation for word movement: codes 33-47, 58-64, 91-96 and 123-126.
bool IsEditPunct(unsigned char c);
/// Where WordLeft moves from `cursor`.
int WordLeftPos(const char* text, int cursor);
/// Where WordRight moves from `cursor` in a text of `length` characters.
int WordRightPos(const char* text, int length, int cursor);

/// Put `c` at the cursor (insert or overstrike) and advance; false when refused (the text
/// is full, or `digitsOnly` and `c` is no digit).
bool EditInsertChar(EditText& e, char c, bool digitsOnly);
/// Remove the characters [from, to) and put the cursor at `from`.
void EditDeleteRange(EditText& e, int from, int to);
/// Replace [from, to) with `s` and put the cursor after it; false (text unchanged) when the
/// result would reach `max`.
bool EditReplaceRange(EditText& e, int from, int to, std::string_view s);
/// Replace the text from `from` onward with `s` (cut to `max`); the cursor goes to the end.
void EditReplaceFrom(EditText& e, int from, std::string_view s);

// ---- Plain-line history blocks --------------------------------------------------------
// A block holds NUL-terminated lines, oldest first, ended by an empty line. Positions are
// byte offsets into the block; -1 is "none".

/// The start of the entry holding `pos` (a position inside an entry counts as that entry).
int HistoryEntryStart(const char* block, int pos);
/// The entry before `pos`; with no position or at the oldest entry the newest one. An
/// empty list gives the terminator's offset (0).
int PrevHistoryEntry(const char* block, int pos);
/// The entry after `pos`; with no position or at the newest entry the oldest one.
int NextHistoryEntry(const char* block, int pos);
/// True when `pos` lies inside an entry (a position kept while another shell changed a
/// shared list may not).
bool ValidHistoryPosition(const char* block, int pos);
/// Search from `pos` (exclusive; none starts at the newest or oldest entry) backwards or
/// forwards, wrapping, for an entry beginning with `prefix` ignoring case (an empty prefix
/// matches all). Returns its offset, or -1 when none matches.
int SearchHistory(const char* block, int pos, std::string_view prefix, bool backwards);

/// Append `line` to a history block of `capacity` bytes, first removing as many of the
/// oldest lines as needed. Nothing is recorded (false) when it is empty, begins with '@',
/// is shorter than `minLength`, or its length + 2 is `capacity` or more.
bool AddLineToBlock(char* block, uint32_t capacity, std::string_view line, uint32_t minLength);
/// Record `dir` as the newest entry of a directory-history block: equal entries (ignoring
/// case) go first, then the oldest ones until it fits. False when it can never fit.
bool AddDirToBlock(char* block, uint32_t capacity, std::string_view dir);
/// Remove the entry holding offset `pos` (the following entries and the terminator move over
/// it); nothing when `pos` is not inside an entry.
void RemoveHistoryEntry(char* block, int pos);
