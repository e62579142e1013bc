// Character tests and letter-case comparisons (ASCII letters) shared by every module.
#pragma once
#include <string_view>

/// The character with a-z made upper case.
constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
/// True when both texts are equal ignoring the case of ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view b);
/// True when `text` begins with `prefix`, ignoring the case of ASCII letters.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
/// <0, 0 or >0 as `a` sorts before, with or after `b`, ignoring the case of ASCII letters.
int CompareNoCase(std::string_view a, std::string_view b);
