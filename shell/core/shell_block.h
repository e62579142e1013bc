// ShellBlocks: every shell publishes its configuration in the named mapping
// "KIV_SHELL.%03d" of its number; a later shell takes the first free number and inherits
// the configuration of the highest existing block.
#pragma once
#include <cstdint>

// Published layout: the ShellConfig record, the used string area, the key-map entries.
constexpr uint32_t ShellBlockSize = 232 + 2048 + 64 * 8;

/// Find this shell's number, create its block and inherit the configuration of the
/// highest existing one (or load the defaults). Returns false when the block cannot be
/// created (the caller reports error 8 and ends with exit code 2). Tests pass their own
/// name prefix so that other running shells do not take part.
bool AttachShellBlock(char bootDriveCandidate, const char* namePrefix = "KIV_SHELL.");
/// Write the current configuration into this shell's block (before starting a child).
void SaveShellBlock();
