// SELECT: the full-screen file picker. The command text splits into a prefix, a file list in
// "(...)" (the command runs once per marked file) or "[...]" (once with all of them) and a
// suffix; each file pattern is read into DIR's listing table, shown a page at a time,
// marked from the keyboard and then put into the command. Marking, the computed command
// length, the built lines and the row texts are plain functions here; the screen and the
// keys are handled in select.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/files/dir.h"
#include "shell/input/keycodes.h"

/// The three parts of the command text.
struct SelectParts {
    std::string prefix; // before the first "(" or "["
    std::string list;   // inside the brackets
    std::string suffix; // after the closing bracket
    char open = '(';    // '(': one run per marked file; '[': one run with all of them
};

/// Split `text` at its first "(" or "[" and the bracket that closes it (brackets of the same
/// kind nest; back-quoted text and "[...]" inside count as quoted). False when there is no
/// opening bracket or it is never closed.
bool SplitSelectText(std::string_view text, SelectParts& parts);

/// The marking state of one list.
struct SelectPicker {
    std::span<DirListEntry> entries;
    long current = 0;         // the highlighted entry
    long first = 0;           // the entry shown in the first list row
    long pageRows = 1;        // entries a screen holds (window height - 2)
    int shift = 0;            // where descriptions start: 0..512 in steps of 8
    uint16_t highestMark = 0; // 0: no mark given since the list opened or since "/"
    long marked = 0;          // entries carrying a mark
    uint64_t markedKilobytes = 0;
    size_t length = 0;        // the computed command length
    size_t dirLength = 0;     // length of the file name's directory part
    bool perFile = true;      // the "(" form
    bool longNames = false;   // the long names go into the command
};

/// What a key did.
enum PickerResult : int {
    PickerGoOn = 0,   // state changed (or not); keep reading keys
    PickerBeep = 1,   // refused: sound the error beep
    PickerFinish = 2, // Enter: run the command with the marked entries
    PickerCancel = 3, // Esc: run nothing for this file pattern
    PickerOther = 4,  // not a marking or moving key (F1, L, anything else)
};

/// Start marking `entries` (all marks 0), `pageRows` entries a screen. The length starts as
/// prefix + suffix, plus the directory part + 13 for the "(" form.
void OpenPicker(SelectPicker& picker, std::span<DirListEntry> entries, long pageRows, const SelectParts& parts,
                size_t dirLength, bool longNames);

/// Apply one translated key (Enter, Ctrl+Enter, Esc, Space, "+", "-", "*", "/", the cursor
/// keys, Home, End, PgUp, PgDn, Left, Right).
PickerResult PickerKey(SelectPicker& picker, KeyCode key);

/// The page of the current entry and the number of pages, both 1-based.
void PickerPage(const SelectPicker& picker, long& page, long& pages);

/// The entry's name as it goes into the command.
const char* SelectEntryName(const DirListEntry& entry, bool longNames);

/// The indexes of the marked entries in the order of their mark numbers.
std::vector<size_t> MarkedInOrder(std::span<const DirListEntry> entries);

/// Whether a full name needs double quotes: the name holds a character of `nameChars`, or
/// the directory part a blank, tab, comma, "+" or "=" (one of `nameChars`).
bool SelectNeedsQuotes(std::string_view dirPart, std::string_view name, std::string_view nameChars);

/// The command lines to run, in mark order: one per marked entry for the "(" form, one with
/// every marked name (each followed by a blank) for the "[" form, none when nothing is
/// marked. Names that need it are quoted whole (directory part and name).
std::vector<std::string> BuildSelectLines(const SelectParts& parts, std::string_view dirPart,
                                          std::span<const DirListEntry> entries, bool longNames);

/// The text of one list row, exactly `width` characters: the mark, the name, the size and
/// the time stamp; in the short-name layout the description from `shift` on.
std::string SelectEntryRow(const DirListEntry& entry, bool shortLayout, int width, int shift, bool hour24,
                           char timeSeparator);

/// Row 0: the key summary with the computed length in its first four columns and the page
/// of the current entry, `width` characters.
std::string SelectStatusRow(int width, size_t length, long page, long pages);

/// Row 1: the command being built and the marked count and kilobytes, `width` characters.
std::string SelectCommandRow(int width, const SelectParts& parts, long marked, uint64_t kilobytes);

int CmdSelect(int argc, char** argv);
