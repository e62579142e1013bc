// EXIT and the start and exit batch files KIVSTART / KIVEXIT.
#pragma once

int CmdExit(int argc, char** argv);
/// Run KIVSTART or KIVEXIT (the default name's drive is BootDrive).
void RunStartExitBatch(const char* defaultName);
/// End the process through EXIT's path with `code` (ends batch frames, runs KIVEXIT once).
[[noreturn]] void ExitShell(int code);

/// Installed by the batch frames: end every running batch file, innermost first.
extern void (*EndAllBatchFramesHook)();
/// Installed by EXCEPT: show the files it still hides before the process ends.
extern void (*RestoreHiddenFilesHook)();
