// How much of the program's stack is left: subroutines and loops of batch files each run a
// nested reading loop on it, and a level that would leave too little is refused instead.
#pragma once
#include <cstddef>

/// Bytes a new nested reading level must leave free below it.
constexpr size_t StackReserve = 256 * 1024;

/// True while more than StackReserve bytes of the thread's stack lie below the caller.
bool StackRoomLeft();
