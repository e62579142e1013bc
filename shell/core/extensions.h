// The executable-extension list, in search order. ".rex" is present only while the REXX
// library is loaded.
#pragma once
#include <span>

std::span<const char* const> ExecutableExtensions();
/// Remove ".rex" from the list (no REXX library, or its entry points are missing).
void DropRexxExtension();
