// Start-up: the sequence from process start to the main loop, the shell's own switches,
// argument splitting, the command tail and the banner.
#pragma once
#include <span>

constexpr int MaxShellArguments = 510;

/// Split `tail` into arguments: pointers into `tail`, each running to the end of the line.
/// Delimiters are NUL, blank, tab and comma; double quotes group. Returns the count.
int SplitArguments(char* tail, std::span<char*> argv);
/// The text after the last '\', '/' or ':' of `path`.
const char* FileNamePart(const char* path);
/// The first word of `arg`: up to a blank, tab, comma or the end (quotes group), copied.
void FirstArgumentWord(const char* arg, char* out, int capacity);

/// Write the banner: the product and system version line and the second banner line.
void ShowBanner();
/// The whole life of the shell process: start-up, the initial command, the main loop, EXIT.
[[noreturn]] void ShellMain();
/// The main loop: prompt, read, execute, until redirected input ends.
void MainLoop();
