/*
 * Lets the user mark files in a full-screen list and runs a command on them. SelectCommand reads
 * the switches, splits the text into prefix, file list and suffix, and passes each word of the
 * list to SelectWord, which reads the directory, runs the picker and executes the lines built from
 * the marks. PickerKey changes the picker's state without drawing; RunPicker reads the keys and
 * redraws after them. The global DirOpts and Selection can be changed by the viewer and by the
 * commands run, so SelectRun keeps copies that are put back afterwards.
 */
#include "shell/tools/select.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "shell/batch/batch_state.h"
#include "shell/batch/copy_text.h"
#include "shell/config/config.h"
#include "shell/console/screen.h"
#include "shell/console/sound.h"
#include "shell/core/breaks.h"
#include "shell/core/executor.h"
#include "shell/core/help.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/files/dates.h"
#include "shell/files/find.h"
#include "shell/files/paths.h"
#include "shell/files/ranges.h"
#include "shell/files/selection.h"
#include "shell/files/switches.h"
#include "shell/files/wildcard.h"
#include "shell/input/keymap.h"
#include "shell/input/readkey.h"
#include "shell/system/datetime.h"
#include "shell/text/chars.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/tools/list.h"
#include "shell/vars/expand.h"

namespace {

constexpr const char* SelectUsage = "[/A:-rhsda /DEHILZ /O:-deginrsu] ... (?) ...";
constexpr char MarkChar = 0x10;    // shown before a marked entry; also the cut mark
constexpr char VerticalLine = '\xB3';
constexpr int MaxShift = 512;
constexpr size_t LengthLimit = 1024;
// With round brackets a name stands in a command of its own, where the plus, equals and colon
// characters also call for quotes; the square form checks for blanks, tabs and commas.
constexpr std::string_view PerFileQuoted = " \t,+=:";
constexpr std::string_view AllQuoted = " \t,";

// Text of up to `n` characters of a formatted piece, appended to `out`.
template <class... A>
void Append(std::string& out, const char* fmt, const A&... a) {
    std::array<char, 1024> buf{};
    FormatToBuffer(buf, fmt, a...);
    out += buf.data();
}

// Exactly `width` characters: cut or padded with blanks.
std::string FitWidth(std::string text, int width) {
    // One resize does both jobs, and a negative width gives an empty text.
    text.resize(static_cast<size_t>(std::max(width, 0)), ' ');
    return text;
}

// `piece` written over `row` from `column` on, as far as the row goes.
void Overwrite(std::string& row, int column, std::string_view piece) {
    // On a narrow screen a column counted from the right edge can be negative; the piece is then
    // left out.
    if (column < 0) return;
    for (size_t i = 0; i < piece.size() && static_cast<size_t>(column) + i < row.size(); ++i)
        row[static_cast<size_t>(column) + i] = piece[i];
}

// What a marked entry adds to the computed length of the "[" form.
size_t EntryCost(const SelectPicker& p, const DirListEntry& e) {
    // In the round form each command holds one name, so marks add nothing. In the square form all
    // names share a line: a directory part of 8 and the name A.TXT add 8 + 5 + 1 = 14, the last
    // for the blank after it.
    return p.perFile ? 0 : p.dirLength + std::strlen(SelectEntryName(e, p.longNames)) + 1;
}

// Rounds up, so 1 byte counts as 1K, 1025 bytes as 2K and an empty file as 0.
uint64_t Kilobytes(const DirListEntry& e) { return (e.size + 1023) / 1024; }

// Mark an unmarked entry with the next number; false when the numbers are used up.
bool Mark(SelectPicker& p, DirListEntry& e) {
    // The entry must be unmarked, or it would be counted twice. Numbers are not handed out again
    // after an Unmark, so a later mark sorts after the earlier ones even when there are gaps.
    if (p.highestMark == UINT16_MAX) return false;
    e.mark = ++p.highestMark;
    ++p.marked;
    p.markedKilobytes += Kilobytes(e);
    p.length += EntryCost(p, e);
    return true;
}

// Takes back exactly what Mark added, which holds as long as the layout and name form stay fixed
// while the picker is open. The highest number is left alone.
void Unmark(SelectPicker& p, DirListEntry& e) {
    if (e.mark == 0) return;
    e.mark = 0;
    --p.marked;
    p.markedKilobytes -= Kilobytes(e);
    p.length -= EntryCost(p, e);
}

// Gives -1 for an empty list; the type is signed so that comparisons with it work.
long LastIndex(const SelectPicker& p) { return static_cast<long>(p.entries.size()) - 1; }

// After a marking key: one entry down, staying on the last one without a beep.
void StepDown(SelectPicker& p) {
    if (p.current < LastIndex(p)) {
        ++p.current;
        if (p.current >= p.first + p.pageRows) ++p.first;
    }
}

// The current entry stays on the page whatever moved.
void KeepVisible(SelectPicker& p) {
    // With 23 rows, first at 0 and current at 30, first becomes 30 - 23 + 1 = 8, which puts the
    // current entry on the last row.
    if (p.current < p.first) p.first = p.current;
    if (p.current >= p.first + p.pageRows) p.first = p.current - p.pageRows + 1;
    if (p.first < 0) p.first = 0;
}

} // namespace

// ---- Pure pieces ---------------------------------------------------------------------------

bool SplitSelectText(std::string_view text, SelectParts& parts) {
    // The first bracket of either kind decides the form and what closes it. The parts are filled
    // in only on success.
    const size_t open = text.find_first_of("([");
    if (open == std::string_view::npos) return false;
    const char opening = text[open];
    const char closing = opening == '(' ? ')' : ']';
    int depth = 1;
    size_t i = open + 1;
    while (i < text.size()) {
        const char c = text[i];
        // Text between backquotes is stepped over whole, so brackets in it do not count; a
        // backquote without its partner makes the split fail.
        if (c == '`') {
            const size_t end = text.find('`', i + 1);
            if (end == std::string_view::npos) return false;
            i = end + 1;
            continue;
        }
        // Square brackets inside the round form belong to a wildcard set, so a round bracket in
        // them closes nothing: "del ([a)b]*.c) /q" gives the list "[a)b]*.c" and the suffix " /q".
        if (c == '[' && opening == '(') {
            int inner = 1;
            for (++i; i < text.size() && inner > 0; ++i) {
                if (text[i] == '[') ++inner;
                else if (text[i] == ']') --inner;
            }
            if (inner > 0) return false;
            continue;
        }
        // Nested brackets of the opening kind must be balanced before the list ends. The break
        // leaves i on the closing bracket, which is where the suffix is cut.
        if (c == opening) ++depth;
        else if (c == closing && --depth == 0) break;
        ++i;
    }
    if (i >= text.size()) return false;
    parts.prefix = std::string(text.substr(0, open));
    parts.list = std::string(text.substr(open + 1, i - open - 1));
    parts.suffix = std::string(text.substr(i + 1));
    parts.open = opening;
    return true;
}

void OpenPicker(SelectPicker& picker, std::span<DirListEntry> entries, long pageRows, const SelectParts& parts,
                size_t dirLength, bool longNames) {
    picker = SelectPicker{};
    picker.entries = entries;
    // The marks live in the caller's entries, not in the picker, so old ones are removed before
    // the counts start at zero.
    for (auto& e : entries) e.mark = 0;
    // At least one row, because PickerPage divides by this.
    picker.pageRows = std::max(1L, pageRows);
    picker.dirLength = dirLength;
    picker.perFile = parts.open == '(';
    picker.longNames = longNames;
    // In the round form the directory part and a fixed allowance of 13 for one name are counted at
    // once: a prefix of 4, no suffix and a directory part of 8 give 4 + 8 + 13 = 25. In the square
    // form Mark adds the names as they come.
    picker.length = parts.prefix.size() + parts.suffix.size() + (picker.perFile ? dirLength + 13 : 0);
}

PickerResult PickerKey(SelectPicker& p, KeyCode key) {
    // Without entries there is no current one to refer to, so this has to be settled first.
    if (p.entries.empty()) return key == KeyEsc ? PickerCancel : PickerFinish;
    const long last = LastIndex(p);
    DirListEntry& here = p.entries[static_cast<size_t>(p.current)];
    PickerResult result = PickerGoOn;
    switch (key) {
    case KeyEnter:
    case KeyCtrlEnter:
        // Enter alone takes the current entry, but just when no number has been given out. After
        // marking and unmarking by hand the number is no longer 0, so Enter then runs nothing.
        if (p.highestMark == 0) Mark(p, here);
        return PickerFinish;
    case KeyEsc:
        for (auto& e : p.entries) Unmark(p, e);
        return PickerCancel;
    case ' ':
    case '+':
        // Both keys toggle. When the numbers are used up the return comes before the step, so the
        // cursor stays on the entry that could not be marked.
        if (here.mark != 0) Unmark(p, here);
        else if (!Mark(p, here)) return PickerBeep;
        StepDown(p);
        break;
    case '-':
        Unmark(p, here);
        StepDown(p);
        break;
    case '*':
        // Swaps the marks of files, while a directory can lose its mark here but not gain one.
        for (auto& e : p.entries) {
            if (e.mark != 0) Unmark(p, e);
            else if (!(e.attributes & AttrDirectory)) Mark(p, e);
        }
        break;
    case '/':
        for (auto& e : p.entries) Unmark(p, e);
        // Starting the numbers over also lets Enter take the current entry again.
        p.highestMark = 0;
        break;
    case KeyUp:
        if (p.current == 0) return PickerBeep;
        --p.current;
        break;
    case KeyDown:
        if (p.current == last) return PickerBeep;
        ++p.current;
        break;
    case KeyPgUp:
        // The page and the cursor move together, so the cursor keeps its row until one of them
        // reaches the start.
        p.first = std::max(0L, p.first - p.pageRows);
        p.current = std::max(0L, p.current - p.pageRows);
        break;
    case KeyPgDn:
        p.current = std::min(last, p.current + p.pageRows);
        // The page moves just when another one begins within the list. With 50 entries and 23
        // rows, first goes 0, 23, 46 and stays there, while the cursor goes on to 49.
        if (p.first + p.pageRows <= last) p.first += p.pageRows;
        break;
    case KeyHome:
        p.current = 0;
        p.first = 0;
        p.shift = 0;
        break;
    case KeyEnd:
        p.current = last;
        // With 50 entries and 23 rows the page starts at 50 - 23 = 27; a list shorter than the
        // page starts at 0.
        p.first = std::max(0L, last + 1 - p.pageRows);
        break;
    case KeyLeft: p.shift = std::max(0, p.shift - 8); break;
    case KeyRight: p.shift = std::min(MaxShift, p.shift + 8); break;
    // Handed back so that RunPicker can try the keys that need the screen, such as help and the
    // viewer.
    default: result = PickerOther; break;
    }
    KeepVisible(p);
    return result;
}

void PickerPage(const SelectPicker& p, long& page, long& pages) {
    // The page is worked out from the cursor, not from the first row shown. With 50 entries and 23
    // rows, entry 45 is on page 45 / 23 + 1 = 2 of (50 + 22) / 23 = 3.
    page = p.current / p.pageRows + 1;
    pages = std::max(1L, (static_cast<long>(p.entries.size()) + p.pageRows - 1) / p.pageRows);
}

const char* SelectEntryName(const DirListEntry& entry, bool longNames) {
    return longNames ? entry.longName : entry.shortName;
}

// Returns positions in the list, sorted by mark number, so commands run in the order of marking
// and not of display. Mark gives out each number once, so there are no ties.
std::vector<size_t> MarkedInOrder(std::span<const DirListEntry> entries) {
    std::vector<size_t> order;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].mark != 0) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return entries[a].mark < entries[b].mark; });
    return order;
}

bool SelectNeedsQuotes(std::string_view dirPart, std::string_view name, std::string_view nameChars) {
    if (name.find_first_of(nameChars) != std::string_view::npos) return true;
    // The drive's colon belongs in every directory part, so only the others count there.
    for (const char c : dirPart)
        if (c != ':' && nameChars.find(c) != std::string_view::npos) return true;
    return false;
}

std::vector<std::string> BuildSelectLines(const SelectParts& parts, std::string_view dirPart,
                                          std::span<const DirListEntry> entries, bool longNames) {
    std::vector<std::string> lines;
    const auto order = MarkedInOrder(entries);
    // No marks give no lines, and so nothing is run.
    if (order.empty()) return lines;
    const bool perFile = parts.open == '(';
    const std::string_view quoted = perFile ? PerFileQuoted : AllQuoted;
    auto fullName = [&](const DirListEntry& e) {
        const std::string_view name = SelectEntryName(e, longNames);
        std::string text(dirPart);
        text += name;
        // The quotes go around directory and name together, as one argument.
        if (SelectNeedsQuotes(dirPart, name, quoted)) text = "\"" + text + "\"";
        return text;
    };
    if (perFile) {
        // With the prefix "del " and two marked files this makes two commands, each with the
        // suffix repeated.
        for (const size_t i : order) lines.push_back(parts.prefix + fullName(entries[i]) + parts.suffix);
        return lines;
    }
    std::string line = parts.prefix;
    for (const size_t i : order) {
        line += fullName(entries[i]);
        // The blank follows the last name too, which parts it from the suffix and matches what
        // EntryCost counted.
        line += ' ';
    }
    line += parts.suffix;
    lines.push_back(std::move(line));
    return lines;
}

std::string SelectEntryRow(const DirListEntry& e, bool shortLayout, int width, int shift, bool hour24,
                           char timeSeparator) {
    const bool isDir = (e.attributes & AttrDirectory) != 0;
    const char mark = e.mark != 0 ? MarkChar : ' ';
    // A date and time that are both 0 mean that there is no stamp; blanks of the same width keep
    // the columns in line.
    const bool dated = e.date != 0 || e.time != 0;
    std::array<char, 16> date{};
    if (dated) FormatDate(date, (e.date >> 5) & 0x0F, e.date & 0x1F, 1980 + (e.date >> 9));
    // The packed time has the hours in the top five bits and the minutes in the next six: 0x6D40
    // gives 13 and 42.
    const unsigned hours = e.time >> 11, minutes = (e.time >> 5) & 0x3F;
    std::string row;
    if (shortLayout) {
        Append(row, "%c%-12Fs", mark, e.shortName);
        if (isDir) row += " <DIR>   ";
        else Append(row, "%9s", DirNumber(e.size, false));
        if (!dated) row.append(17, ' ');
        else if (!hour24) Append(row, "  %s %2u%c%02u%c", date.data(), hours, timeSeparator, minutes, e.amPm);
        else Append(row, "  %s  %2u%c%02u", date.data(), hours, timeSeparator, minutes);
        const size_t length = std::strlen(e.description);
        // The shift is limited to the description's length, so the pointer goes no further than
        // the ending null and a far shift shows nothing.
        const char* rest = e.description + std::min(length, static_cast<size_t>(std::max(shift, 0)));
        // The mark, name, size and date take 1 + 12 + 9 + 17 = 39 columns and a blank follows,
        // which leaves 40 of 80 for the description. A longer one is cut to 39 characters and
        // ended with the cut mark.
        const int room = width - 40;
        if (room >= 1 && static_cast<int>(std::strlen(rest)) > room)
            Append(row, " %.*Fs%c", room - 1, rest, MarkChar);
        else
            Append(row, " %Fs", rest);
    } else {
        // The other columns take 1 + 15 + 18 = 34, so on 80 columns the name gets 45 and one blank
        // is left at the edge. This layout has no description, and the shift does not affect it.
        const int nameWidth = std::max(width - 35, 1);
        Append(row, "%c%-*.*Fs", mark, nameWidth, nameWidth, e.longName);
        if (isDir) row += "        <DIR>  ";
        else Append(row, "%15s", DirNumber(e.size, true));
        if (!dated) row.append(18, ' ');
        else Append(row, "  %s  %2u%c%02u%c", date.data(), hours, timeSeparator, minutes, hour24 ? ' ' : e.amPm);
    }
    // A full-width row covers whatever was on the screen there, so the list needs no clearing
    // between keys.
    return FitWidth(std::move(row), width);
}

std::string SelectStatusRow(int width, size_t length, long page, long pages) {
    std::string row;
    Append(row, "     chars %c Cursor keys select %c +Mark  -Clear %c ENTER to run %c", VerticalLine, VerticalLine,
           VerticalLine, VerticalLine);
    row = FitWidth(std::move(row), width);
    std::string number;
    Append(number, "%4u", static_cast<uint32_t>(std::min<size_t>(length, UINT32_MAX)));
    // The number lands on the blanks that the text above begins with.
    Overwrite(row, 0, number);
    std::string pageText;
    Append(pageText, "Page %2u of %2u", page, pages);
    // The page text is normally 13 characters, so starting 14 from the edge leaves the last column
    // blank.
    Overwrite(row, width - 14, pageText);
    return row;
}

std::string SelectCommandRow(int width, const SelectParts& parts, long marked, uint64_t kilobytes) {
    std::string row = parts.prefix;
    row += parts.open;
    row += parts.list;
    row += parts.open == '(' ? ')' : ']';
    row += parts.suffix;
    row = FitWidth(std::move(row), width);
    std::string counts;
    Append(counts, "  Marked: %4u files %6sK", marked, DirNumber(kilobytes, true));
    // The counts are normally 28 characters and end at the right edge; they are written over the
    // tail of a long command.
    Overwrite(row, width - 28, counts);
    return row;
}

// ---- The screen ----------------------------------------------------------------------------

namespace {

struct SelectScreen {
    int width = 80;
    int lastRow = 24;
    int normal = 0x07;
    int status = 0x70;
};

int EntryColour(const SelectScreen& s, const DirListEntry& e) {
    if (e.colour < 0) return s.normal;
    // A colour that names no background keeps the list's own.
    if ((e.colour & 0x70) == 0) return (e.colour & 0x8F) | (s.normal & 0x70);
    return e.colour;
}

void DrawStatus(const SelectScreen& s, const SelectPicker& p, const SelectParts& parts) {
    long page = 1, pages = 1;
    PickerPage(p, page, pages);
    Console::WriteTextAt(0, 0, s.status, SelectStatusRow(s.width, p.length, page, pages));
    Console::WriteTextAt(1, 0, s.normal, SelectCommandRow(s.width, parts, p.marked, p.markedKilobytes));
}

void DrawPage(const SelectScreen& s, const SelectPicker& p) {
    const bool shortLayout = !p.longNames || (DirOpts.flags & DirShortNames);
    const char separator = CurrentLocale().timeSeparator;
    for (int row = 2; row <= s.lastRow; ++row) {
        // Rows 0 and 1 hold the status and the command, so the list begins at row 2.
        const long index = p.first + row - 2;
        if (index >= static_cast<long>(p.entries.size())) {
            // Rows below the last entry are overwritten with blanks to remove what an earlier page
            // left there.
            Console::WriteTextAt(row, 0, s.normal, std::string(static_cast<size_t>(s.width), ' '));
            continue;
        }
        const DirListEntry& e = p.entries[static_cast<size_t>(index)];
        // The bar on the current entry takes the place of the entry's own colour.
        const int colour = index == p.current ? s.status : EntryColour(s, e);
        Console::WriteTextAt(row, 0, colour, SelectEntryRow(e, shortLayout, s.width, p.shift, DirOpts.hour24, separator));
    }
    Console::SetCursorPos(static_cast<int>(p.current - p.first) + 2, 0);
}

// The name the viewer gets: the full name, quoted when it holds a separator.
std::string ViewName(std::string_view dirPart, const DirListEntry& e, bool longNames) {
    const std::string_view name = SelectEntryName(e, longNames);
    std::string text(dirPart);
    text += name;
    if (SelectNeedsQuotes(dirPart, name, PerFileQuoted)) text = "\"" + text + "\"";
    return text;
}

bool Cancelled() { return (Batch.abort & 0xFF) != 0 || BreakPending(); }

struct SelectRun {
    SelectParts parts;
    SelectScreen screen;
    // Copied back into DirOpts after the viewer or a command has run, so the next word is read
    // with the same settings.
    DirOptions options;          // as the switches left them
    FileSelectionState selection{};
    int result = 0;
    bool stop = false;           // a break, or a line that ended elsewhere
    // Differs from stop, which also ends the words but leaves the last command's result as the
    // result of SELECT.
    bool broken = false;         // a break ends SELECT with 3
};

// Run the marked entries, skip to the next word, or leave SELECT.
enum PickerEnd { PickerRun, PickerNothing, PickerBroken };

// The keys of one list until Enter, Esc or a break in the viewer.
PickerEnd RunPicker(SelectRun& run, SelectPicker& p, std::string_view dirPart) {
    const SelectScreen& s = run.screen;
    const SelectParts& parts = run.parts;
    DrawStatus(s, p, parts);
    DrawPage(s, p);
    for (;;) {
        KeyCode key = ReadKey(KeyNoEcho | KeyUpperCase);
        // The end of redirected input can send no Esc: it cancels like one.
        if (key == KeyNone) key = KeyEsc;
        key = TranslateKey(key, ContextsInput);
        // The flag bits of a plain character are removed, because the key is compared with bare
        // characters such as '+' from here on.
        if (key & KeyNormalCharacter) key &= KeyFunctionKeyMask;
        PickerResult r = PickerKey(p, key);
        if (r == PickerOther) {
            if (key == KeyF1) {
                // Help is written over the list area and stays until a key is pressed; the redraw
                // at the end of the loop restores the list.
                Console::ScrollRegion(2, 0, s.lastRow, s.width - 1, 0, s.normal);
                Console::SetCursorPos(2, 0);
                ShowHelp("SELECT");
                ReadKey(KeyNoEcho);
                r = PickerGoOn;
            } else if (key == 'L') {
                const std::string name = ViewName(dirPart, p.entries[static_cast<size_t>(p.current)], p.longNames);
                const int rc = ListFile(name.c_str());
                // The viewer reads switches of its own and so resets the selection.
                Selection = run.selection;
                DirOpts = run.options;
                // Tested after the settings are restored, so they are right on this way out as
                // well.
                if (rc == ResultBreak || Cancelled()) return PickerBroken;
                r = PickerGoOn;
            } else {
                r = PickerBeep;
            }
        }
        if (r == PickerFinish) return PickerRun;
        if (r == PickerCancel) return PickerNothing;
        if (r == PickerBeep) Console::ErrorBeep();
        DrawStatus(s, p, parts);
        DrawPage(s, p);
    }
}

// Read one switch word (after the switch character). 0, or 1 after a reported error.
int ReadSelectSwitch(const char* p) {
    while (*p != '\0') {
        const char c = static_cast<char>(UpperChar(static_cast<unsigned char>(*p)));
        ++p;
        switch (c) {
        case 'A':
            p = ParseAttributeSwitch(p);
            // Hidden files, system files and directories must be read at all before an attribute
            // selection can pick among them.
            DirOpts.kinds |= AttrHidden | AttrSystem | AttrDirectory;
            DirOpts.attrSelect = true;
            break;
        case 'D': DirOpts.flags |= DirNoColour; break;
        case 'E': DirOpts.flags |= DirUpper; break;
        case 'H': DirOpts.flags |= DirHideDots; break;
        case 'I':
            // A description filter takes the rest of the word, so it has to be the last letter in
            // it; other letters can be joined, as in /EH. In quotes, up to 127 characters are
            // read.
            if (*p == '"') ScanFormatted(p + 1, "%127[^\"]", DirOpts.descFilter);
            else CopyText(DirOpts.descFilter, p);
            return 0;
        case 'L': DirOpts.flags |= DirLower; break;
        case 'O': p = ParseSortOrder(p, DirOpts.sortLetters); break;
        case 'Z': DirOpts.flags |= DirShortNames; break;
        default:
            ReportError(87, p - 1);
            return ReportUsage(SelectUsage);
        }
    }
    return 0;
}

// Run the built lines; the commands may change DIR's and the selection's state.
void RunLines(SelectRun& run, const std::vector<std::string>& lines) {
    for (const auto& text : lines) {
        // A line must leave room for its ending null. Too long a line drops the rest of this
        // word's commands, but the next word is still read.
        if (text.size() >= static_cast<size_t>(LineBufferSize)) {
            run.result = ReportError(ErrLineTooLong);
            return;
        }
        // The executor gets a writable copy, so the list of lines stays as it was built.
        char line[LineBufferSize];
        CopyText(line, text);
        Shell.IgnoreBreak = 0;
        run.result = ExecuteLine(line, 0);
        Shell.IgnoreBreak = 0;
        DirOpts = run.options;
        Selection = run.selection;
        // Some results mean that control has moved elsewhere, so neither the remaining lines nor
        // the remaining words may run.
        if (run.result == StopLine || run.result == EndLoop || Cancelled()) {
            run.stop = true;
            return;
        }
    }
}

// One word of the file list: read, pick, run.
void SelectWord(SelectRun& run, const char* word) {
    std::array<char, MaxPath> spec{};
    CopyText(spec, word);
    // A path that cannot be completed ends the whole command, unlike an empty listing, after which
    // the next word is tried.
    if (MakeFullPath(spec, false) == nullptr) {
        run.result = 2;
        run.stop = true;
        return;
    }
    if (IsDirectorySpec(spec.data())) AppendPathComponent(spec, "*.*");
    // Taken after the wildcard is added, so for a directory it holds the directory itself; it is
    // put in front of each chosen name.
    const std::string dirPart(PathPart(spec.data()));
    if (VolumeKind(spec.data()) != 0) {
        DirOpts.flags |= DirLongNames;
        // Set in the saved options too, or the restore after a command would take it away again.
        // The flag then stays on for the words that follow.
        run.options.flags |= DirLongNames;
    }
    const bool longNames = (DirOpts.flags & DirLongNames) != 0;
    const uint32_t kinds = DirOpts.kinds | FindApplyRanges | (DirOpts.attrSelect ? FindSelectAttrs : 0u);

    DirListing listing;
    ReadDirListing(kinds, spec.data(), listing, true, longNames, &DirOpts.ranges);
    if (listing.entries.empty()) return; // reported; the next word follows

    SelectScreen& s = run.screen;
    Console::ClearBuffer();
    // The area is cleared in the configured colour and the cursor put inside it before the colours
    // are read, so what is found there is the list's own colour.
    if (Config.SelectColors != 0) {
        Console::ScrollRegion(0, 0, s.lastRow, s.width - 1, 0, static_cast<int>(Config.SelectColors & 0xFF));
        Console::SetCursorPos(0, 0);
    }
    const Console::CursorColours here = Console::GetCursorColours();
    s.normal = here.attribute;
    s.status = Config.SelectStatBarColors != 0 ? static_cast<int>(Config.SelectStatBarColors & 0xFF) : here.inverse;
    // The screen was just cleared, so the attribute at the cursor is already the list's.
    DirColourState colours;
    colours.firstCall = false;
    ApplyDirColours(listing.entries, colours, longNames);

    SelectPicker picker;
    // Rows 2 to lastRow are the list: with lastRow 24 that is 23 rows. The picker works on the
    // listing's entries directly, so the listing must outlive it.
    OpenPicker(picker, listing.entries, s.lastRow - 1, run.parts, dirPart.size(), longNames);
    Shell.IgnoreBreak = 0;
    const PickerEnd end = RunPicker(run, picker, dirPart);
    Console::ClearBuffer();
    if (end == PickerBroken) {
        run.stop = run.broken = true;
        return;
    }
    if (end == PickerNothing) return;
    // Tested before anything is built or run, so a selection that is too long runs no part of it.
    if (picker.length >= LengthLimit) {
        run.result = ReportError(ErrLineTooLong);
        return;
    }
    RunLines(run, BuildSelectLines(run.parts, dirPart, listing.entries, longNames));
}

int SelectCommand(char* argsIn) {
    if (argsIn == nullptr) return ReportUsage(SelectUsage);
    // The commands run rewrite the shell's line buffer, where the arguments are.
    std::array<char, LineBufferSize> args{};
    CopyText(args, argsIn);
    char* p = args.data();
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return ReportUsage(SelectUsage);

    ResetDirOptions();
    Selection.requiredAttributes = 0;
    Selection.excludedAttributes = 0;
    if (int rc = ParseRanges(p, DirOpts.ranges, true)) return rc;
    const char sw = Config.SwitchChar ? Config.SwitchChar : '/';
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        // The first word that is not a switch begins the command, so switches must stand before
        // it; later ones belong to the command.
        if (*p != sw || p[1] == '\0') break;
        char* end = ArgumentEnd(p);
        const std::string word(p + 1, end);
        if (int rc = ReadSelectSwitch(word.c_str())) return rc;
        p = end;
    }

    SelectRun run;
    if (!SplitSelectText(p, run.parts)) return ReportUsage(SelectUsage);
    char list[LineBufferSize];
    if (run.parts.list.size() > 1022) return ReportError(ErrLineTooLong);
    CopyText(list, run.parts.list);
    // Just the file list is expanded here, since the picker needs real names. The prefix and
    // suffix go into the built lines as they were typed.
    if (ExpandVariables(list, 1) != 0) return 2;
    run.parts.list = list;
    // Copied after the last switch and before any word is read, so this is the state that gets
    // restored.
    run.options = DirOpts;
    run.selection = Selection;

    SelectScreen& s = run.screen;
    s.width = Console::BufferColumns();
    if (s.width <= 0) s.width = 80;
    s.lastRow = Console::WindowLastRow();
    // Keeps at least one row for the list below the two heading rows.
    if (s.lastRow < 2) s.lastRow = 2;

    const bool finished = RecoveryPoint([&] {
        std::array<char, MaxPath> word{};
        for (char* q = list; !run.stop && TakeArgument(q, word.data(), static_cast<int>(word.size()));)
            SelectWord(run, word.data());
    });
    // Runs after a break too, so a directory search cut off part way is not left open.
    CloseSharedSearch();
    // The break flags are looked at again here because a command may have been cancelled without
    // ending the recovery block.
    if (!finished || run.broken || Cancelled()) {
        Console::ClearBuffer();
        return ResultBreak;
    }
    return run.result;
}

} // namespace

int CmdSelect(int argc, char** argv) { return SelectCommand(HandlerArguments(argc, argv)); }
