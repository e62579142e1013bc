// What the variable-function families share and nothing else needs: the call record a
// routine works on, the argument readers (words, comma-separated fields, numbers), the
// result writers, and the routines of every family for the table in functions.cpp.
#pragma once
#include "shell/text/chars.h"
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/vars/functions.h"

/// One call of a variable function.
struct FunctionCall {
    char args[FunctionBufferSize];  // a copy of the argument text; routines may cut it up
    char* result;                   // the caller's buffer: the result goes here
    char first[MaxPath + 1];        // the first argument (a word), at most 260 characters
    const char* afterFirst;         // the text after the first argument and one comma
};

using FunctionRoutine = int (*)(FunctionCall& call);

// ---- Argument readers ----

/// Blanks and tabs.
const char* SkipSpace(const char* p);
/// Blanks, then one optional comma: the separator between numeric arguments.
const char* SkipSeparator(const char* p);
/// The end of the field starting at `p`: the first comma outside double quotes and
/// back-quotes, or the end of the text.
const char* FieldEnd(const char* p);
/// Copy the field at `p` (up to FieldEnd) into `out`, cut to its capacity, blanks at
/// either end dropped; `p` moves past the field and its comma.
void TakeField(const char*& p, char* out, size_t capacity);
/// Remove every double quote of `text` in place.
void RemoveQuotes(char* text);
/// The first argument with its quotes removed, in `out` (MaxPath bytes).
void FileArgument(const FunctionCall& call, char* out);

/// Read an integer at `p`: blanks, an optional sign, at least one digit. False when there
/// is no digit or the value lies outside [low, high]; `p` moves past what was read.
bool ReadInteger(const char*& p, int64_t& value, int64_t low, int64_t high);
/// ReadInteger with the range of a 32-bit signed number.
bool ReadInt32(const char*& p, int32_t& value);


// ---- Result writers (each returns 0) ----

int SetResult(FunctionCall& call, std::string_view text);
int SetNumber(FunctionCall& call, int64_t value);
int SetUnsigned(FunctionCall& call, uint64_t value);
int SetFlag(FunctionCall& call, bool value);

/// An unsigned 64-bit number in decimal, with `separator` between groups of three digits
/// when it is not 0. Returns the length (out holds at least 28 bytes).
size_t FormatUnsigned64(uint64_t value, char separator, char* out, size_t capacity);

/// A size unit argument (@DISKFREE, @FILESIZE ...): the divisor and whether the number is
/// written with thousands separators. False for a unit letter that means nothing.
bool ReadSizeUnit(const char* unit, uint64_t& divisor, bool& grouped);
/// Write `bytes` in the unit, rounded down or (with `roundUp`) up.
int SetSize(FunctionCall& call, uint64_t bytes, uint64_t divisor, bool grouped, bool roundUp);

/// The root of the drive of the call ("X:\"): the drive the first argument names (one
/// letter, or a letter and a colon), else the current drive, else the current directory's
/// UNC share root.
void DriveRoot(const FunctionCall& call, char* out, size_t capacity);

// ---- The families ----

// Strings (functions_string.cpp).
int FnAlias(FunctionCall& call);
int FnAscii(FunctionCall& call);
int FnChar(FunctionCall& call);
int FnFormat(FunctionCall& call);
int FnIndex(FunctionCall& call);
int FnInstr(FunctionCall& call);
int FnLen(FunctionCall& call);
int FnLower(FunctionCall& call);
int FnRepeat(FunctionCall& call);
int FnSubstr(FunctionCall& call);
int FnTrim(FunctionCall& call);
int FnUpper(FunctionCall& call);
int FnWord(FunctionCall& call);
int FnWords(FunctionCall& call);

// Numbers (functions_numeric.cpp).
int FnComma(FunctionCall& call);
int FnDec(FunctionCall& call);
int FnEval(FunctionCall& call);
int FnInc(FunctionCall& call);
int FnInt(FunctionCall& call);
int FnNumeric(FunctionCall& call);
int FnRandom(FunctionCall& call);

// Files, names and searches (functions_file.cpp).
int FnAltname(FunctionCall& call);
int FnAttrib(FunctionCall& call);
int FnDescript(FunctionCall& call);
int FnDevice(FunctionCall& call);
int FnExt(FunctionCall& call);
int FnFileage(FunctionCall& call);
int FnFiledate(FunctionCall& call);
int FnFilename(FunctionCall& call);
int FnFiles(FunctionCall& call);
int FnFilesize(FunctionCall& call);
int FnFiletime(FunctionCall& call);
int FnFindclose(FunctionCall& call);
int FnFindfirst(FunctionCall& call);
int FnFindnext(FunctionCall& call);
int FnFull(FunctionCall& call);
int FnLine(FunctionCall& call);
int FnLines(FunctionCall& call);
int FnName(FunctionCall& call);
int FnPath(FunctionCall& call);
int FnSearch(FunctionCall& call);
int FnSelect(FunctionCall& call);
int FnUnique(FunctionCall& call);

// Numbered file handles (functions_handles.cpp).
int FnFileclose(FunctionCall& call);
int FnFileopen(FunctionCall& call);
int FnFileread(FunctionCall& call);
int FnFileseek(FunctionCall& call);
int FnFileseekl(FunctionCall& call);
int FnFilewrite(FunctionCall& call);
int FnFilewriteb(FunctionCall& call);

// Drives and memory (functions_disk.cpp).
int FnCdrom(FunctionCall& call);
int FnDiskfree(FunctionCall& call);
int FnDisktotal(FunctionCall& call);
int FnDiskused(FunctionCall& call);
int FnDosmem(FunctionCall& call);
int FnFstype(FunctionCall& call);
int FnLabel(FunctionCall& call);
int FnReady(FunctionCall& call);
int FnRemote(FunctionCall& call);
int FnRemovable(FunctionCall& call);

// Dates and times (functions_date.cpp).
int FnDate(FunctionCall& call);
int FnMakeage(FunctionCall& call);
int FnMakedate(FunctionCall& call);
int FnMaketime(FunctionCall& call);
int FnTime(FunctionCall& call);
int FnTimer(FunctionCall& call);

// The shell and the screen (functions_system.cpp).
int FnExec(FunctionCall& call);
int FnIf(FunctionCall& call);
int FnReadscr(FunctionCall& call);
int FnRexx(FunctionCall& call);
