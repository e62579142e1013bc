// The shell's own wildcard language: "*", "?", character classes in square brackets with
// ranges, "?" members and "!" negation, and the short-name dot rules. Letters compare
// without regard to case.
#pragma once
#include <string_view>

/// Compare `pattern` with `name`. The pattern ends at its NUL or at ";" or "=" outside a
/// class (so an include-list element or a name=value entry is matched in place); double
/// quotes in it are skipped. With `dotRules`, "." and ".." match as empty names (unless the
/// pattern begins with "["), a "." in the pattern also matches the end of the name, and a
/// "?" standing at the name's dot steps over it. Returns 0 when the name matches.
int MatchWildcard(const char* pattern, const char* name, bool dotRules);

/// The matcher over a pattern that is already cut to its element and has no quotes.
int MatchPattern(std::string_view pattern, std::string_view name, bool dotRules);

/// Upper case of one 8-bit character as the system maps it.
unsigned char UpperChar(unsigned char c);
/// Lower case of one 8-bit character as the system maps it.
unsigned char LowerChar(unsigned char c);
