/*
 * Runs a variable function by name: the name is looked up in one table, the argument text is
 * copied out of the caller's buffer, its first word is split off, and the routine then writes its
 * result over that same buffer. Around this sit the helpers that routines share: readers that walk
 * a pointer through the argument text, writers that cut a result to the buffer's limit, and the
 * search for the drive a call means. Installing the hooks connects variable expansion to all this,
 * so it has to happen before expansion can find a function or an internal variable here.
 */
#include "shell/vars/functions.h"

#include <windows.h>

#include <cstring>
#include <iterator>

#include "shell/batch/frames.h"
#include "shell/system/datetime.h"
#include "shell/text/format.h"
#include "shell/vars/expand.h"
#include "shell/vars/functions_internal.h"
#include "shell/vars/internals.h"
#include "shell/text/chars.h"

FunctionState Functions;

namespace {

// One row of the name table. A null routine still makes the name known to IsFunctionName, while
// CallFunction refuses it.
struct FunctionEntry {
    const char* name;
    FunctionRoutine routine; // nullptr: a name kept for the help lookup, without a function
};

// Searched from the first. The names at the end have no function and answer like a name
// that is not here.
const FunctionEntry Table[] = {
    {"ALIAS", FnAlias},
    {"ALTNAME", FnAltname},
    {"ASCII", FnAscii},
    {"ATTRIB", FnAttrib},
    {"CDROM", FnCdrom},
    {"CHAR", FnChar},
    {"COMMA", FnComma},
    {"DATE", FnDate},
    {"DEC", FnDec},
    {"DESCRIPT", FnDescript},
    {"DEVICE", FnDevice},
    {"DISKFREE", FnDiskfree},
    {"DISKTOTAL", FnDisktotal},
    {"DISKUSED", FnDiskused},
    {"DOSMEM", FnDosmem},
    {"EVAL", FnEval},
    {"EXEC", FnExec},
    {"EXT", FnExt},
    {"FILEAGE", FnFileage},
    {"FILECLOSE", FnFileclose},
    {"FILEDATE", FnFiledate},
    {"FILENAME", FnFilename},
    {"FILEOPEN", FnFileopen},
    {"FILEREAD", FnFileread},
    {"FILES", FnFiles},
    {"FILESEEK", FnFileseek},
    {"FILESEEKL", FnFileseekl},
    {"FILESIZE", FnFilesize},
    {"FILETIME", FnFiletime},
    {"FILEWRITE", FnFilewrite},
    {"FILEWRITEB", FnFilewriteb},
    {"FINDCLOSE", FnFindclose},
    {"FINDFIRST", FnFindfirst},
    {"FINDNEXT", FnFindnext},
    {"FORMAT", FnFormat},
    {"FSTYPE", FnFstype},
    {"FULL", FnFull},
    {"IF", FnIf},
    {"INC", FnInc},
    {"INDEX", FnIndex},
    {"INSTR", FnInstr},
    {"INT", FnInt},
    {"LABEL", FnLabel},
    {"LEN", FnLen},
    {"LINE", FnLine},
    {"LINES", FnLines},
    {"LOWER", FnLower},
    {"MAKEAGE", FnMakeage},
    {"MAKEDATE", FnMakedate},
    {"MAKETIME", FnMaketime},
    {"NAME", FnName},
    {"NUMERIC", FnNumeric},
    {"PATH", FnPath},
    {"RANDOM", FnRandom},
    {"READSCR", FnReadscr},
    {"READY", FnReady},
    {"REMOTE", FnRemote},
    {"REMOVABLE", FnRemovable},
    {"REPEAT", FnRepeat},
    {"REXX", FnRexx},
    {"SEARCH", FnSearch},
    {"SELECT", FnSelect},
    {"SUBSTR", FnSubstr},
    {"TIME", FnTime},
    {"TIMER", FnTimer},
    {"TRIM", FnTrim},
    {"UNIQUE", FnUnique},
    {"UPPER", FnUpper},
    {"WORD", FnWord},
    {"WORDS", FnWords},
    {"EMS", nullptr},
    {"EXTENDED", nullptr},
    {"GETDIR", nullptr},
    {"GETFILE", nullptr},
    {"INIREAD", nullptr},
    {"INIWRITE", nullptr},
    {"LPT", nullptr},
    {"MASTER", nullptr},
    {"REPLACE", nullptr},
    {"TRUENAME", nullptr},
    {"XMS", nullptr},
    {"EXETYPE", nullptr},
};

// Case does not matter. The length is capped one above the limit, so an overlong name is cut to 11
// characters and can match nothing, as the longest table name, FILEWRITEB, has 10. A longer table
// name would need a larger FunctionNameLimit.
const FunctionEntry* FindEntry(const char* name) {
    if (name == nullptr) return nullptr;
    const std::string_view n(name, strnlen(name, FunctionNameLimit + 1));
    for (const FunctionEntry& e : Table) {
        if (EqualsNoCase(e.name, n)) return &e;
    }
    return nullptr;
}

bool IsWordDelimiter(char c) { return c == ' ' || c == '\t' || c == ','; }

// The first word of the argument text (blanks, tabs and commas separate; double-quoted and
// back-quoted text stays together), and the text after it and one comma.
void SplitFirstArgument(FunctionCall& call) {
    // For "c: , k" the first word becomes "c:" and afterFirst points at " k". An unclosed quote
    // runs to the end of the text, and the quote characters stay in the word.
    const char* p = SkipSpace(call.args);
    size_t n = 0;
    char quote = 0;
    for (; *p != '\0'; ++p) {
        if (quote != 0) {
            if (*p == quote) quote = 0;
        } else if (*p == '"' || *p == '`') {
            quote = *p;
        } else if (IsWordDelimiter(*p)) {
            break;
        }
        // Characters beyond MaxPath are dropped, but the scan goes on, so afterFirst still lands
        // behind the whole word.
        if (n < MaxPath) call.first[n++] = *p;
    }
    call.first[n] = '\0';
    call.afterFirst = SkipSeparator(p);
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Upper case, or 0 when the current directory has no drive letter, as on a network share, or
// cannot be read.
char CurrentDriveLetter() {
    char cwd[MaxPath];
    const DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
    // A path too long for the buffer makes the call return the size it needs, hence the upper
    // bound on n. Clearing bit 0x20 turns an ASCII letter into upper case.
    if (n >= 2 && n < sizeof cwd && cwd[1] == ':' && IsDriveLetter(cwd[0])) return static_cast<char>(cwd[0] & ~0x20);
    return 0;
}

// The drive of the call: the first argument's letter when it is one character long or its
// second character is a colon; otherwise the current drive.
char DriveOfCall(const FunctionCall& call) {
    char name[MaxPath];
    FileArgument(call, name);
    const size_t n = std::strlen(name);
    if (IsDriveLetter(name[0]) && (n == 1 || name[1] == ':')) return static_cast<char>(name[0] & ~0x20);
    return CurrentDriveLetter();
}

} // namespace

// ---- Argument readers ----

const char* SkipSpace(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Skips one comma at most, so in ",,x" the second comma stays and marks an empty field.
const char* SkipSeparator(const char* p) {
    p = SkipSpace(p);
    if (*p == ',') ++p;
    return p;
}

// Stops at the next comma outside quotes or at the terminating NUL. A quote is closed only by its
// own kind, so a back-quote inside double quotes is ordinary text.
const char* FieldEnd(const char* p) {
    char quote = 0;
    for (; *p != '\0'; ++p) {
        if (quote != 0) {
            if (*p == quote) quote = 0;
        } else if (*p == '"' || *p == '`') {
            quote = *p;
        } else if (*p == ',') {
            break;
        }
    }
    return p;
}

// Copies one comma-separated field without its surrounding blanks and moves p behind its comma.
// From ' "a,b" , c' it takes '"a,b"', quotes included, and leaves p at ' c'. At the end of the
// text it gives an empty field and p stays on the NUL. The capacity must be at least 1; a longer
// field is cut without notice.
void TakeField(const char*& p, char* out, size_t capacity) {
    const char* start = SkipSpace(p);
    const char* end = FieldEnd(start);
    const char* last = end;
    while (last > start && (last[-1] == ' ' || last[-1] == '\t')) --last;
    size_t n = static_cast<size_t>(last - start);
    if (n >= capacity) n = capacity - 1;
    std::memcpy(out, start, n);
    out[n] = '\0';
    p = *end == ',' ? end + 1 : end;
}

// Works in place, since the write position never passes the read position. Back-quotes are kept.
void RemoveQuotes(char* text) {
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (*in != '"') *out++ = *in;
    }
    *out = '\0';
}

// The buffer at out must hold MaxPath bytes.
void FileArgument(const FunctionCall& call, char* out) {
    std::memcpy(out, call.first, MaxPath - 1);
    out[MaxPath - 1] = '\0';
    RemoveQuotes(out);
}

// Reads a signed decimal number and accepts it only from low to high, both included. Without a
// digit p stays where it was; once digits are read p moves behind them, even if the range test
// then fails. The value is written only on success.
bool ReadInteger(const char*& p, int64_t& value, int64_t low, int64_t high) {
    const char* q = SkipSpace(p);
    bool negative = false;
    if (*q == '+' || *q == '-') {
        negative = *q == '-';
        ++q;
    }
    if (*q < '0' || *q > '9') return false;
    // Far beyond any range asked for, but never overflowing the reader itself.
    constexpr int64_t Ceiling = int64_t{1} << 62;
    int64_t v = 0;
    bool tooLarge = false;
    for (; *q >= '0' && *q <= '9'; ++q) {
        // The largest v let through is 461168601842738789, which with another 9 gives
        // 4611686018427387899, still below the ceiling. Further digits are consumed but only set
        // the flag.
        if (v < Ceiling / 10) {
            v = v * 10 + (*q - '0');
        } else {
            tooLarge = true;
        }
    }
    p = q;
    if (negative) v = -v;
    if (tooLarge || v < low || v > high) return false;
    value = v;
    return true;
}

bool ReadInt32(const char*& p, int32_t& value) {
    int64_t v = 0;
    if (!ReadInteger(p, v, INT32_MIN, INT32_MAX)) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// ---- Result writers ----

int SetResult(FunctionCall& call, std::string_view text) {
    const size_t n = text.size() < FunctionResultLimit ? text.size() : FunctionResultLimit;
    std::memmove(call.result, text.data(), n);
    call.result[n] = '\0';
    return 0;
}

int SetNumber(FunctionCall& call, int64_t value) {
    char text[32];
    size_t n = 0;
    // The sign is removed in unsigned arithmetic, because the lowest 64-bit value has no positive
    // counterpart in the signed type.
    uint64_t magnitude = static_cast<uint64_t>(value);
    if (value < 0) {
        text[n++] = '-';
        magnitude = 0 - magnitude;
    }
    n += FormatUnsigned64(magnitude, 0, text + n, sizeof text - n);
    return SetResult(call, std::string_view(text, n));
}

int SetUnsigned(FunctionCall& call, uint64_t value) {
    char text[32];
    const size_t n = FormatUnsigned64(value, 0, text, sizeof text);
    return SetResult(call, std::string_view(text, n));
}

int SetFlag(FunctionCall& call, bool value) { return SetResult(call, value ? "1" : "0"); }

// Digits are produced from the lowest up and then copied in reverse. A separator of 0 means no
// grouping. If the room runs out, the lowest digits are lost. Returns the length without the NUL.
size_t FormatUnsigned64(uint64_t value, char separator, char* out, size_t capacity) {
    char digits[40];
    size_t n = 0;
    int group = 0;
    do {
        // The separator is added only when a further digit follows a full group: 123456 becomes
        // "123,456" with no leading comma. The longest value takes 20 digits and 6 separators,
        // which fits in 40.
        if (separator != 0 && group == 3) {
            digits[n++] = separator;
            group = 0;
        }
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
        ++group;
    } while (value != 0);
    size_t len = 0;
    while (n > 0 && len + 1 < capacity) out[len++] = digits[--n];
    if (capacity > 0) out[len] = '\0';
    return len;
}

// Lower case counts in thousands and upper case in powers of 1024; no unit means bytes. A
// following c in either case asks for grouping, so "Kc" gives 1024 and grouped.
bool ReadSizeUnit(const char* unit, uint64_t& divisor, bool& grouped) {
    unit = SkipSpace(unit);
    divisor = 1;
    grouped = false;
    switch (*unit) {
    case '\0':
    case 'b':
    case 'B': divisor = 1; break;
    case 'k': divisor = 1000; break;
    case 'K': divisor = 1024; break;
    case 'm': divisor = 1000000; break;
    case 'M': divisor = 1048576; break;
    default: return false;
    }
    // With an empty unit there is no second character to look at.
    if (*unit != '\0') grouped = (unit[1] | 0x20) == 'c';
    return true;
}

// The divisor must not be 0. With 1025 bytes and 1024 the value is 1, or 2 when rounding up.
int SetSize(FunctionCall& call, uint64_t bytes, uint64_t divisor, bool grouped, bool roundUp) {
    uint64_t value = bytes / divisor;
    if (roundUp && bytes % divisor != 0) ++value;
    char text[40];
    const size_t n = FormatUnsigned64(value, grouped ? CurrentLocale().thousandsSeparator : 0, text, sizeof text);
    return SetResult(call, std::string_view(text, n));
}

void DriveRoot(const FunctionCall& call, char* out, size_t capacity) {
    const char drive = DriveOfCall(call);
    if (drive != 0) {
        FormatToBuffer(std::span<char>(out, capacity), "%c:\\", drive);
        return;
    }
    // A current directory on a network share: its root is \\server\share\.
    char cwd[MaxPath];
    const DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
    if (n == 0 || n >= sizeof cwd) {
        if (capacity > 0) out[0] = '\0';
        return;
    }
    // Starts behind the two leading backslashes and stops after the second separator from there,
    // so "\\srv\pub\docs" is cut to "\\srv\pub\". When the directory is the share itself, the
    // closing backslash is added below.
    size_t end = 2;
    for (int slashes = 0; end < n && slashes < 2; ++end) {
        if (cwd[end] == '\\' || cwd[end] == '/') ++slashes;
    }
    if (end > 0 && (cwd[end - 1] != '\\' && cwd[end - 1] != '/') && end < sizeof cwd - 1) cwd[end++] = '\\';
    cwd[end] = '\0';
    FormatToBuffer(std::span<char>(out, capacity), "%s", cwd);
}

// ---- The calling machinery ----

int CallFunction(const char* name, char* buffer) {
    const FunctionEntry* entry = FindEntry(name);
    if (entry == nullptr || entry->routine == nullptr || buffer == nullptr) return FnNoSuchFunction;
    FunctionCall call;
    const size_t n = strnlen(buffer, FunctionResultLimit);
    std::memcpy(call.args, buffer, n);
    call.args[n] = '\0';
    call.result = buffer;
    SplitFirstArgument(call);
    return entry->routine(call);
}

bool IsFunctionName(const char* name) { return FindEntry(name) != nullptr; }

// Walking n up from 0 until nullptr lists the table in its order, names without a routine
// included.
const char* FunctionTableName(size_t n, bool* callable) {
    if (n >= std::size(Table)) return nullptr;
    if (callable != nullptr) *callable = Table[n].routine != nullptr;
    return Table[n].name;
}

namespace {
// Outside a batch file the line is -1, and FrameName gives an empty name.
int32_t FrameLine() {
    const BatchFrame* f = CurrentFrame();
    return f != nullptr ? f->line : -1;
}
void FrameName(char* out, size_t capacity) {
    const BatchFrame* f = CurrentFrame();
    FormatToBuffer(std::span<char>(out, capacity), "%s", f != nullptr ? f->name.c_str() : "");
}
} // namespace

void InstallVariableFunctions() {
    InternalHooks.batchLine = FrameLine;
    InternalHooks.batchName = FrameName;
    ExpandHooks.internalVariable = InternalVariable;
    ExpandHooks.callFunction = CallFunction;
}
