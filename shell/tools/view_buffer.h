// The view buffer: a 256 KB window sliding by halves over one file (or piped standard input),
// the display-line model LIST draws with (text lines with tabs, CR, LF and a width limit, or
// 16-byte hexadecimal lines), line movement and counting, line formatting and the text search
// LIST and FFIND share. The file is never read whole: scrolling within 128 KB of the position
// needs no file access, a jump refills at most one block. The record also holds the viewer's
// top of screen and the search state, since a search moves the top.
#pragma once
#include <cstdint>
#include <span>

constexpr uint32_t ViewBlockSize = 262144;          // bytes of the window over the file
constexpr uint32_t ViewHalfSize = ViewBlockSize / 2; // the window slides by this much
constexpr int ViewMaxLineWidth = 511;               // line width limit without wrapping
constexpr int ViewMaxColumn = 512;                  // horizontal scroll limit
constexpr int ViewLineBufferSize = 520;             // FormatLine's buffer: 511 columns + room
constexpr int ViewHexLineWidth = 78;                // width of a hexadecimal line
constexpr int ListFindMax = 64;                     // characters of LIST's find text
constexpr int FfindPatternMax = 127;                // characters of FFIND's search text

/// Flag bits of SearchText.
enum SearchTextFlags : uint32_t {
    SearchNoReposition = 0x0080, // with SearchFfind: leave the top alone after a match
    SearchHex = 0x0100,          // the text is hexadecimal byte values ("41 42")
    SearchCaseSensitive = 0x0200,
    SearchFromStart = 0x0400,    // search from offset 0 (else from the top offset)
    SearchFfind = 0x2000,        // use ffindText; the caller reports nothing found itself
};

/// The shell-wide view buffer and the viewer position it serves.
struct ViewBuffer {
    uint8_t* block = nullptr; // ViewBlockSize bytes while LIST or FFIND runs
    int handle = -1;          // numbered handle (0 = standard input)
    bool standardInput = false;
    int64_t size = 0;         // bytes; -1 for standard input until its end was read
    int64_t blockOffset = 0;  // file offset of block[0]
    uint32_t pos = 0;         // current position in the block
    uint32_t valid = 0;       // bytes of the block holding data
    bool atEnd = false;       // the data ends at `valid` (the end lies inside the block)

    // The line model.
    bool hex = false;         // 16-byte hexadecimal lines
    bool highBit = false;     // clear bit 7 of every shown character
    int lineLimit = ViewMaxLineWidth; // columns of a text line (the window width when wrapping)

    // The viewer's top of screen (moved by SearchText).
    int64_t topOffset = 0;
    int64_t topLine = 0;      // display line index of the top, from 0
    int column = 0;           // horizontal scroll in columns

    // Search state.
    char findText[ListFindMax + 1] = {};      // LIST's find text, kept between searches
    uint32_t findFlags = 0;
    char ffindText[FfindPatternMax + 1] = {}; // FFIND's search text (SearchFfind)
    int64_t matchStart = -1;                  // the last match, or -1
    int64_t matchLength = 0;

    char name[260] = {};      // the file being viewed ("STDIN" for standard input)

    /// Called before every read from the file; returns true to stop the reading operation
    /// (LIST: a waiting Esc). While stopped, NextChar reports the end of data.
    bool (*beforeRead)() = nullptr;
    bool stopped = false;     // beforeRead asked to stop
    bool readError = false;   // a read failed; the data ends there
    bool inputWasText = false; // standard input's mode before it was viewed (in binary)
};

extern ViewBuffer View;

/// Reserve 1 MB and commit the block. Returns 0, or 8 (not enough memory) unreported.
int AllocateView(ViewBuffer& v);
/// Release the block (the handle is the caller's).
void ReleaseView(ViewBuffer& v);

/// Open `name` read-only in binary mode, sharing read and write, take its size and
/// ResetView. Returns 0, or the result of the reported error. A null name opens standard
/// input (handle 0, size -1).
int OpenView(ViewBuffer& v, const char* name);
/// View an already open handle of `size` bytes (FFIND opens its files itself), then ResetView.
void AttachView(ViewBuffer& v, int handle, int64_t size);
/// Close the file OpenView opened (standard input stays open, back in its own mode).
void CloseView(ViewBuffer& v);

/// Position at the block start; block offset, top offset, top line and column 0; fill the
/// block from offset 0 (standard input keeps what it has read and reads on).
void ResetView(ViewBuffer& v);
/// Make the block cover `offset` and set the position to it (clamped to the end of data).
void SeekView(ViewBuffer& v, int64_t offset);
/// The file offset of the current position.
inline int64_t ViewOffset(const ViewBuffer& v) { return v.blockOffset + v.pos; }
/// The byte at the position and advance, or -1 at the end of data.
int NextChar(ViewBuffer& v);
/// Step back and return the byte, or -1 at offset 0 (and at the block start on standard input).
int PrevChar(ViewBuffer& v);

/// The status line's percentage: 100 x (top offset + 1) / size, at most 100. An empty file
/// counts as 1 byte; piped input whose end is not known yet counts the bytes read so far.
int TopPercent(const ViewBuffer& v);

/// Result of MoveLines.
struct LineMove {
    int64_t distance; // bytes moved (negative upwards)
    int64_t lines;    // display lines actually moved (negative upwards)
};
/// Move `n` display lines from `offset` (n < 0: up). Down, a line cut short by the end of
/// the file does not count; up, the move stops at the file start.
LineMove MoveLines(ViewBuffer& v, int64_t offset, int64_t n);
/// The number of display lines between two offsets (negative when to < from); `from` (or
/// `to`, when lower) must be a line start.
int64_t CountLines(ViewBuffer& v, int64_t from, int64_t to);
/// The display line at the current position: its text into `out` (NUL-terminated; at least
/// ViewLineBufferSize bytes), the bytes it takes into `consumed`. `offset` labels a
/// hexadecimal line. Returns the display width. The position ends after the line.
int FormatLine(ViewBuffer& v, std::span<char> out, int64_t offset, int& consumed, bool expandTabs);

/// True when `text` is one or more hexadecimal byte values (an optional 0x each) separated
/// by blanks or commas, and nothing else: the form a hexadecimal search text must take.
bool IsHexByteString(const char* text);

/// Search for findText (or ffindText with SearchFfind) from the top offset or the file start
/// (SearchTextFlags). Found: sets matchStart and matchLength and, unless SearchFfind with
/// SearchNoReposition, puts the top on the display line holding the match. Returns 1 found,
/// 0 not found or stopped by beforeRead (the caller tells the user).
int SearchText(ViewBuffer& v, uint32_t flags);
