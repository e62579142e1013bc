#include "shell/tools/view_buffer.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"

ViewBuffer View;

namespace {

constexpr uint32_t ErrNotEnoughMemory = 8;
constexpr size_t ReserveSize = 1024 * 1024;
constexpr int MatchLineBack = 512; // how far a match looks back for the start of its line

// ---- Reading -----------------------------------------------------------------------------

// Read up to `len` bytes at `offset` (a file) or next in the stream (standard input),
// looping over short reads. A failing read ends the data.
uint32_t ReadPart(ViewBuffer& v, uint8_t* dest, uint32_t len, int64_t offset) {
    if (!v.standardInput && HandleSeek(v.handle, offset, 0) < 0) {
        v.readError = true;
        return 0;
    }
    uint32_t got = 0;
    while (got < len) {
        const int n = HandleRead(v.handle, dest + got, len - got);
        if (n < 0) v.readError = true;
        if (n <= 0) break;
        got += static_cast<uint32_t>(n);
    }
    return got;
}

// After data was placed up to `valid`: is the end of the data inside the block?
void NoteEnd(ViewBuffer& v, bool shortRead) {
    if (v.standardInput) {
        if (shortRead) {
            v.atEnd = true;
            v.size = v.blockOffset + v.valid;
        }
        return;
    }
    v.atEnd = shortRead || v.blockOffset + v.valid >= v.size;
}

// Fill the whole block from blockOffset (a file).
void FillBlock(ViewBuffer& v) {
    v.valid = ReadPart(v, v.block, ViewBlockSize, v.blockOffset);
    NoteEnd(v, v.valid < ViewBlockSize);
}

// Standard input only appends: read on until the block is full or the input ends.
void AppendInput(ViewBuffer& v) {
    if (v.atEnd || v.valid >= ViewBlockSize) return;
    const uint32_t want = ViewBlockSize - v.valid;
    const uint32_t got = ReadPart(v, v.block + v.valid, want, 0);
    v.valid += got;
    NoteEnd(v, got < want);
}

bool MayRead(ViewBuffer& v) {
    if (v.stopped) return false;
    if (v.beforeRead != nullptr && v.beforeRead()) {
        v.stopped = true;
        return false;
    }
    return true;
}

// The position reached the end of a full block: the upper half moves down and is refilled.
bool SlideForward(ViewBuffer& v) {
    if (v.atEnd || v.valid < ViewBlockSize || !MayRead(v)) return false;
    std::memmove(v.block, v.block + ViewHalfSize, ViewHalfSize);
    v.blockOffset += ViewHalfSize;
    v.pos -= std::min(v.pos, ViewHalfSize);
    v.valid = ViewHalfSize;
    const uint32_t got = ReadPart(v, v.block + ViewHalfSize, ViewHalfSize, v.blockOffset + ViewHalfSize);
    v.valid += got;
    NoteEnd(v, got < ViewHalfSize);
    return got > 0;
}

// The position is at the block start of a file: the lower half moves up and is refilled.
bool SlideBack(ViewBuffer& v) {
    if (v.standardInput || v.blockOffset <= 0 || !MayRead(v)) return false;
    const uint32_t kept = std::min(v.valid, ViewHalfSize);
    const bool endKept = v.atEnd && v.valid <= ViewHalfSize;
    std::memmove(v.block + ViewHalfSize, v.block, kept);
    v.blockOffset -= ViewHalfSize;
    v.pos += ViewHalfSize;
    const uint32_t got = ReadPart(v, v.block, ViewHalfSize, v.blockOffset);
    if (got < ViewHalfSize) {
        // The file shrank under us: keep what was read as the whole block.
        v.valid = got;
        v.atEnd = true;
        v.pos = std::min(v.pos, v.valid);
        return got > 0;
    }
    v.valid = ViewHalfSize + kept;
    v.atEnd = endKept;
    return true;
}

// The byte at a file offset, sliding or refilling the block as needed; -1 past the end.
int ByteAt(ViewBuffer& v, int64_t offset) {
    for (;;) {
        if (offset >= v.blockOffset && offset < v.blockOffset + v.valid)
            return v.block[offset - v.blockOffset];
        if (offset < v.blockOffset) {
            if (v.standardInput) return -1;
            SeekView(v, offset);
            if (offset < v.blockOffset || offset >= v.blockOffset + v.valid) return -1;
            continue;
        }
        if (v.atEnd || v.stopped) return -1;
        if (offset >= v.blockOffset + v.valid + ViewHalfSize) {
            SeekView(v, offset);
            if (offset >= v.blockOffset + v.valid) return -1;
            continue;
        }
        v.pos = v.valid;
        if (NextChar(v) < 0) return -1;
    }
}

// ---- The text line model -----------------------------------------------------------------

struct LineScan {
    int consumed;    // bytes the display line takes
    int width;       // its width in columns
    bool terminated; // it ended by a line end or the width limit, not by the end of the file
};

int NextTab(int width, int limit) { return std::min((width / 8 + 1) * 8, limit); }

// One display line from the current position by the line model; `out` (when given) gets
// the characters shown. The position ends after the line.
LineScan ScanTextLine(ViewBuffer& v, char* out, bool expandTabs) {
    LineScan s{0, 0, false};
    int o = 0;
    // The limit keeps a line inside FormatLine's buffer whatever the caller set.
    const int limit = std::clamp(v.lineLimit, 1, ViewMaxLineWidth);
    for (;;) {
        const int c = NextChar(v);
        if (c < 0) break;
        if (s.width >= limit && c != '\n' && c != '\r') {
            --v.pos; // NextChar just returned it, so the position is above the block start
            s.terminated = true;
            break;
        }
        ++s.consumed;
        if (c == '\n') {
            s.terminated = true;
            break;
        }
        if (c == '\r') {
            const int d = NextChar(v);
            if (d == '\n')
                ++s.consumed;
            else if (d >= 0)
                --v.pos;
            s.terminated = true;
            break;
        }
        if (c == '\t') {
            const int next = NextTab(s.width, limit);
            if (out != nullptr) {
                if (expandTabs)
                    while (o < next) out[o++] = ' ';
                else
                    out[o++] = '\t';
            }
            s.width = next;
            continue;
        }
        if (out != nullptr) out[o++] = static_cast<char>(v.highBit ? (c & 0x7F) : c);
        ++s.width;
    }
    if (out != nullptr) out[o] = '\0';
    return s;
}

// The start of the display line above the one starting at `p`, or -1 at the file start.
int64_t LineAbove(ViewBuffer& v, int64_t p) {
    if (p <= 0) return -1;
    SeekView(v, p);
    if (ViewOffset(v) != p) return -1;
    // A segment takes at most `limit` bytes (every byte is at least one column). When the
    // `limit` bytes before the position hold no tab and no line end, the segment above is
    // full and exactly that long: no need to look for the start of a line that may be huge.
    const int limit = std::clamp(v.lineLimit, 1, ViewMaxLineWidth);
    if (p >= limit) {
        int k = 0;
        for (int c; k < limit && (c = PrevChar(v)) >= 0 && c != '\n' && c != '\r' && c != '\t';) ++k;
        if (k == limit) return p - limit;
        SeekView(v, p);
    }
    // Step back over the line end just before the position (none at a wrapped segment).
    const int c = PrevChar(v);
    if (c < 0) return -1;
    if (c == '\n') {
        const int d = PrevChar(v);
        if (d >= 0 && d != '\r') NextChar(v);
    } else if (c != '\r') {
        NextChar(v);
    }
    // On to the start of that logical line.
    for (int ch; (ch = PrevChar(v)) >= 0;) {
        if (ch == '\n' || ch == '\r') {
            NextChar(v);
            break;
        }
    }
    int64_t last = ViewOffset(v);
    // Measure it forward: the last segment starting before `p` is the line above.
    for (;;) {
        const LineScan s = ScanTextLine(v, nullptr, false);
        const int64_t at = ViewOffset(v);
        if (s.consumed == 0 || at >= p) break;
        last = at;
    }
    return last;
}

// ---- Search patterns ---------------------------------------------------------------------

const std::array<uint8_t, 256>& UpperTable() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int c = 0; c < 256; ++c) {
            if (c >= 'a' && c <= 'z') {
                t[c] = static_cast<uint8_t>(c - 32);
            } else if (c >= 128) {
                char one[2] = {static_cast<char>(c), '\0'};
                CharUpperBuffA(one, 1);
                t[c] = static_cast<uint8_t>(one[0]);
            } else {
                t[c] = static_cast<uint8_t>(c);
            }
        }
        return t;
    }();
    return table;
}

enum ElementKind : uint8_t { ElemLiteral, ElemAny, ElemStar, ElemSet };

struct PatternElement {
    ElementKind kind;
    uint8_t ch;                   // ElemLiteral
    std::array<uint64_t, 4> set;  // ElemSet: bit per raw file byte
};

struct Pattern {
    std::array<PatternElement, FfindPatternMax + 1> elems{};
    int count = 0;
    bool wildcard = false;
    bool fold = false;
};

void SetBit(PatternElement& e, int c) { e.set[c >> 6] |= uint64_t{1} << (c & 63); }
bool HasBit(const PatternElement& e, int c) { return (e.set[c >> 6] >> (c & 63)) & 1; }

// A bracketed set starting after "[": members, ranges (compared upper-cased), "?" for any
// character, "!" first to negate. Returns the position after "]", or nullptr when the set
// is not closed (the "[" is then an ordinary character).
const char* ParseSet(const char* p, PatternElement& e, bool fold) {
    const auto& up = UpperTable();
    e = PatternElement{ElemSet, 0, {}};
    bool negate = false;
    if (*p == '!') {
        negate = true;
        ++p;
    }
    const char* q = p;
    while (*q != '\0' && *q != ']') ++q;
    if (*q != ']') return nullptr;
    while (p < q) {
        const uint8_t m = static_cast<uint8_t>(*p);
        if (m == '?') {
            e.set.fill(~uint64_t{0});
            ++p;
        } else if (p + 2 < q && p[1] == '-') {
            const uint8_t lo = up[m], hi = up[static_cast<uint8_t>(p[2])];
            for (int c = 0; c < 256; ++c)
                if (up[c] >= lo && up[c] <= hi) SetBit(e, c);
            p += 3;
        } else {
            for (int c = 0; c < 256; ++c)
                if (fold ? up[c] == up[m] : c == m) SetBit(e, c);
            ++p;
        }
    }
    if (negate)
        for (auto& w : e.set) w = ~w;
    return q + 1;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Read the next hexadecimal number of a byte string ("41 42", "0x41,0x42"), skipping the
// separators before it. Returns the text after it, or nullptr when no number starts there.
const char* NextHexNumber(const char* p, uint32_t& value) {
    while (*p == ' ' || *p == '\t' || *p == ',') ++p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) p += 2;
    if (HexDigit(*p) < 0) return nullptr;
    value = 0;
    for (int d; (d = HexDigit(*p)) >= 0; ++p) value = value * 16 + static_cast<uint32_t>(d);
    return p;
}

// Build the pattern from the search text. Returns false when it is empty.
bool CompilePattern(const char* text, uint32_t flags, Pattern& pat) {
    const auto& up = UpperTable();
    const int cap = static_cast<int>(pat.elems.size());
    auto literal = [&](uint8_t c) {
        if (pat.count < cap) pat.elems[pat.count++] = PatternElement{ElemLiteral, c, {}};
    };
    if (flags & SearchHex) {
        // Hexadecimal numbers one after the other, one byte each.
        uint32_t value = 0;
        for (const char* p = text; (p = NextHexNumber(p, value)) != nullptr;) literal(static_cast<uint8_t>(value));
        return pat.count > 0;
    }
    pat.fold = (flags & SearchCaseSensitive) == 0;
    auto fold = [&](char c) { return pat.fold ? up[static_cast<uint8_t>(c)] : static_cast<uint8_t>(c); };
    if (text[0] == '`') {
        for (const char* p = text + 1; *p != '\0' && *p != '`'; ++p) literal(fold(*p));
        return pat.count > 0;
    }
    pat.wildcard = std::strpbrk(text, "[?*") != nullptr;
    for (const char* p = text; *p != '\0' && pat.count < cap;) {
        if (pat.wildcard && *p == '?') {
            pat.elems[pat.count++] = PatternElement{ElemAny, 0, {}};
            ++p;
        } else if (pat.wildcard && *p == '*') {
            pat.elems[pat.count++] = PatternElement{ElemStar, 0, {}};
            ++p;
        } else if (pat.wildcard && *p == '[') {
            PatternElement e{};
            const char* after = ParseSet(p + 1, e, pat.fold);
            if (after == nullptr) {
                literal(fold(*p++));
            } else {
                pat.elems[pat.count++] = e;
                p = after;
            }
        } else {
            literal(fold(*p++));
        }
    }
    return pat.count > 0;
}

// Match the wildcard pattern from element `pi` at `offset`; the end offset, or -1.
int64_t MatchFrom(ViewBuffer& v, const Pattern& pat, int pi, int64_t offset) {
    const auto& up = UpperTable();
    while (pi < pat.count) {
        const PatternElement& e = pat.elems[pi];
        if (e.kind == ElemStar) {
            // "*" with the "*" and "?" after it: the shortest run of at least that many
            // characters, never a CR or LF, after which the rest matches.
            int need = 0;
            int next = pi;
            while (next < pat.count && (pat.elems[next].kind == ElemStar || pat.elems[next].kind == ElemAny)) {
                if (pat.elems[next].kind == ElemAny) ++need;
                ++next;
            }
            for (int64_t k = 0;; ++k) {
                if (k >= need) {
                    const int64_t end = MatchFrom(v, pat, next, offset + k);
                    if (end >= 0) return end;
                }
                const int c = ByteAt(v, offset + k);
                if (c < 0 || c == '\r' || c == '\n') return -1;
            }
        }
        const int c = ByteAt(v, offset);
        if (c < 0) return -1;
        if (e.kind == ElemLiteral && (pat.fold ? up[c] : c) != e.ch) return -1;
        if (e.kind == ElemSet && !HasBit(e, c)) return -1;
        ++offset;
        ++pi;
    }
    return offset;
}

// Leftmost match of a plain pattern from the current position; its start, or -1.
int64_t FindPlain(ViewBuffer& v, const Pattern& pat) {
    const auto& up = UpperTable();
    int i = 0;
    for (;;) {
        int c = NextChar(v);
        if (c < 0) return -1;
        if (pat.fold) c = up[c];
        if (c == pat.elems[i].ch) {
            if (++i == pat.count) return ViewOffset(v) - pat.count;
        } else if (i > 0) {
            for (int k = 0; k < i; ++k) PrevChar(v);
            i = 0;
        }
    }
}

// Leftmost match of a wildcard pattern from `start`; its start, or -1 (length in `length`).
int64_t FindWildcard(ViewBuffer& v, const Pattern& pat, int64_t start, int64_t& length) {
    for (int64_t s = start;; ++s) {
        if (ByteAt(v, s) < 0) return -1;
        const int64_t end = MatchFrom(v, pat, 0, s);
        if (end >= 0) {
            length = end - s;
            return s;
        }
        if (v.stopped) return -1;
    }
}

} // namespace

// ---- The block -----------------------------------------------------------------------------

int AllocateView(ViewBuffer& v) {
    if (v.block != nullptr) return 0;
    void* base = VirtualAlloc(nullptr, ReserveSize, MEM_RESERVE, PAGE_NOACCESS);
    if (base == nullptr) return static_cast<int>(ErrNotEnoughMemory);
    if (VirtualAlloc(base, ViewBlockSize, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
        VirtualFree(base, 0, MEM_RELEASE);
        return static_cast<int>(ErrNotEnoughMemory);
    }
    v.block = static_cast<uint8_t*>(base);
    return 0;
}

void ReleaseView(ViewBuffer& v) {
    if (v.block != nullptr) VirtualFree(v.block, 0, MEM_RELEASE);
    v.block = nullptr;
}

void AttachView(ViewBuffer& v, int handle, int64_t size) {
    v.handle = handle;
    v.standardInput = handle == 0;
    if (v.standardInput) {
        // Piped bytes are shown as they come; a Ctrl+Z is data like any other.
        v.inputWasText = HandleIsText(0);
        HandleSetText(0, false);
    }
    v.size = v.standardInput ? -1 : size;
    v.valid = 0;
    v.atEnd = false;
    v.blockOffset = 0;
    v.stopped = false;
    v.readError = false;
    ResetView(v);
}

int OpenView(ViewBuffer& v, const char* name) {
    if (name == nullptr) {
        std::memcpy(v.name, "STDIN", 6);
        AttachView(v, 0, -1);
        return 0;
    }
    const size_t n = std::min(std::strlen(name), sizeof v.name - 1);
    std::memcpy(v.name, name, n);
    v.name[n] = '\0';
    const int h = HandleOpen(name, OpenRead);
    if (h < 0) return ReportError(0, name);
    const int64_t size = HandleSeek(h, 0, 2);
    AttachView(v, h, size < 0 ? 0 : size);
    return 0;
}

void CloseView(ViewBuffer& v) {
    if (v.handle >= 3) HandleClose(v.handle);
    if (v.handle == 0 && v.inputWasText) HandleSetText(0, true);
    v.handle = -1;
}

void ResetView(ViewBuffer& v) {
    v.pos = 0;
    v.topLine = 0;
    v.column = 0;
    v.stopped = false;
    if (v.standardInput) {
        // What scrolled out of the block cannot be read again: the earliest byte kept is
        // the start.
        if (v.blockOffset == 0) AppendInput(v);
        v.topOffset = v.blockOffset;
        return;
    }
    v.blockOffset = 0;
    v.topOffset = 0;
    FillBlock(v);
}

void SeekView(ViewBuffer& v, int64_t offset) {
    if (offset < 0) offset = 0;
    if (v.standardInput) {
        if (offset < v.blockOffset) {
            v.pos = 0;
            return;
        }
        AppendInput(v);
        while (offset >= v.blockOffset + ViewBlockSize && !v.atEnd) {
            v.pos = v.valid;
            if (!SlideForward(v)) break;
        }
    } else if (offset < v.blockOffset) {
        const int64_t steps = (v.blockOffset - offset + ViewBlockSize - 1) / ViewBlockSize;
        v.blockOffset = std::max<int64_t>(0, v.blockOffset - steps * ViewBlockSize);
        FillBlock(v);
    } else if (offset >= v.blockOffset + ViewBlockSize) {
        v.blockOffset += (offset - v.blockOffset) / ViewBlockSize * ViewBlockSize;
        FillBlock(v);
    }
    const int64_t at = offset - v.blockOffset;
    v.pos = static_cast<uint32_t>(std::clamp<int64_t>(at, 0, v.valid));
}

int NextChar(ViewBuffer& v) {
    if (v.pos < v.valid) return v.block[v.pos++];
    if (!SlideForward(v) || v.pos >= v.valid) return -1;
    return v.block[v.pos++];
}

int PrevChar(ViewBuffer& v) {
    if (v.pos > 0) return v.block[--v.pos];
    if (!SlideBack(v) || v.pos == 0) return -1;
    return v.block[--v.pos];
}

int TopPercent(const ViewBuffer& v) {
    int64_t size = v.size >= 0 ? v.size : v.blockOffset + v.valid;
    if (size <= 0) size = 1;
    return static_cast<int>(std::min<int64_t>(100, 100 * (v.topOffset + 1) / size));
}

// ---- Lines -------------------------------------------------------------------------------

LineMove MoveLines(ViewBuffer& v, int64_t offset, int64_t n) {
    LineMove m{0, 0};
    if (n == 0) return m;
    if (v.hex) {
        int64_t target;
        if (n < 0) {
            target = std::max<int64_t>(0, offset + 16 * n);
        } else {
            SeekView(v, offset + 16 * n);
            target = std::max(offset, ViewOffset(v));
        }
        m.distance = target - offset;
        m.lines = m.distance / 16;
        return m;
    }
    int64_t p = offset;
    if (n > 0) {
        SeekView(v, offset);
        while (m.lines < n) {
            const LineScan s = ScanTextLine(v, nullptr, false);
            if (s.consumed == 0 || !s.terminated) break;
            p += s.consumed;
            ++m.lines;
        }
    } else {
        while (m.lines > n) {
            const int64_t above = LineAbove(v, p);
            if (above < 0) break;
            p = above;
            --m.lines;
        }
    }
    m.distance = p - offset;
    return m;
}

int64_t CountLines(ViewBuffer& v, int64_t from, int64_t to) {
    if (to < from) return -CountLines(v, to, from);
    if (v.hex) return (to - from) / 16;
    SeekView(v, from);
    const int limit = std::clamp(v.lineLimit, 1, ViewMaxLineWidth);
    int64_t count = 0;
    int width = 0;
    while (ViewOffset(v) < to) {
        const int c = NextChar(v);
        if (c < 0) break;
        if (c == '\n') {
            ++count;
            width = 0;
        } else if (c == '\r') {
            const int d = NextChar(v);
            if (d >= 0 && d != '\n') --v.pos;
            ++count;
            width = 0;
        } else {
            if (width >= limit) {
                ++count;
                width = 0;
            }
            width = c == '\t' ? NextTab(width, limit) : width + 1;
        }
    }
    return count;
}

int FormatLine(ViewBuffer& v, std::span<char> out, int64_t offset, int& consumed, bool expandTabs) {
    consumed = 0;
    if (out.size() < static_cast<size_t>(ViewLineBufferSize)) {
        if (!out.empty()) out[0] = '\0';
        return 0;
    }
    if (!v.hex) {
        const LineScan s = ScanTextLine(v, out.data(), expandTabs);
        consumed = s.consumed;
        return s.width;
    }
    FormatToBuffer(out, "%04lx %04lx%70s", static_cast<uint32_t>(offset >> 16) & 0xFFFF,
                   static_cast<uint32_t>(offset) & 0xFFFF, "");
    for (int i = 0; i < 16; ++i) {
        int c = NextChar(v);
        if (c < 0) break;
        ++consumed;
        if (v.highBit) c &= 0x7F;
        constexpr char digits[] = "0123456789abcdef";
        const int at = 10 + 3 * i + (i >= 8 ? 1 : 0);
        out[at] = digits[c >> 4];
        out[at + 1] = digits[c & 15];
        out[61 + i] = (c == 0 || (c >= 9 && c <= 13)) ? '.' : static_cast<char>(c);
    }
    return ViewHexLineWidth;
}

// ---- Search ------------------------------------------------------------------------------

bool IsHexByteString(const char* text) {
    uint32_t value = 0;
    const char* p = NextHexNumber(text, value);
    if (p == nullptr) return false;
    while (const char* next = NextHexNumber(p, value)) p = next;
    while (*p == ' ' || *p == '\t' || *p == ',') ++p;
    return *p == '\0';
}

int SearchText(ViewBuffer& v, uint32_t flags) {
    v.matchStart = -1;
    v.matchLength = 0;
    v.stopped = false;
    const char* text = (flags & SearchFfind) ? v.ffindText : v.findText;
    static Pattern pat; // large (sets of 256 bits per element); one search runs at a time
    pat = Pattern{};
    if (!CompilePattern(text, flags, pat)) return 0;

    const bool fromStart = (flags & SearchFromStart) != 0;
    const int64_t start = fromStart ? 0 : v.topOffset;
    SeekView(v, start);
    int64_t length = pat.count;
    const int64_t found = pat.wildcard ? FindWildcard(v, pat, start, length) : FindPlain(v, pat);
    if (found < 0 || v.stopped) {
        v.stopped = false;
        return 0;
    }
    v.matchStart = found;
    v.matchLength = length;
    if ((flags & SearchFfind) && (flags & SearchNoReposition)) return 1;

    if (v.hex) {
        v.topOffset = found & ~int64_t{15};
        v.topLine = v.topOffset / 16;
        return 1;
    }
    // The start of the match's line (looking back a bounded way), then the segment of it
    // holding the match.
    SeekView(v, found);
    for (int k = 0; k < MatchLineBack; ++k) {
        const int c = PrevChar(v);
        if (c < 0) break;
        if (c == '\r' || c == '\n') {
            NextChar(v);
            break;
        }
    }
    const int64_t baseOffset = fromStart ? 0 : v.topOffset;
    const int64_t baseLine = fromStart ? 0 : v.topLine;
    // The old top is a display line start; a logical line reaching back above it is
    // measured from there.
    const int64_t lineStart = std::max(ViewOffset(v), baseOffset);
    const int64_t segments = CountLines(v, lineStart, found);
    v.topLine = baseLine + CountLines(v, baseOffset, lineStart);
    v.topOffset = lineStart;
    const LineMove m = MoveLines(v, lineStart, segments);
    v.topOffset += m.distance;
    v.topLine += m.lines;
    return 1;
}
