// PATH and PROMPT: show or set the two environment variables the shell itself reads (the
// program search path and the prompt text, which ShowPrompt expands).
#pragma once
#include <span>
#include <string_view>

/// The environment entry PATH or PROMPT stores: `name` (the command's name as typed), "=",
/// then `args` without its leading blanks, tabs and "=" characters. For the search path
/// (`pathList`) a rest of nothing but ";" counts as empty, so "PATH ;" clears it. An empty
/// rest makes the entry delete the variable. Returns false when the entry does not fit.
bool BuildSettingEntry(std::span<char> out, std::string_view name, const char* args, bool pathList);

int CmdPath(int argc, char** argv);
int CmdPrompt(int argc, char** argv);
