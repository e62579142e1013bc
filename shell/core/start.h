// START and DETACH: run a program or a command in a new console window (or the shell's own
// with /B), optionally waiting for it, or with no console at all. A command that names an
// .exe or .com file starts that program directly; anything else runs in a child copy of
// the shell. Paths put into a child's command line are quoted whenever they hold a blank
// or a character the child shell would read as syntax, so a file name can never change
// what the child runs.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

/// Option bits of one START call.
enum StartBits : uint32_t {
    StartShellNeeded = 0x01,    // the command runs in a child shell
    StartClose = 0x02,          // the child shell ends after the command (/C, else /K)
    StartInitialEnv = 0x04,     // the environment as it was at start-up (/I)
    StartLocalAll = 0x08,       // child shell gets /L
    StartLocalAliases = 0x10,   // child shell gets /LA
    StartLocalHistory = 0x20,   // child shell gets /LH
    StartWait = 0x40,           // wait for the process to end (/WAIT)
};

constexpr int StartDirectoryMax = 255;
constexpr int StartTitleMax = 120;

/// What the options of one START call ask for; reset for every call.
struct StartOptions {
    uint32_t bits = 0;
    uint32_t creationFlags = 0;    // CREATE_NEW_CONSOLE unless /B, CREATE_SEPARATE_WOW_VDM
    uint32_t priorityClass = 0;    // NORMAL_PRIORITY_CLASS unless another is chosen
    char directory[StartDirectoryMax + 1] = {}; // empty: the shell's current directory
    char title[StartTitleMax + 1] = {};         // empty: no title
    bool haveTitle = false;
    // The parts of the startup record the options set.
    uint32_t startFlags = 0;       // STARTF_USESHOWWINDOW, STARTF_USEPOSITION ...
    uint16_t showWindow = 0;
    uint32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t columns = 0, rows = 0;
    char* command = nullptr;       // where the command word begins, nullptr when none
};

/// Read START's options from `text` (the whole argument text) into `options`. Returns 0,
/// or 2 after reporting error 87 with the offending word.
int ParseStartOptions(char* text, StartOptions& options);

/// True when `text` must be quoted to stay one word that the child takes literally.
bool NeedsQuotes(std::string_view text);

/// The command line of a child shell: `programPath` (quoted when needed), " /C " or
/// " /K ", the first of "/L ", "/LA ", "/LH " that `bits` asks for, then `command`.
/// Returns false, with `out` empty, when it does not fit.
bool BuildChildShellLine(std::span<char> out, std::string_view programPath, uint32_t bits, std::string_view command);

/// `path` (quoted when needed) followed by `rest`, the text after the command word.
/// Returns false, with `out` empty, when it does not fit.
bool BuildProgramLine(std::span<char> out, std::string_view path, std::string_view rest);

/// START ["title"] [options] [command [arguments]]
int CmdStart(int argc, char** argv);
/// DETACH command [arguments]
int CmdDetach(int argc, char** argv);
