// The prompt and the console title: ShowPrompt writes the PROMPT text (or the default
// "[$p]" / "[$n]") with its $ codes expanded; UpdateTitle keeps the console title at the
// shell's base title, the running batch file's title, or the base title joined with the
// command line of a program being run.
#pragma once
#include <string>

constexpr int TitleMax = 127;

struct TitleState {
    char BaseTitle[TitleMax + 1] = {}; // empty until the first UpdateTitle at start-up
    /// The running batch file's own title, or nullptr (the batch frames install it).
    const char* (*batchTitle)() = nullptr;
};
extern TitleState Title;

/// Show the prompt for the next typed line on standard output.
void ShowPrompt();

/// The text `prompt` stands for once its $ codes are expanded. `drive` is the current
/// drive number (1 = A:, 0 for none).
std::string ExpandPromptCodes(const char* prompt, int drive);

/// Set the console title for a program about to run (`text` its command line), or back to
/// the shell's own title (nullptr). Does nothing in a transient shell.
void UpdateTitle(const char* text = nullptr);

/// The file system of the drive of `path`: 0 FAT or LAN with names of at most 128
/// characters, 1 HPFS, 2 NTFS, 3 FAT with longer names, 4 any other.
int FileSystemKind(const char* path);
