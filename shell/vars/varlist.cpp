/*
 * Keeps a list as NUL-terminated entries packed end to end and edits it by shifting bytes, so an
 * entry pointer taken before a store may point at other text afterwards. Text normally passes
 * through NormalizeVarText first, because the store functions split it at '=' and take an empty
 * value as a removal. Both store functions locate an existing entry through FindEntry, which tests
 * one entry after another with MatchEntry, so the first match wins. StoreInBlock measures the
 * block on each call, while StoreAtFront relies on a byte count held by its caller.
 */
#include "shell/vars/varlist.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <string>

#include "shell/core/parser.h"
#include "shell/text/messages.h"

namespace {

// CharUpperBuffA over all 256 characters once; every later comparison is a table lookup.
const std::array<char, 256>& UpperTable() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = static_cast<char>(i);
        // Index 0 is left out, so NUL keeps mapping to itself and still ends a name.
        CharUpperBuffA(t.data() + 1, 255);
        return t;
    }();
    return table;
}

// The end of the block's readable part: walks never pass it even if another process left
// a shared block half-written.
const char* BlockLimit(const VarList& list) { return list.start + list.capacity; }

// Compare `name` with the name of `entry`; on a match return the entry's value.
char* MatchEntry(const char* name, char* entry, const char* limit, bool alias) {
    const std::array<char, 256>& up = UpperTable();
    const char* n = name;
    char* e = entry;
    // A leading '=' is part of a name (the per-drive entries "=E:=E:\DATA").
    if (*n == '=') {
        if (*e != '=') return nullptr;
        ++n;
        ++e;
    }
    bool markPassed = false;
    for (; e < limit; ++e, ++n) {
        // With the entry "del*ete=x", "del", "dele" and "delete" match, but "de" ends before the
        // mark and "delx" differs after it. The mark is stepped over in the name too, so defining
        // "del*ete" again finds its own entry.
        if (alias && *e == '*') {
            markPassed = true;
            if (*n == '*') ++n;
            ++e;
            if (e >= limit) return nullptr;
        }
        if (*n == '\0' || *n == '=') {
            if (*e == '=') return e + 1;
            if (!markPassed) return nullptr;
            while (e < limit && *e != '=' && *e != '\0') ++e;
            return (e < limit && *e == '=') ? e + 1 : nullptr;
        }
        // The entry's name ended first, so the given name is longer. Stopping at NUL also keeps
        // the comparison from running on into the next entry.
        if (*e == '=' || *e == '\0') return nullptr;
        if (up[static_cast<unsigned char>(*n)] != up[static_cast<unsigned char>(*e)]) return nullptr;
    }
    return nullptr;
}

char* EntryAfter(char* entry, const char* limit) {
    while (entry < limit && *entry != '\0') ++entry;
    return entry < limit ? entry + 1 : entry;
}

} // namespace

char UpperChar(char c) { return UpperTable()[static_cast<unsigned char>(c)]; }

bool SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Comparing before testing for NUL makes a name that is only the beginning of the other
        // one unequal.
        if (UpperChar(*a) != UpperChar(*b)) return false;
        if (*a == '\0') return true;
    }
}

char* FindEntry(const char* name, const VarList& list) {
    // An empty name must be refused here: MatchEntry would take the leading '=' of a drive entry
    // as the end of an empty name and report a match.
    if (list.start == nullptr || name == nullptr || name[0] == '\0' || (name[0] == '=' && name[1] == '\0')) {
        return nullptr;
    }
    const char* limit = BlockLimit(list);
    const bool alias = list.kind == ListAlias;
    for (char* e = list.start; e < limit && *e != '\0'; e = EntryAfter(e, limit)) {
        if (MatchEntry(name, e, limit, alias) != nullptr) return e;
    }
    return nullptr;
}

char* FindVar(const char* name, const VarList& list) {
    char* e = FindEntry(name, list);
    return e ? MatchEntry(name, e, BlockLimit(list), list.kind == ListAlias) : nullptr;
}

// Staying on the terminator keeps a caller that steps once too often inside the list.
char* NextEntry(char* entry) { return *entry == '\0' ? entry : entry + std::strlen(entry) + 1; }

char* ListEnd(const VarList& list) {
    if (list.start == nullptr) return nullptr;
    const char* limit = BlockLimit(list);
    char* e = list.start;
    while (e < limit && *e != '\0') e += strnlen(e, static_cast<size_t>(limit - e)) + 1;
    // A block whose terminator lies beyond its capacity is corrupt; its last byte then
    // stands for the end.
    return e < limit ? e : list.start + list.capacity - 1;
}

uint32_t ListBytesUsed(const VarList& list) {
    return list.start ? static_cast<uint32_t>(ListEnd(list) - list.start) + 1 : 0;
}

void ClearList(VarList& list) {
    // One NUL makes the first entry the empty one that ends the list; the old bytes behind it and
    // the capacity stay.
    if (list.start != nullptr && list.capacity > 0) list.start[0] = '\0';
}

uint32_t NormalizeVarText(char* text, VarListKind kind, char** value) {
    const bool alias = kind == ListAlias;
    char* name = text;
    if (text[0] == '=') {
        if (text[1] == '\0' || text[2] != ':') return ErrSyntax;
        name = text + 1;
    }
    char* p = name;
    while (*p != '\0' && *p != '=' && !(alias && IsBlank(*p))) ++p;
    if (alias && IsBlank(*p)) {
        char* q = p;
        while (IsBlank(*q)) ++q;
        if (*q == '=') {
            // "a = b" becomes "a= b" here, and the blank after '=' is dropped below.
            std::memmove(p, q, std::strlen(q) + 1);
        } else {
            // At least one blank goes, so the '=' always has room.
            *p = '=';
            std::memmove(p + 1, q, std::strlen(q) + 1);
        }
    }
    if (p == text) return ErrSyntax;
    // For a bare name this points at the closing NUL, which the store functions read as an empty
    // value.
    char* v = (*p == '=') ? p + 1 : p;
    if (alias) {
        char* q = v;
        while (IsBlank(*q)) ++q;
        if (q != v) std::memmove(v, q, std::strlen(q) + 1);
        if (*v == '`') {
            std::memmove(v, v + 1, std::strlen(v + 1) + 1);
            size_t n = std::strlen(v);
            // A closing back-quote goes only when an opening one was removed and it is the last
            // character; otherwise it stays in the value.
            if (n > 0 && v[n - 1] == '`') v[n - 1] = '\0';
        }
    }
    *value = v;
    return 0;
}

uint32_t StoreInBlock(const char* text, VarList& list) {
    if (list.start == nullptr) return list.kind == ListAlias ? ErrOutOfAliasSpace : ErrOutOfEnvSpace;
    // The text may come from the block itself (a value copied back); work from a copy then.
    std::string own;
    if (text >= list.start && text < list.start + list.capacity) {
        own = text;
        text = own.c_str();
    }
    const char* eq = std::strchr(text[0] == '=' ? text + 1 : text, '=');
    const char* newValue = eq ? eq + 1 : text + std::strlen(text);
    const size_t newLen = std::strlen(newValue);
    const size_t textLen = std::strlen(text);

    char* entry = FindEntry(text, list);
    char* oldValue = entry ? MatchEntry(text, entry, BlockLimit(list), list.kind == ListAlias) : nullptr;
    char* end = ListEnd(list);

    if (newLen == 0) {
        if (entry != nullptr) {
            char* next = NextEntry(entry);
            // The count runs through the terminator, so removing the last entry moves just that
            // one byte and the list remains properly ended.
            std::memmove(entry, next, static_cast<size_t>(end - next) + 1);
        }
        return 0;
    }

    // A replacement needs only the difference in length, which is negative for a shorter value,
    // hence the signed type; a new entry needs its text and a NUL.
    const int64_t need = entry ? static_cast<int64_t>(newLen) - static_cast<int64_t>(std::strlen(oldValue))
                               : static_cast<int64_t>(textLen) + 1;
    // Keep the last four bytes free; grow in steps until the change fits or the limit is hit.
    while ((end - list.start) + need >= static_cast<int64_t>(list.capacity) - 4) {
        // Growth happens before any byte is changed, so a failure leaves the list as it was. The
        // pointers taken above survive it because the block stays at its address.
        if (list.grow == nullptr || list.capacity + ListGrowStep > list.limit || !list.grow(list)) {
            return list.kind == ListAlias ? ErrOutOfAliasSpace : ErrOutOfEnvSpace;
        }
    }

    if (entry != nullptr) {
        const size_t oldLen = std::strlen(oldValue);
        char* tail = oldValue + oldLen; // the old value's NUL and everything after it
        // The tail has to move before the value is copied, or a longer value would overwrite the
        // entries behind it. Going from "one" to "three" shifts the tail up by two bytes.
        std::memmove(oldValue + newLen, tail, static_cast<size_t>(end - tail) + 1);
        std::memcpy(oldValue, newValue, newLen);
    } else {
        // The new entry starts on the old terminator, so a fresh empty entry must be written after
        // it.
        std::memcpy(end, text, textLen + 1);
        end[textLen + 1] = '\0';
    }
    return 0;
}

uint32_t StoreAtFront(const char* text, VarList& list, uint32_t& used) {
    if (list.start == nullptr) return ErrOutOfEnvSpace;
    // The copy is taken before anything shifts, so `text` may lie inside the block.
    std::string own(text);
    // The terminator's place comes from `used` alone; a wrong count would make the moves below cut
    // off entries or lose the terminator.
    char* end = list.start + used - 1;
    if (char* entry = FindEntry(own.c_str(), list)) {
        char* next = NextEntry(entry);
        std::memmove(entry, next, static_cast<size_t>(end - next) + 1);
        used -= static_cast<uint32_t>(next - entry);
    }
    const char* eq = std::strchr(own[0] == '=' ? own.c_str() + 1 : own.c_str(), '=');
    if (eq == nullptr || eq[1] == '\0') return 0;
    const uint32_t need = static_cast<uint32_t>(own.size()) + 1;
    // The old entry has already been taken out of `used`, so its space counts as free for the new
    // text.
    while (used + need + 4 >= list.capacity) {
        if (list.grow == nullptr || list.capacity + ListGrowStep > list.limit || !list.grow(list)) {
            return list.kind == ListAlias ? ErrOutOfAliasSpace : ErrOutOfEnvSpace;
        }
    }
    // Everything in use moves up, terminator included. A block holding only "AB=12" uses 7 bytes;
    // putting "X=1" in front needs 4, so `used` becomes 11.
    std::memmove(list.start + need, list.start, used);
    std::memcpy(list.start, own.c_str(), need);
    used += need;
    return 0;
}
