// SETDOS: shows and changes at run time the settings that shape parsing and editing (the
// special characters, expansion switches, @EVAL decimals, editor mode and cursor sizes,
// upper-case names, batch echo and single-step, NoClobber, descriptions, and the enabling
// of internal commands). Also keeps the shell's current description file name.
#pragma once
#include <cstdint>
#include <string_view>

#include "shell/config/config.h"

int CmdSetdos(int argc, char** argv);

constexpr size_t MaxDescriptionName = 64;

/// The description file name in use: "DESCRIPT.ION" until set (at start-up from the
/// DescriptionName setting, by SETDOS /D later).
const char* DescriptionFileName();
/// Change it (cut to MaxDescriptionName characters).
void SetDescriptionFileName(std::string_view name);

/// The SETDOS /X text of `flags`: "0" when no bit is set, else the numbers (1..8) of the
/// set bits in increasing order ("34" for bits 3 and 4). `out` needs 9 bytes.
void ExpansionText(uint8_t flags, char (&out)[9]);

/// Apply a SETDOS /X value to `flags`; `enable` is the sense (+ or -), carried from one
/// argument to the next. Returns false for a character that is not 0..9, + or -.
bool ApplyExpansionSwitch(std::string_view value, uint8_t& flags, bool& enable);
