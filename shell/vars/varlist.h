// VarList: the one block form behind the environment, the master environment, the alias
// list and the two histories -- NUL-terminated entries ended by an empty entry -- and the
// lookup and update operations on a single block. Nothing here knows where a block lives
// (process environment, private reservation, shared mapping) or locks it: that is
// shell/vars/lists.h, which also owns the process-wide lists themselves.
#pragma once
#include <cstdint>

/// What the entries of a block are.
enum VarListKind : uint8_t {
    ListEnvironment, // name=value; names may hold blanks and may begin with '=' (=E:=E:\DATA)
    ListAlias,       // name=value; one '*' in a name marks its shortest abbreviation
    ListLines,       // plain lines, oldest first (command and directory history)
};

constexpr uint32_t ListGrowStep = 4096;      // a growable block commits this much at a time
constexpr uint32_t ListReserveSize = 1 << 20; // address space a private block reserves
constexpr uint32_t AliasListLimit = 32768;   // the alias list never grows beyond this

/// One list block. The block never moves: growth commits more pages behind it.
struct VarList {
    char* start = nullptr;
    uint32_t capacity = 0;   // usable bytes (committed part, or the whole shared view)
    uint32_t limit = 0;      // capacity growth may reach; equal to capacity when fixed
    VarListKind kind = ListEnvironment;
    /// Commits ListGrowStep more bytes and raises `capacity`; false when it cannot.
    bool (*grow)(VarList& list) = nullptr;
};

/// Upper-case one character the way the system does for the ANSI code page.
char UpperChar(char c);
/// Compare two names without regard to case; true when equal.
bool SameName(const char* a, const char* b);

/// The value (the character after '=') of the first entry whose name matches `name`, or
/// nullptr. `name` ends at its first '=' (a leading '=' belongs to it) or at its end, so a
/// whole "name=value" text may be given. In the alias list a '*' in an entry's name lets
/// every name from the part before the '*' up to the whole name find it.
char* FindVar(const char* name, const VarList& list);
/// The start of the entry FindVar would match, or nullptr.
char* FindEntry(const char* name, const VarList& list);
/// The entry after `entry`; the terminating empty entry returns itself.
char* NextEntry(char* entry);
/// The terminating empty entry of the list.
char* ListEnd(const VarList& list);
/// Bytes in use, the terminator included.
uint32_t ListBytesUsed(const VarList& list);
/// Make the list empty.
void ClearList(VarList& list);

/// Bring `text` into the stored form in place: "name=value", or a bare "name" (value
/// empty). In the alias list "name value" and "name = value" become "name=value", blanks
/// after '=' go, and a value in back-quotes loses them. Points `value` at the value.
/// Returns 0, or ErrSyntax for a leading '=' that is not a drive entry ("=X:") or an
/// empty name.
uint32_t NormalizeVarText(char* text, VarListKind kind, char** value);

/// Store the normalised `text` in the block: replace the value of a matching entry in
/// place (the stored name keeps its letter case), append a new entry at the end, or with
/// an empty value remove the entry. Returns 0, or ErrOutOfAliasSpace / ErrOutOfEnvSpace
/// with the list left unchanged when the block is full and cannot grow.
uint32_t StoreInBlock(const char* text, VarList& list);
/// Store the normalised `text` as the block's first entry, removing any entry of that
/// name first; an empty value only removes. For a block whose order carries no meaning,
/// where the names changed last are the ones looked up next. Returns 0, or
/// ErrOutOfAliasSpace / ErrOutOfEnvSpace when the block is full and cannot grow (the old
/// entry is then already gone). `used` is the caller's count of the bytes in use (the
/// terminator included, as ListBytesUsed gives it), kept up to date, so that a change
/// never walks the whole block.
uint32_t StoreAtFront(const char* text, VarList& list, uint32_t& used);
