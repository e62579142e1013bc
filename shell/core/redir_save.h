// RedirSave: what one ExecuteLine call saves while it redirects the standard descriptors
// of its commands, so that they can be put back after each command (and after a break).
#pragma once
#include <cstdint>

struct RedirSave {
    void* saved[10];      // per descriptor 0..9: a private copy of what it was, null = not redirected
    uint32_t pipeChildId; // process id of the right side of a pipe, 0 = none
    void* handover;       // the hand-over mapping created for a child shell, or null
    void* pipeChild;      // process handle of that right side (pipes can nest, so it is kept here)
    uint16_t textModes;   // bit d: descriptor d was in text mode when it was saved
    uint16_t madePrivate; // bit d: the saved handle was made non-inheritable while saved
};
