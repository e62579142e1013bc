/*
 * Controls windows and titles and shows message boxes for batch files. ACTIVATE finds another
 * window by its title through EnumWindows, while WINDOW works on the shell's own console window;
 * both read their action with ReadWindowKeyword and change the window state through ShowWindowAs.
 * WINDOW and TITLE store a new title first and then call UpdateTitle. MSGBOX parses its text into
 * a request, shows the box and turns the button into an exit code.
 */
#include "shell/system/windows.h"

#include <windows.h>

#include <cstring>

#include "shell/batch/frames.h"
#include "shell/config/config.h"
#include "shell/core/parser.h"
#include "shell/core/prompt.h"
#include "shell/core/shell_state.h"
#include "shell/files/wildcard.h"
#include "shell/text/chars.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"

namespace {

constexpr const char* ActivateUsage = "\"title\" [CLOSE | MIN | MAX | RESTORE]";
constexpr const char* WindowUsage = "MIN | MAX | POS=lx,ly,lcx,lcy | RESTORE | SIZE=x,y | \"title\"";
constexpr const char* MsgboxUsage = "[OK | OKCANCEL | YESNO | YESNOCANCEL] [\"title\"] prompt";
constexpr uint32_t BoxModalForeground = MB_TASKMODAL | MB_SETFOREGROUND;

// The first window whose title matches the pattern, in the order the system lists them.
struct WindowSearch {
    const char* pattern;
    HWND found = nullptr;
};

// Returning FALSE ends the enumeration, which is what makes the first match win. A window without
// a title is compared as an empty string.
BOOL CALLBACK MatchWindowTitle(HWND window, LPARAM data) {
    WindowSearch* search = reinterpret_cast<WindowSearch*>(data);
    char title[TitleMax + 1] = "";
    GetWindowTextA(window, title, sizeof title);
    if (MatchPattern(search->pattern, title, false) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A failed call that left no error code still reports a failure, not success.
uint32_t LastErrorOr(uint32_t fallback) {
    const DWORD e = GetLastError();
    return e != 0 ? e : fallback;
}

// The placement is read first so that only the show state changes and the window keeps its stored
// rectangles. Windows requires `length` to be set before either call. The error code is returned
// unreported; CmdActivate adds the message itself.
int ShowWindowAs(HWND window, UINT showCmd) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return static_cast<int>(LastErrorOr(ERROR_INVALID_WINDOW_HANDLE));
    placement.showCmd = showCmd;
    if (!SetWindowPlacement(window, &placement)) return static_cast<int>(LastErrorOr(ERROR_INVALID_WINDOW_HANDLE));
    return 0;
}

// The default serves KeywordRestore; callers let no keyword through but MIN, MAX and RESTORE.
UINT ShowCommandFor(WindowKeyword k) {
    switch (k) {
    case KeywordMax: return SW_SHOWMAXIMIZED;
    case KeywordMin: return SW_SHOWMINIMIZED;
    default: return SW_SHOWNORMAL;
    }
}

bool IsBoxWord(std::string_view word, const char* name) { return EqualsNoCase(word, name); }

} // namespace

// MIN and MAX need only their first three letters in either mode, so MINIMIZE works too.
// `wholeWords` makes RESTORE match in full and admits CLOSE; without it "RES" is enough and CLOSE
// is unknown.
WindowKeyword ReadWindowKeyword(std::string_view word, bool wholeWords) {
    if (StartsWithNoCase(word, "SIZE=")) return KeywordSize;
    if (word.size() < 3) return KeywordNone;
    const std::string_view head = word.substr(0, 3);
    if (EqualsNoCase(head, "MIN")) return KeywordMin;
    if (EqualsNoCase(head, "MAX")) return KeywordMax;
    if (EqualsNoCase(head, "POS") && word.size() > 3 && word[3] == '=') return KeywordPos;
    if (wholeWords) {
        if (EqualsNoCase(word, "RESTORE")) return KeywordRestore;
        if (EqualsNoCase(word, "CLOSE")) return KeywordClose;
        return KeywordNone;
    }
    if (EqualsNoCase(head, "RES")) return KeywordRestore;
    return KeywordNone;
}

// For `YESNO "Setup" Go on?` the caption becomes Setup and the prompt "Go on?". The prompt is a
// pointer into `text`, which is trimmed in place and must outlive the request, whereas the caption
// is written into the request.
bool ParseMessageBox(char* text, MessageBoxRequest& request) {
    request = MessageBoxRequest{};
    if (text == nullptr) return false;
    const char* word = FirstWord(text);
    if (word == nullptr) return false;
    struct Box {
        const char* name;
        uint32_t style;
    };
    static const Box Boxes[] = {
        {"OK", MB_ICONINFORMATION | MB_OK},
        {"OKCANCEL", MB_ICONQUESTION | MB_OKCANCEL},
        {"YESNO", MB_ICONQUESTION | MB_YESNO},
        {"YESNOCANCEL", MB_ICONQUESTION | MB_YESNOCANCEL},
    };
    for (const Box& b : Boxes) {
        if (IsBoxWord(word, b.name)) request.style = b.style;
    }
    // Zero can stand for "no box word" because each table row includes an icon flag; MB_OK alone
    // is 0.
    if (request.style == 0) return false;
    // Parsing goes on in the original text behind the word, past blanks and commas.
    char* rest = SkipBlanks(Parser.wordStart + std::strlen(Parser.word));
    while (*rest == ',') rest = SkipBlanks(rest + 1);
    if (*rest == '"') {
        ScanFormatted(rest + 1, "%[^\"]", request.caption);
        char* close = std::strchr(rest + 1, '"');
        if (close == nullptr) return false;
        rest = SkipBlanks(close + 1);
    } else {
        FormatToBuffer(request.caption, "%s", DefaultBoxCaption);
    }
    // Trimming comes before the test, so a prompt of nothing but blanks is refused as empty.
    StripTrailing(rest, " \t\r\n");
    if (*rest == '\0') return false;
    request.prompt = rest;
    return true;
}

// The 0 also covers a box that could not be shown, since MessageBoxA then returns 0.
int MessageBoxResult(int button) {
    switch (button) {
    case IDOK:
    case IDYES: return 10;
    case IDNO: return 11;
    case IDCANCEL: return 12;
    default: return 0;
    }
}

int CmdActivate(int argc, char** argv) {
    if (argc < 2) return ReportUsage(ActivateUsage);
    char pattern[TitleMax + 1] = "";
    // Skips the opening quote and takes up to 127 characters before the closing one. That width
    // must not exceed TitleMax, or the buffer would overflow.
    ScanFormatted(argv[1], "%*[\"]%127[^\"]", pattern);
    WindowSearch search{pattern};
    EnumWindows(MatchWindowTitle, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return ReportError(ErrTitleNotFound, argv[1]);
    HWND window = search.found;

    if (argc > 2) {
        const char* action = argv[2];
        // A quoted second argument is a new title for the window found, not an action.
        if (action[0] == '"') {
            char title[TitleMax + 1] = "";
            ScanFormatted(action + 1, "%127[^\"]", title);
            SetWindowTextA(window, title);
            SetForegroundWindow(window);
            return 0;
        }
        const WindowKeyword k = ReadWindowKeyword(action, true);
        if (k == KeywordClose) {
            // A window of another program cannot be destroyed from here; it is asked to
            // close, as its own close button would.
            if (!PostMessageA(window, WM_CLOSE, 0, 0)) return ReportError(LastErrorOr(ERROR_INVALID_WINDOW_HANDLE), argv[1]);
            return 0;
        }
        // ReadWindowKeyword also knows POS and SIZE, which ACTIVATE does not offer.
        if (k != KeywordMin && k != KeywordMax && k != KeywordRestore) return ReportUsage(ActivateUsage);
        if (const int e = ShowWindowAs(window, ShowCommandFor(k)); e != 0) return ReportError(static_cast<uint32_t>(e), argv[1]);
    }
    // Clears any stale code, so a refusal that sets none is reported as access denied and not as
    // some earlier error.
    SetLastError(0);
    if (!SetForegroundWindow(window)) return ReportError(LastErrorOr(ERROR_ACCESS_DENIED), pattern);
    return 0;
}

int CmdWindow(int argc, char** argv) {
    if (argc < 2) return ReportUsage(WindowUsage);
    char* text = SkipBlanks(argv[1]);
    // The switch character is optional: "/MIN" reads like "MIN".
    if (*text == Config.SwitchChar && *text != '\0') ++text;
    HWND window = static_cast<HWND>(Shell.ConsoleWindow);

    if (*text == '"') {
        char title[TitleMax + 1] = "";
        if (ScanFormatted(text + 1, "%127[^\"]", title) < 1 || title[0] == '\0') return ReportUsage(WindowUsage);
        // Inside a batch file the title goes to the current frame, otherwise to the shell's base
        // title.
        if (BatchFrame* frame = CurrentFrame()) {
            frame->title = title;
        } else {
            FormatToBuffer(Title.BaseTitle, "%s", title);
        }
        UpdateTitle();
        return 0;
    }

    // The keyword ends at a blank or comma, so "POS=10,20,300,200" is recognised by "POS=10"; the
    // numbers are then scanned from the full text.
    size_t n = 0;
    while (text[n] != '\0' && text[n] != ' ' && text[n] != '\t' && text[n] != ',') ++n;
    const WindowKeyword k = ReadWindowKeyword(std::string_view(text, n), false);
    switch (k) {
    case KeywordMin:
    case KeywordMax:
    case KeywordRestore:
        return ShowWindowAs(window, ShowCommandFor(k));
    case KeywordPos: {
        int32_t left = 0, top = 0, width = 0, height = 0;
        if (ScanFormatted(text + 4, "%ld,%ld,%ld,%ld", &left, &top, &width, &height) < 4) return ReportUsage(WindowUsage);
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (!GetWindowPlacement(window, &placement)) return static_cast<int>(LastErrorOr(ERROR_INVALID_WINDOW_HANDLE));
        // The user gives width and height, but RECT wants right and bottom edges: 10,20,300,200
        // becomes 10,20,310,220. This is the restored position, so a minimized or maximized window
        // takes it up when it is restored.
        placement.rcNormalPosition = RECT{left, top, left + width, top + height};
        if (!SetWindowPlacement(window, &placement)) return static_cast<int>(LastErrorOr(ERROR_INVALID_WINDOW_HANDLE));
        return 0;
    }
    case KeywordSize: {
        uint32_t columns = 0, rows = 0;
        if (ScanFormatted(text + 5, "%u,%u", &columns, &rows) < 2) return ReportUsage(WindowUsage);
        // Sizes beyond what a console can hold are refused here rather than wrapped.
        if (columns > 0x7FFF || rows > 0x7FFF) return ReportError(ERROR_INVALID_PARAMETER, text);
        // CONOUT$ reaches the console even while standard output is redirected.
        HANDLE out = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        // COORD holds signed 16-bit values, so 32767 is the largest size that fits. The call sets
        // the screen buffer and fails when that would be smaller than the console window.
        const COORD size{static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
        const BOOL ok = out != INVALID_HANDLE_VALUE && SetConsoleScreenBufferSize(out, size);
        // Read before CloseHandle, which could replace the error code.
        const DWORD error = ok ? 0 : LastErrorOr(ERROR_INVALID_HANDLE);
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
        if (!ok) return ReportError(error, text);
        return 0;
    }
    default:
        return ReportUsage(WindowUsage);
    }
}

// Sets the base title even inside a batch file, unlike WINDOW with a quoted title. Trimming is
// done on a copy, and text beyond TitleMax characters is cut off.
int CmdTitle(int argc, char** argv) {
    if (argc < 2) return ReportUsage("text");
    char text[LineBufferSize];
    FormatToBuffer(text, "%s", SkipBlanks(argv[1]));
    StripTrailing(text, " \t\r\n");
    if (text[0] == '\0') return ReportUsage("text");
    FormatToBuffer(Title.BaseTitle, "%.*s", TitleMax, text);
    UpdateTitle();
    return 0;
}

int CmdMsgbox(int argc, char** argv) {
    MessageBoxRequest request;
    // A box word and a prompt are the least that is needed, hence 3; the parser reads both from
    // argv[1].
    if (argc < 3 || !ParseMessageBox(argv[1], request)) return ReportUsage(MsgboxUsage);
    const int button = MessageBoxA(static_cast<HWND>(Shell.ConsoleWindow), request.prompt, request.caption,
                                   request.style | BoxModalForeground);
    return MessageBoxResult(button);
}
