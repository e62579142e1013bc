// Page counting for listings (DIR, TYPE, SET /P ...): lines are counted as they are written
// and, when a page is full and standard output is the console, the page prompt waits for a
// key; Esc there cancels the running command. Also PrintPagedText, which counts a line
// longer than the screen as the several lines it takes.
#pragma once

struct PageState {
    int pageLength = 0; // lines per page; 0 = no paging
    int lineCount = 0;  // lines counted on the current page
    int outputConsole = -1; // OutputIsConsole's answer while a KnownOutput lives; -1 asks
};
extern PageState Paging;

/// No paging, nothing counted.
void ResetPaging();
/// Page by the console window: its height less the prompt's line.
void PageByScreen();

/// Write a newline and count the line.
void DirNewline();
/// Count a line without writing (the console already moved to the next line).
void DirCountLine();

/// Write `text` and a line end, counting the console lines it takes; `startColumn` is the
/// width of what is already written on the line.
void PrintPagedText(const char* text, int startColumn);

/// Columns of the console screen (80 when there is none).
int ScreenColumns();
/// Rows of the console window (25 when there is none).
int ScreenRows();
/// True when standard output is the console.
bool OutputIsConsole();

/// For its lifetime, OutputIsConsole gives the answer it had when this was made: standard
/// output cannot change while one listing command writes, and asking the system for every
/// line is slow. Nests; the previous answer comes back at the end.
class KnownOutput {
public:
    KnownOutput();
    KnownOutput(const KnownOutput&) = delete;
    KnownOutput& operator=(const KnownOutput&) = delete;
    ~KnownOutput();

private:
    int saved_;
};
