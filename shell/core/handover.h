// The pipe hand-over block "KIV%03x": a parent passes its batch state to the child shell
// that runs the right side of a pipe, and the child hands back the rest of its line.
#pragma once
#include <cstdint>

constexpr uint32_t HandoverSize = 2208;
constexpr uint32_t HandoverFramesOffset = 82;
constexpr uint32_t HandoverFramesSize = 840;
constexpr uint32_t HandoverTextOffset = 922;
constexpr uint32_t HandoverTextSize = 1284;

/// When KIVSHARE names a hand-over block, take over the parent's BatchState (and, through
/// the batch frames' hook, its frames); always removes KIVSHARE from the environment.
void AdoptHandover();

/// Installed by the batch frames: rebuild the inherited frame table from the block's frame
/// image and the name/argument strings at the text offset.
extern void (*AdoptInheritedFrames)(const uint8_t* frames, const char* strings);
