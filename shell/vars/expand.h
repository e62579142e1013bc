// Alias and variable expansion: the two rewrites a command gets before it runs. ExpandAlias
// replaces an alias name at the start of the first command (with %n, %n$, %# argument
// substitution); ExpandVariables replaces every % form of the first command (FOR variables,
// batch arguments, environment and internal variables, %[name], %@function[args]).
// Batch arguments, internal variables and variable functions come from their own modules
// through ExpandHooks.
#pragma once
#include <cstdint>

/// Bits of ShellConfig::ExpansionFlags (SETDOS /X).
enum ExpansionFlagBits : uint8_t {
    NoAliasExpansion = 0x01,    // aliases are not expanded
    AliasOnce = 0x02,           // an alias's result is not expanded again
    NoVariableExpansion = 0x04, // % forms are left as they are
    NoRescan = 0x08,            // inserted values are not scanned for % forms again
    NoCompoundCommands = 0x10,  // no command separators, pipes or conditionals
    NoRedirection = 0x20,       // redirection characters are ordinary
    QuotesOrdinary = 0x40,      // double quotes and back-quotes are ordinary characters
    NoEscapes = 0x80,           // escape pairs are not translated
};

/// What expansion needs from other modules; each starts out as "nothing there".
struct ExpansionHooks {
    /// The running batch file's arguments (argument 0 its name, ended by nullptr) and its
    /// shift count, or nullptr when no batch file runs.
    char** (*batchArguments)(int* shift);
    /// The internal variable `name` (e.g. "_cwd", "?"): a computed value is written over
    /// `buffer`, which holds the name and has room for 1024 bytes; nullptr when it has none.
    const char* (*internalVariable)(char* buffer);
    /// Run variable function `name` on the expanded arguments in `buffer` (1024 bytes),
    /// leaving its result there: 0, a positive error code not yet reported, or the negated
    /// result of an error already reported. A name without a function gives 1.
    int (*callFunction)(const char* name, char* buffer);
};
extern ExpansionHooks ExpandHooks;

/// Replace the alias at the start of the first command of `text` (a 2048-byte buffer),
/// again for the result unless AliasOnce. Returns 0, or 2 after a reported error.
int ExpandAlias(char* text);

/// Expand the % forms of the first command of `text` in place. `nested` is 0 for a command
/// and 1 for the inside of brackets. Shell.LineBuffer may grow to 2046 characters, any
/// other buffer to 1022. Returns 0, or the result of a reported error.
int ExpandVariables(char* text, int nested);

/// Point the executor's expansion hooks at ExpandAlias and ExpandVariables.
void InstallExpansion();
