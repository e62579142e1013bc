// Window commands: ACTIVATE (bring a top-level window found by its title to the front,
// size it, close it or rename it), WINDOW (the shell's own console window and screen
// buffer, and its title), TITLE (the shell's base title) and MSGBOX (a message box whose
// button becomes the result). The window services are called here and nowhere else.
#pragma once
#include <cstdint>
#include <string_view>

/// What the keyword of ACTIVATE or WINDOW asks for.
enum WindowKeyword : int {
    KeywordNone = 0,   // not a keyword
    KeywordMin,        // MIN...
    KeywordMax,        // MAX...
    KeywordRestore,    // RES... (ACTIVATE: RESTORE only)
    KeywordClose,      // CLOSE (ACTIVATE)
    KeywordPos,        // POS=... (WINDOW)
    KeywordSize,       // SIZE=... (WINDOW)
};

/// The keyword `word` stands for: MIN, MAX and POS by their first three letters; RESTORE
/// by its first three letters, or (with `wholeWords`, as ACTIVATE reads it) only as the
/// whole word, like CLOSE; SIZE= by its five. Letter case does not matter.
WindowKeyword ReadWindowKeyword(std::string_view word, bool wholeWords);

/// What MSGBOX was asked to show.
struct MessageBoxRequest {
    uint32_t style = 0;        // icon and buttons (0x40, 0x21, 0x24 or 0x23)
    char caption[256] = {};
    const char* prompt = nullptr; // into the argument text
};

constexpr const char* DefaultBoxCaption = "Kivo/NT Prompt";

/// Read MSGBOX's argument text (the whole text after the name). Returns false when the
/// usage line is due: no box word, an unknown one, or no prompt.
bool ParseMessageBox(char* text, MessageBoxRequest& request);

/// MSGBOX's result for the button pressed: OK and Yes 10, No 11, Cancel 12, else 0.
int MessageBoxResult(int button);

int CmdActivate(int argc, char** argv);
int CmdWindow(int argc, char** argv);
int CmdTitle(int argc, char** argv);
int CmdMsgbox(int argc, char** argv);
