/*
 * Keeps ".rex" last in the array, so dropping it just shortens the span handed out, from 6 entries
 * to 5.
 */
#include "shell/core/extensions.h"

namespace {
const char* const Extensions[] = {".com", ".exe", ".btm", ".bat", ".cmd", ".rex"};
bool RexxListed = true;
} // namespace

std::span<const char* const> ExecutableExtensions() {
    return std::span<const char* const>(Extensions, RexxListed ? 6 : 5);
}

void DropRexxExtension() { RexxListed = false; }
