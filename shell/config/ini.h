// The INI reader: one directive line applied to a ShellConfig (ParseDirective), whole INI
// files with their [Primary] / [Secondary] sections, error lines and the interactive query
// mode (ReadIniFile), and the start-up entry points that choose which file is read.
#pragma once
#include <cstdint>
#include <string_view>

#include "shell/config/config.h"

constexpr int MaxIniLine = 511;

// Values of a section line (ParseDirective returns them negated) and the skip-section
// argument of ReadIniFile.
enum IniSection : int {
    IniSectionPrimary = 128,
    IniSectionSecondary = 64,
    IniSectionOther = 256, // lines of a section with any other name are always skipped
};

/// What ParseDirective reports for a refused line.
struct DirectiveError {
    const char* message = nullptr; // "Invalid item name", "Invalid numeric value for", ...
    std::string_view name;         // the directive's name as written in the line
};

/// Apply one line to `config`. `skip` non-zero means the line lies in a skipped section.
/// Returns 0 when the line was applied or ignored, 1 on an error (filled into `error`), or
/// the negated section value for a section line ("[Primary]" gives -128).
int ParseDirective(const char* line, ShellConfig& config, int skip, DirectiveError& error);

/// Read the INI file `path` into Config, skipping the lines of the section `skipSection`
/// (IniSectionSecondary for the first shell, IniSectionPrimary for later ones). Reports
/// each bad line on standard error and goes on. Returns 0, or -1 when it cannot be opened.
int ReadIniFile(const char* path, int skipSection);

/// Read an INI file named on the command line or by NextINIFile: a leading "@" is dropped,
/// the first word (quotes removed) is made a full path, read with the section of this shell
/// number skipped, and on success recorded as the INI file name. Returns 0 when read,
/// nonzero when it could not be opened.
int LoadIniFile(const char* name);

/// Read "KIV.INI" beside the program, or else in the root of BootDrive; runs only while no
/// INI file has been read, and marks one as read in every case.
void LoadDefaultIni();

/// Apply the text of a //directive start-up switch as one INI line (the caller reads the
/// default INI file first). Returns 0 when applied, 1 when the parser refused it.
int ApplyCommandLineDirective(const char* text);

/// Where the query mode and PauseOnError take their keys and beep: ReadKey and ErrorBeep
/// unless something else is put here (the tests script the answers this way). The query's
/// E answer edits the line through LineReader.editLine.
struct IniInputHooks {
    int (*readKey)(int flags) = nullptr; // nullptr: ReadKey
    void (*errorBeep)() = nullptr;       // nullptr: ErrorBeep
};
extern IniInputHooks IniInput;
