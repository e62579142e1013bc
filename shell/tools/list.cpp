/*
 * Runs a full-screen viewer over one file after another. CmdList parses the switches, sets up the
 * shared View and calls ListArguments, which walks the arguments and their matching files and
 * hands each to RunViewer, where a loop draws the status row, reads a key and acts on it. The key
 * handlers change View.topOffset and View.topLine, which must stay a matching pair, and then
 * redraw by formatting lines from topOffset. ListSession holds the screen's measures and the
 * counters that let B go back a file. AllocateView has to come before the viewing; CloseView and
 * ReleaseView follow it even when a break cuts the work short.
 */
#include "shell/tools/list.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "shell/config/config.h"
#include "shell/console/popup.h"
#include "shell/console/screen.h"
#include "shell/console/sound.h"
#include "shell/core/breaks.h"
#include "shell/core/help_topics.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/files/dates.h"
#include "shell/files/descriptions.h"
#include "shell/files/find.h"
#include "shell/files/paths.h"
#include "shell/files/ranges.h"
#include "shell/files/switches.h"
#include "shell/input/editor.h"
#include "shell/input/keycodes.h"
#include "shell/input/keymap.h"
#include "shell/input/readkey.h"
#include "shell/system/datetime.h"
#include "shell/text/chars.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"
#include "shell/tools/view_buffer.h"

namespace {

constexpr const char* ListUsage = "[/A:-rhsda /HSWX] ?...";
constexpr uint32_t ErrNotEnoughMemory = 8;
constexpr uint32_t FindListFlags = 0x1C07; // private, ranges, attributes; read-only, hidden, system
constexpr char VerticalBar = static_cast<char>(0xB3);
constexpr const char* PrintingText = "Printing--press ESC to quit ";
constexpr const char* PressAnyKey = "Press any key when ready...";
constexpr uint32_t DialogKeyFlags = KeyFromConsole | KeyUpperCase | KeyNoEcho;
constexpr uint32_t DialogEditFlags = EditListPrompt | EditFromConsole | EditNoNewline;

// Bits of the allowed string "*HSWX".
constexpr uint32_t SwitchHighBit = 1u << 1;
// The bit number is the letter's place in the string, counted from 0 at the star: S is at 2, so
// its value is 4, and /S with /X gives 4 + 16 = 20. Reordering the string means changing these
// values too.
constexpr uint32_t SwitchStdin = 1u << 2;
constexpr uint32_t SwitchWrap = 1u << 3;
constexpr uint32_t SwitchHex = 1u << 4;

using PathBuffer = std::array<char, MaxPath>;

// One LIST command: the screen it draws on and the files it went through.
struct ListSession {
    int rows = 24;          // text rows 1..rows; row 0 is the status line
    int width = 80;
    int normal = 0x07;
    int status = 0x70;
    // Carries over to the next files of the same command; View.lineLimit has to be set again
    // whenever this changes.
    bool wrap = false;
    // Set by whatever overwrites row 0, so that DrawStatus puts the name and the command letters
    // back.
    bool statusDirty = true;
    int shown = 0;          // files shown so far (B lowers it)
    // A file is passed over while index is below shown; a shown lower than index after a viewing
    // means that B was pressed.
    int index = 0;          // files met so far in this pass over the arguments
};

// Breaks are not recorded while a dialog reads the keyboard.
class IgnoringBreaks {
public:
    // The destructor stores 0 rather than the earlier value, so two of these must not be nested:
    // the end of the inner one would let breaks through for the rest of the outer one.
    IgnoringBreaks() { Shell.IgnoreBreak = 1; }
    ~IgnoringBreaks() { Shell.IgnoreBreak = 0; }
    IgnoringBreaks(const IgnoringBreaks&) = delete;
    IgnoringBreaks& operator=(const IgnoringBreaks&) = delete;
};

// ---- Drawing -----------------------------------------------------------------------------

void ClearRows(const ListSession& s, int top, int bottom, int attribute) {
    Console::ScrollRegion(top, 0, bottom, s.width - 1, 0, attribute);
}

// Draw the display line at `offset` on `row`; returns the bytes it takes.
int DrawRow(const ListSession& s, int row, int64_t offset) {
    SeekView(View, offset);
    char line[ViewLineBufferSize];
    int consumed = 0;
    const int width = FormatLine(View, line, offset, consumed, true);
    // The skip is capped at the line's own width, so a line that ends left of the view gives
    // length 0 and writes nothing. With column 40 on an 80-column screen, a line of 100 shows its
    // last 60 characters and a line of 30 shows none. The hexadecimal display ignores the column.
    const int skip = View.hex ? 0 : std::min(View.column, width);
    const int length = std::min(width - skip, s.width);
    if (length > 0) Console::WriteTextAt(row, 0, s.normal, std::string_view(line + skip, static_cast<size_t>(length)));
    // A blank line still takes bytes, so 0 tells the caller that no more text follows.
    return consumed;
}

// Each row starts where the one before it stopped, by adding up the bytes DrawRow reports. The
// rows are cleared first because drawing writes no padding and the loop ends early at the end of
// the text.
void Redraw(const ListSession& s) {
    ClearRows(s, 1, s.rows, s.normal);
    int64_t offset = View.topOffset;
    for (int row = 1; row <= s.rows; ++row) {
        const int consumed = DrawRow(s, row, offset);
        if (consumed == 0) break;
        offset += consumed;
    }
}

void DrawStatus(ListSession& s) {
    char text[160];
    // The left part of the row changes rarely and is drawn on demand; the position on the right is
    // drawn on every call.
    if (s.statusDirty) {
        ClearRows(s, 0, 0, s.status);
        FormatToBuffer(text, " %-12.12s %c F1 Help %c Commands: BFGHINPWX %c", NamePart(View.name), VerticalBar,
                       VerticalBar, VerticalBar);
        Console::WriteTextAt(0, 0, s.status, std::string_view(text).substr(0, static_cast<size_t>(s.width)));
        s.statusDirty = false;
    }
    // The fields have minimum widths, so a shorter number covers a longer one left from before.
    // The text is normally 27 characters, which puts it at 80 - 1 - 27 = 52 on an 80-column
    // screen.
    const int n = FormatToBuffer(text, "Col %-3d  Line %-9Lu%3d%%", View.column,
                                 static_cast<uint32_t>(View.topLine), TopPercent(View));
    Console::WriteTextAt(0, std::max(0, s.width - 1 - n), s.status, text);
    Console::SetCursorPos(0, 0);
}

void ShowWait(ListSession& s) {
    ClearRows(s, 0, 0, s.status);
    // On 80 columns the word starts at 79 / 2 - 2 = 37. The added 0x80 is the top bit of the
    // colour attribute, which makes the word stand out from the rest of the bar.
    Console::WriteTextAt(0, (s.width - 1) / 2 - 2, s.status | 0x80, "WAIT");
    s.statusDirty = true;
}

// Waits for a key and throws it away, so the key that dismisses the message does not also act as a
// command.
void NotFound(ListSession& s) {
    ClearRows(s, 0, 0, s.status);
    Console::SetCursorPos(0, 1);
    Console::WriteAtCursor(s.status, "Not found--press a key to continue ");
    s.statusDirty = true;
    Console::ErrorBeep();
    ReadKey(KeyFromConsole | KeyNoEcho);
}

// ---- Moving the top ------------------------------------------------------------------------

// Move the top by n lines only when all of them can be moved.
bool MoveTop(int64_t n) {
    const LineMove m = MoveLines(View, View.topOffset, n);
    // The line count carries the sign of n, so a move up compares -1 with -1. A shorter move is
    // dropped whole, which lets callers use the result as a test for the start or end of the text.
    if (m.lines != n) return false;
    View.topOffset += m.distance;
    View.topLine += m.lines;
    return true;
}

// Move the top by as many of n lines as there are.
void MoveTopAsFar(int64_t n) {
    const LineMove m = MoveLines(View, View.topOffset, n);
    // The distance and the line count come from the same move, which keeps the offset and the line
    // number in step even when the move falls short.
    View.topOffset += m.distance;
    View.topLine += m.lines;
}

// The view buffer asks before each read from the file: a waiting Esc stops the work.
bool EscWaiting() { return ConsoleKeyAvailable() && ReadKey(KeyFromConsole | KeyNoEcho) == KeyEsc; }

// Long reads (End, searches) stop on Esc, checked only when the block is refilled.
class StoppableReads {
public:
    // Covers the scope of one long read. EscWaiting takes the waiting key whatever it is, so other
    // keys typed during the work are lost.
    StoppableReads() { View.beforeRead = EscWaiting; }
    ~StoppableReads() {
        // Both are put back before the screen is redrawn; a stopped flag left set would carry over
        // to the reads that follow.
        View.beforeRead = nullptr;
        View.stopped = false;
    }
    StoppableReads(const StoppableReads&) = delete;
    StoppableReads& operator=(const StoppableReads&) = delete;
};

// Moves the top to the end and then back by nearly a screen. The inner scope closes before Redraw,
// so an Esc ends the search for the end but not the drawing.
void GoToEnd(ListSession& s) {
    ShowWait(s);
    {
        StoppableReads stoppable;
        if (View.hex && View.size >= 0) {
            // Whole 16-byte lines down from the top, as far as the file reaches.
            if (View.size > View.topOffset) {
                // In hexadecimal the lines have a fixed size, so the end is worked out without
                // reading. With size 100 and the top at 32, (100 - 32) / 16 = 4 lines move the top
                // to 96, where the last 4 bytes are.
                const int64_t lines = (View.size - View.topOffset) / 16;
                View.topOffset += 16 * lines;
                View.topLine += lines;
            }
        } else {
            // Text lines differ in length and have to be walked one at a time. After an Esc the
            // top stays where the walk had got to.
            while (MoveTop(1) && !View.stopped) {
            }
        }
    }
    // A top still at 0 means that there was nothing to move over. Otherwise the step back, 23
    // lines on 24 rows, fills the screen above the end.
    if (View.topOffset == 0) {
        Console::ErrorBeep();
    } else {
        MoveTopAsFar(-(s.rows - 1));
    }
    Redraw(s);
}

// Shifts the picture down a row and draws just the row uncovered at the top, which saves a full
// redraw.
void LineUp(ListSession& s) {
    if (!MoveTop(-1)) {
        Console::ErrorBeep();
        return;
    }
    Console::ScrollRegion(1, 0, s.rows, s.width - 1, -1, s.normal);
    DrawRow(s, 1, View.topOffset);
}

void LineDown(ListSession& s) {
    if (!MoveTop(1)) {
        Console::ErrorBeep();
        return;
    }
    Console::ScrollRegion(1, 0, s.rows, s.width - 1, 1, s.normal);
    if (View.hex) {
        // The bottom row's offset follows from the top: with 24 rows and the top at 256 it is 256
        // + 16 * 23 = 624. If the seek does not land exactly there, the file is too short and the
        // row stays blank.
        const int64_t last = View.topOffset + 16 * static_cast<int64_t>(s.rows - 1);
        SeekView(View, last);
        if (ViewOffset(View) == last) DrawRow(s, s.rows, last);
        return;
    }
    // Text offsets cannot be computed, so the bottom row is found by walking down from the new
    // top. A walk that comes up short leaves the uncovered row blank.
    const LineMove m = MoveLines(View, View.topOffset, s.rows - 1);
    if (m.lines == s.rows - 1) DrawRow(s, s.rows, View.topOffset + m.distance);
}

// ---- Dialogs -------------------------------------------------------------------------------

// Ask `prompt` on the first inner row of the current window and read up to `max`
// characters into `text`.
int AskInPopup(int colour, const char* prompt, char* text, int max) {
    PopupGoto(0, 1);
    Console::WriteAtCursor(colour, prompt);
    // Callers ignore the result of EditLine and test for an empty text instead, so the text must
    // not hold anything old.
    text[0] = '\0';
    return EditLine(text, max, DialogEditFlags);
}

void Find(ListSession& s, bool again) {
    if (!again) {
        IgnoringBreaks quiet;
        // The old search is dropped before the window opens, so if it cannot open, a later N finds
        // no text and does nothing.
        View.findFlags = 0;
        View.findText[0] = '\0';
        std::unique_ptr<PopupWindow> window = OpenPopup(2, 1, 4, 75, s.status, " Find Text ");
        if (window == nullptr) return;
        if (View.hex) {
            PopupGoto(0, 1);
            Console::WriteAtCursor(s.status, "Hex search (Y/N)? ");
            if (ReadKey(DialogKeyFlags) == 'Y') View.findFlags |= SearchHex;
            // The question is wiped because the next prompt is written to the same row.
            PopupClear();
        }
        AskInPopup(s.status, "Find: ", View.findText, ListFindMax);
        ClosePopup(window);
    } else {
        // N goes on with the text and flags of the last F, except for the flag that would take the
        // search back to the start.
        View.findFlags &= ~static_cast<uint32_t>(SearchFromStart);
    }
    if (View.findText[0] == '\0') return;
    ShowWait(s);
    // Both halves of the position are kept, because the step down before the search has already
    // moved the top and a failed search must leave the view as it was.
    const int64_t savedOffset = View.topOffset;
    const int64_t savedLine = View.topLine;
    MoveTop(1);
    int found = 0;
    {
        StoppableReads stoppable;
        found = SearchText(View, View.findFlags);
    }
    if (found == 0) {
        View.topOffset = savedOffset;
        View.topLine = savedLine;
        NotFound(s);
    }
    Redraw(s);
}

// Reads a number and turns it into a new top. An empty answer or one that does not scan leaves the
// top alone, and a target past the end stops as far as the lines go.
void GoTo(ListSession& s) {
    const char* prompt = View.hex ? "Hex Offset: " : "Line: ";
    char text[12] = {};
    {
        IgnoringBreaks quiet;
        std::unique_ptr<PopupWindow> window =
            OpenPopup(2, 5, 4, 20 + static_cast<int>(std::strlen("Hex Offset: ")), s.status, " Goto Line / Offset ");
        if (window == nullptr) return;
        AskInPopup(s.status, prompt, text, 10);
        ClosePopup(window);
    }
    if (text[0] == '\0') {
        Redraw(s);
        return;
    }
    ShowWait(s);
    if (View.hex) {
        for (char* p = text; *p != '\0'; ++p) *p = AsciiUpper(*p);
        uint32_t offset = 0;
        if (ScanFormatted(text, "%lx", &offset) == 1) {
            const LineMove m = MoveLines(View, 0, offset / 16);
            View.topOffset = m.distance;
            View.topLine = m.lines;
        }
    } else {
        int32_t line = 0;
        if (ScanFormatted(text, "%ld", &line) == 1) {
            // Lines count from 0, so 5 puts five lines above the top. A negative number is
            // relative: -10 goes ten lines up from the present top, or to the start if there are
            // fewer.
            if (line >= 0) {
                const LineMove m = MoveLines(View, 0, line);
                View.topOffset = m.distance;
                View.topLine = m.lines;
            } else {
                MoveTopAsFar(line);
            }
        }
    }
    Redraw(s);
}

// A new line limit changes where display lines begin, and with it their numbering. The line number
// is therefore counted again from the start of the file, and the top is then set to the beginning
// of that line, since the old offset may now lie inside one. The column returns to 0 because the
// sideways keys are refused while wrapping.
void ToggleWrap(ListSession& s) {
    s.wrap = !s.wrap;
    View.lineLimit = s.wrap ? std::min(s.width, ViewMaxLineWidth) : ViewMaxLineWidth;
    ShowWait(s);
    View.column = 0;
    View.topLine = CountLines(View, 0, View.topOffset);
    const LineMove m = MoveLines(View, 0, View.topLine);
    View.topOffset = m.distance;
    View.topLine = m.lines;
    Redraw(s);
}

void ToggleHex(ListSession& s) {
    View.hex = !View.hex;
    if (View.hex) {
        // Hexadecimal lines start at multiples of 16, so the top is rounded down: 0x1235 becomes
        // 0x1230.
        View.topOffset &= ~int64_t{15};
    } else {
        // The hexadecimal top may lie inside a text line; one line down and one up brings it to
        // the start of a line. The line number is wrong until CountLines sets it below, as the two
        // displays number lines differently.
        MoveTop(1);
        MoveTopAsFar(-1);
    }
    ShowWait(s);
    View.topLine = CountLines(View, 0, View.topOffset);
    Redraw(s);
}

// A 64-bit count with the thousands separator, as "%Lu" writes 32-bit ones.
void FormatGrouped(uint64_t value, std::span<char> out) {
    char digits[32];
    int n = 0;
    // Digits are collected from the lowest up, and the body runs at least once so that 0 gives one
    // digit.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    const char sep = ThousandsSeparator();
    size_t o = 0;
    // Each round may write a digit and a separator, and the ending null must still fit, hence the
    // margin of two.
    for (int i = n - 1; i >= 0 && o + 2 < out.size(); --i) {
        out[o++] = digits[i];
        // A separator follows when the digits left are a multiple of three: in 1234567 it comes
        // after the 1, with six left, and after the 4, with three left. A separator of 0 means
        // none is written.
        if (sep != 0 && i > 0 && i % 3 == 0) out[o++] = sep;
    }
    out[o] = '\0';
}

struct StampText {
    char date[16];
    unsigned hour, minute;
};

// File times are kept in UTC and are turned into local time before the date is formatted.
StampText LocalStamp(const FILETIME& ft) {
    StampText t{};
    FILETIME local;
    SYSTEMTIME st{};
    FileTimeToLocalFileTime(&ft, &local);
    FileTimeToSystemTime(&local, &st);
    FormatDate(t.date, st.wMonth, st.wDay, st.wYear);
    t.hour = st.wHour;
    t.minute = st.wMinute;
    return t;
}

// Does nothing without an open window, so it cannot hang on a prompt that was not shown.
void WaitInPopup(int row) {
    if (CurrentPopup() == nullptr) return;
    PopupWrite(row, 1, CurrentPopup()->colour, PressAnyKey);
    PopupGoto(row, 1 + static_cast<int>(std::strlen(PressAnyKey)));
    ReadKey(KeyFromConsole | KeyNoEcho);
}

void Information(ListSession& s) {
    IgnoringBreaks quiet;
    // Piped input has no directory entry to look up, so it gets a plain notice instead.
    if (View.standardInput) {
        std::unique_ptr<PopupWindow> window = OpenPopup(2, 3, 5, 75, s.status, "LIST");
        if (window == nullptr) return;
        PopupWrite(0, 1, s.normal, "LIST is displaying the output of a pipe.");
        WaitInPopup(1);
        ClosePopup(window);
        return;
    }
    PathBuffer spec{};
    std::memcpy(spec.data(), View.name, std::min(std::strlen(View.name), MaxPathText));
    PathBuffer found{};
    FileEntry entry;
    // The name is looked up again just for its size and times; the low three attribute bits let
    // read-only, hidden and system files be found as well.
    if (FindFile(FindFirst, spec.data(), FindSingle | FindQuiet | 0x07, entry, found) != 1) {
        Console::ErrorBeep();
        return;
    }
    const WIN32_FIND_DATAA& data = entry.data;
    const bool longNames = VolumeKind(View.name) != 0;
    std::string description;
    {
        const auto table = ReadDirectoryDescriptions(PathPart(View.name));
        std::string key(NamePart(View.name));
        // The description table is searched with an upper-case key, so the name's own case must
        // not matter.
        for (char& c : key) c = AsciiUpper(c);
        const auto it = table.find(key);
        if (it != table.end()) description = it->second;
    }
    char size[40];
    // The size comes in two 32-bit halves: a high half of 1 and a low half of 0 make 4,294,967,296
    // bytes.
    FormatGrouped((uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow, size);
    const StampText write = LocalStamp(data.ftLastWriteTime);
    const char sep = CurrentLocale().timeSeparator;
    std::array<char, 1024> text{};
    if (longNames) {
        const StampText access = LocalStamp(data.ftLastAccessTime);
        const StampText created = LocalStamp(data.ftCreationTime);
        FormatToBuffer(text,
                       "File:         %s\nDescription:  %.50s\nSize:         %s bytes\n"
                       "Last Write:   %-8s  %02u%c%02u\nLast Access:  %-8s  %02u%c%02u\n"
                       "Created:      %-8s  %02u%c%02u",
                       View.name, description, size, write.date, write.hour, sep, write.minute, access.date,
                       access.hour, sep, access.minute, created.date, created.hour, sep, created.minute);
    } else {
        FormatToBuffer(text, "File:  %s\nDesc:  %.60s\nSize:  %s bytes\nDate:  %s\nTime:  %02u%c%02u\n", View.name,
                       description, size, write.date, write.hour, sep, write.minute);
    }
    // The long form has six lines, so the key prompt goes to inner row 7; the short form has five
    // and puts it on row 6. That is why the window ends one row earlier there; adding a line means
    // moving the bottom too.
    std::unique_ptr<PopupWindow> window = OpenPopup(2, 3, longNames ? 11 : 10, 75, s.status, "LIST");
    if (window == nullptr) return;
    int row = 0;
    for (std::string_view rest(text.data()); !rest.empty(); ++row) {
        const size_t end = rest.find('\n');
        PopupWrite(row, 1, s.normal, rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    WaitInPopup(row + 1);
    ClosePopup(window);
}

// Print from `offset`: every line to the end (whole file) or one screen of lines.
void PrintLines(const ListSession& s, int printer, int64_t offset, bool wholeFile) {
    char date[32] = {}, time[32] = {};
    DateText(date, 1);
    TimeText(time, Use24HourTimes());
    // When even the heading cannot be written, printing stops here without sending a form feed.
    if (FormatToHandle(printer, "%s   %s  %s\n\n", View.name, date, time) < 0) return;
    char line[ViewLineBufferSize];
    for (int count = 0; wholeFile || count < s.rows; ++count) {
        // Esc is looked for between lines. It leaves the loop, so the page is still ejected below.
        if (ConsoleKeyAvailable() && ReadKey(KeyFromConsole | KeyNoEcho) == KeyEsc) break;
        SeekView(View, offset);
        int consumed = 0;
        const int width = FormatLine(View, line, offset, consumed, true);
        if (consumed == 0) break;
        // The whole formatted line goes out, whatever the sideways position on the screen.
        if (HandleWrite(printer, line, static_cast<size_t>(width)) < 0 || HandleWrite(printer, "\n", 1) < 0) break;
        offset += consumed;
    }
    HandleWrite(printer, "\f", 1);
}

void Print(ListSession& s) {
    IgnoringBreaks quiet;
    std::unique_ptr<PopupWindow> window =
        OpenPopup(2, 1, 4, 8 + static_cast<int>(std::strlen(PrintingText)), s.status, " Print ");
    if (window == nullptr) return;
    char question[40];
    FormatToBuffer(question, "Print File or Page (%c/%c)? ", 'F', 'P');
    PopupGoto(0, 1);
    Console::WriteAtCursor(s.status, question);
    const KeyCode answer = ReadKey(DialogKeyFlags);
    if (answer == 'F' || answer == 'P') {
        PopupClear();
        PopupGoto(0, 1);
        Console::WriteAtCursor(s.status, PrintingText);
        const int64_t savedOffset = View.topOffset;
        const char* name = ConfigString(Config.Printer);
        if (name == nullptr || *name == '\0') name = "LPT1";
        const int printer = HandleOpen(name, OpenWrite | OpenCreate | OpenAppend | OpenText);
        if (printer < 0) {
            Console::ErrorBeep();
        } else {
            // F prints from offset 0 until no bytes are left; P prints from the top of the screen
            // and stops after as many lines as the screen has rows.
            PrintLines(s, printer, answer == 'F' ? 0 : View.topOffset, answer == 'F');
            HandleClose(printer);
        }
        View.topOffset = savedOffset;
    }
    ClosePopup(window);
}

void Help(const ListSession& s) {
    const char* syntax = "LIST";
    const char* purpose = "";
    // The command's syntax and purpose come from the shell's help table; the defaults above stand
    // if it has no entry for LIST.
    for (const HelpTopic& t : HelpTopics()) {
        if (std::strcmp(t.key, "LIST") == 0) {
            syntax = t.syntax;
            purpose = t.purpose;
        }
    }
    static constexpr const char* keys[] = {
        "Esc leave this file    Ctrl+C leave LIST      B previous file",
        "F find    N find next    G go to a line (hexadecimal: an offset)",
        "H high-bit filter    I file information    P print",
        "W wrap    X hexadecimal    Home, End, Up, Down, PgUp, PgDn, Left, Right",
    };
    IgnoringBreaks quiet;
    // Three rows for the heading, four of keys and two for the prompt make 9, so the prompt at row
    // 8 is the last inner row. The count follows the key table by itself.
    const int lines = 3 + static_cast<int>(std::size(keys)) + 2;
    std::unique_ptr<PopupWindow> window = OpenPopup(2, 1, 2 + lines + 1, 76, s.status, " LIST ");
    if (window == nullptr) return;
    PopupWrite(0, 1, s.status, syntax);
    PopupWrite(1, 1, s.status, purpose);
    int row = 3;
    for (const char* k : keys) PopupWrite(row++, 1, s.status, k);
    WaitInPopup(row + 1);
    ClosePopup(window);
}

// ---- The viewer ----------------------------------------------------------------------------

// View one file (nullptr: standard input). Returns 0 to go on, 2 when the file did not
// open, 3 to leave LIST.
int RunViewer(ListSession& s, const char* name) {
    // The clearing must come before the colours are read, because the colour found at the cursor
    // becomes the text colour for all later drawing.
    if (Config.ListColors != 0) ClearRows(s, 0, s.rows, static_cast<int>(Config.ListColors & 0xFF));
    const Console::CursorColours colours = Console::GetCursorColours();
    s.normal = colours.attribute;
    s.status = Config.ListStatBarColors != 0 ? static_cast<int>(Config.ListStatBarColors & 0xFF) : colours.inverse;
    ClearRows(s, 0, 0, s.status);
    if (OpenView(View, name) != 0) return 2;
    s.statusDirty = true;
    Redraw(s);
    for (;;) {
        DrawStatus(s);
        const KeyCode key = TranslateKey(ReadKey(KeyFromConsole | KeyUpperCase | KeyNoEcho), ContextsList);
        switch (key) {
        case KeyEsc:
            return 0;
        // The end of the key input leaves LIST like Ctrl+C; going on would read nothing forever.
        case KeyNone:
        case KeyCtrlLetter('C'):
            return ResultBreak;
        case 'B':
            // Returns like Esc but with shown lowered, which ListArguments takes as the order to
            // start over and stop one file earlier. On the first file there is nothing to go back
            // to.
            if (s.shown > 0) {
                --s.shown;
                return 0;
            }
            Console::ErrorBeep();
            break;
        case 'F':
            Find(s, false);
            break;
        case 'N':
            Find(s, true);
            break;
        case 'G':
            GoTo(s);
            break;
        case 'H':
            View.highBit = !View.highBit;
            Redraw(s);
            break;
        case 'I':
            Information(s);
            break;
        case 'P':
            Print(s);
            break;
        case 'W':
            ToggleWrap(s);
            break;
        case 'X':
            ToggleHex(s);
            break;
        case KeyF1:
            Help(s);
            break;
        case KeyHome:
            ResetView(View);
            Redraw(s);
            break;
        case KeyEnd:
            GoToEnd(s);
            break;
        case KeyUp:
            LineUp(s);
            break;
        case KeyDown:
            LineDown(s);
            break;
        case KeyPgUp:
            if (View.topOffset == 0) {
                Console::ErrorBeep();
            } else {
                // A page is one line less than the screen, so a line of the old page stays in
                // view. Going up stops at the start of the file, while going down is refused
                // unless the full step can be made.
                MoveTopAsFar(-(s.rows - 1));
                Redraw(s);
            }
            break;
        case KeyPgDn:
        case ' ':
            if (MoveTop(s.rows - 1))
                Redraw(s);
            else
                Console::ErrorBeep();
            break;
        case KeyLeft:
        case KeyCtrlLeft:
            // Wrapped lines fit the screen, so there is nothing to shift. The step is 8 columns,
            // or 40 with Ctrl, and is cut off at 0 and at ViewMaxColumn.
            if (!s.wrap && View.column > 0) {
                View.column = std::max(0, View.column - (key == KeyCtrlLeft ? 40 : 8));
                Redraw(s);
            } else {
                Console::ErrorBeep();
            }
            break;
        case KeyRight:
        case KeyCtrlRight:
            if (!s.wrap && View.column < ViewMaxColumn) {
                View.column = std::min(ViewMaxColumn, View.column + (key == KeyCtrlRight ? 40 : 8));
                Redraw(s);
            } else {
                Console::ErrorBeep();
            }
            break;
        default:
            Console::ErrorBeep();
            break;
        }
    }
}

// After a file was left with 0: the cursor goes below the text.
void LeaveScreen(const ListSession& s) {
    Console::SetCursorPos(s.rows, 0);
    Console::WriteConsoleText("\r\n");
}

// Every argument in turn, every matching file of each; B restarts from the first argument
// and skips the files shown before the one to go back to.
int ListArguments(ListSession& s, char* args, bool standardInput, FileEntry& entry) {
    if (args == nullptr || *args == '\0') {
        const int rc = RunViewer(s, nullptr);
        if (rc == 0) LeaveScreen(s);
        return rc;
    }
    int result = 0;
    for (bool restart = true; restart;) {
        restart = false;
        // Counting starts again on each pass, while shown is kept, so the new pass knows how many
        // files to skip.
        s.index = 0;
        PathBuffer word{};
        for (char* p = args; !restart && TakeArgument(p, word.data(), static_cast<int>(word.size()));) {
            PathBuffer full = word;
            if (MakeFullPath(full, true) == nullptr) {
                result = 2;
                continue;
            }
            // A directory stands for all the files in it.
            if (IsDirectorySpec(full.data()) == 1) AppendPathComponent(full, "*.*");
            PathBuffer spec = full;
            PathBuffer found{};
            // A named pipe is opened under its own name, without a directory search.
            const bool pipe = NamesPipe(full.data());
            if (pipe) {
                found = full;
            } else if (FindFile(FindFirst, spec.data(), FindListFlags, entry, found) == 0) {
                result = 2;
                continue;
            }
            do {
                // The continue jumps to the loop's condition, so the next file is still fetched.
                // With B pressed on the third file, shown drops from 2 to 1 while index is 2; the
                // new pass skips the first file and shows the second.
                if (s.index < s.shown) {
                    ++s.index;
                    continue;
                }
                Console::ClearBuffer();
                const int rc = RunViewer(s, found.data());
                if (rc == ResultBreak) return ResultBreak;
                // A file that does not open ends this argument, but the following arguments are
                // still tried. The code is kept, and later files that open do not clear it.
                if (rc != 0) {
                    result = rc;
                    break;
                }
                LeaveScreen(s);
                if (standardInput) break;
                CloseView(View);
                if (s.shown < s.index) {
                    restart = true;
                    break;
                }
                ++s.shown;
                ++s.index;
            } while (!pipe && FindFile(FindNext, spec.data(), FindListFlags, entry, found) != 0);
            // Ends the directory search before the next argument or pass starts one of its own.
            entry.search.reset();
        }
    }
    return result;
}

} // namespace

int CmdList(int argc, char** argv) {
    char* args = HandlerArguments(argc, argv);
    FileEntry entry;
    uint32_t mask = 0;
    if (args != nullptr) {
        if (const int rc = ParseRanges(args, entry.ranges, false)) return rc;
        if (ParseSwitches(args, "*HSWX", mask, false, ListUsage) != 0) return 2;
    }
    const bool hasWord = args != nullptr && args[std::strspn(args, " \t,")] != '\0';
    // Piped input is shown like /S when no file is named.
    const bool standardInput = (mask & SwitchStdin) != 0 || (!hasWord && !StdInIsConsole());
    if (!hasWord && !standardInput) return ReportUsage(ListUsage);
    // Allocated after the argument checks, so the earlier returns have nothing to release.
    if (AllocateView(View) != 0) return ReportError(ErrNotEnoughMemory);

    ListSession s;
    s.rows = Console::WindowLastRow();
    s.width = std::max(1, Console::BufferColumns());
    s.wrap = (mask & SwitchWrap) != 0;
    // View outlives the command, so each mode is set here whether its switch was given or not.
    View.hex = (mask & SwitchHex) != 0;
    View.highBit = (mask & SwitchHighBit) != 0;
    View.lineLimit = s.wrap ? std::min(s.width, ViewMaxLineWidth) : ViewMaxLineWidth;
    View.column = 0;

    int result = 0;
    const bool finished = RecoveryPoint([&] {
        if (standardInput && !hasWord) Console::ClearBuffer();
        result = ListArguments(s, hasWord ? args : nullptr, standardInput, entry);
    });
    // A break ended the viewing part way, so the directory search may still be open and the result
    // is not what the viewer left.
    if (!finished) {
        entry.search.reset();
        result = ResultBreak;
    }
    if (result == ResultBreak) Console::ClearBuffer();
    CloseView(View);
    ReleaseView(View);
    // Repeats what the guard objects do at their ends, so that neither setting can outlast a
    // viewing that was cut off.
    View.beforeRead = nullptr;
    Shell.IgnoreBreak = 0;
    return result;
}

int ListFile(const char* name) {
    // The name is parsed like a typed command line, so a caller must quote one that holds blanks.
    // The copy gives the parser a buffer of its own, and the zero fill ends a name that was cut.
    std::array<char, MaxPath + 2> text{};
    std::memcpy(text.data(), name, std::min(std::strlen(name), text.size() - 1));
    char command[] = "LIST";
    char* argv[] = {command, text.data(), nullptr};
    return CmdList(2, argv);
}
