/*
 * Carries out the screen commands by turning argument words into numbers and attributes, then
 * calling the Console and box functions. Each command checks its arguments before it draws
 * anything, and returns 0 on success or the result of ReportUsage. Colours are parsed from the
 * argument where they start, and the pointer left behind them leads on to the SCRPUT text or the
 * DRAWBOX options. The argv pointers are therefore expected to run on through the rest of the
 * command line, not to end after one word.
 */
#include "shell/console/drawing.h"

#include <cstring>
#include <string_view>

#include "shell/config/config.h"
#include "shell/console/boxes.h"
#include "shell/console/colours.h"
#include "shell/console/screen.h"
#include "shell/text/chars.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/vars/escapes.h"

namespace {

constexpr const char* ColourUsageTemplate = "#";
constexpr const char* ScreenUsage = "row col [text]";
constexpr const char* ScrputUsage = "row col # text";
constexpr const char* DrawboxUsage = "top left bottom right style # [FILL bg] [SHA] [ZOOM]";
constexpr const char* DrawlineUsage = "row col len style #";

bool IsWordDelimiter(char c) { return c == ' ' || c == '\t' || c == ','; }

// The next word of `p` (blanks, tabs and commas separate), moving `p` past it.
std::string_view NextWord(const char*& p) {
    while (*p != '\0' && IsWordDelimiter(*p)) ++p;
    const char* start = p;
    while (*p != '\0' && !IsWordDelimiter(*p)) ++p;
    return std::string_view(start, static_cast<size_t>(p - start));
}

// The DRAWBOX words after the colours: FILL [BRI] colour, SHA, ZOO; others are ignored.
void ReadBoxOptions(const char* p, int& fill, int& options) {
    for (std::string_view w = NextWord(p); !w.empty(); w = NextWord(p)) {
        if (StartsWithNoCase(w, "fil")) {
            // Remembers the position before the candidate colour word. In "FILL SHA" the word SHA
            // is no colour, so p goes back and the loop reads SHA as the shadow option.
            const char* save = p;
            std::string_view c = NextWord(p);
            int bright = 0;
            if (StartsWithNoCase(c, "bri")) {
                bright = 0x80;
                // BRI itself is used up; only the word after it can be handed back to the option
                // loop.
                save = p;
                c = NextWord(p);
            }
            const int colour = ParseColourWord(c);
            if (colour == ColourNone) {
                p = save; // not a colour: read it again as an option
            } else {
                // Fill is a background-only attribute: "FILL BRI BLU" gives (1 << 4) | 0x80 =
                // 0x90.
                fill = ((colour << 4) | bright) & 0xFF;
            }
        } else if (StartsWithNoCase(w, "sha")) {
            options |= BoxShadow;
        } else if (StartsWithNoCase(w, "zoo")) {
            options |= BoxZoom;
        }
    }
}

// The text of SCRPUT gets the argument splitter's quote handling: back-quotes removed,
// escape pairs translated (not inside double quotes).
void ProcessQuotes(char* p) {
    // With bit 0x40 set, both kinds of quote are ordinary characters and only escapes are handled.
    const bool quotesActive = (Config.ExpansionFlags & 0x40) == 0;
    while (*p != '\0') {
        if (quotesActive && *p == '"') {
            // Double quotes stay in the text and shield what they enclose; an unclosed one shields
            // everything up to the end.
            for (++p; *p != '\0' && *p != '"'; ++p) {}
            if (*p == '"') ++p;
            continue;
        }
        if (quotesActive && *p == '`') {
            // Closes the gap over the back-quote; the extra 1 in the length moves the terminator
            // along too.
            std::memmove(p, p + 1, std::strlen(p + 1) + 1);
            // A double quote inside back-quotes is plain text here, though escapes are still
            // translated.
            while (*p != '\0' && *p != '`') {
                TranslateEscapeAt(p);
                if (*p != '\0') ++p;
            }
            if (*p == '`') std::memmove(p, p + 1, std::strlen(p + 1) + 1);
            continue;
        }
        TranslateEscapeAt(p);
        // Checked again because the translation works in place: p must not step over the
        // terminator.
        if (*p != '\0') ++p;
    }
}

} // namespace

int CmdColor(int argc, char** argv) {
    if (argc < 3) return ReportUsage(ColourUsageTemplate);
    // Both colours are read from argv[1] onwards; a missing or unknown one makes the attribute
    // negative.
    const int attribute = ParseColourAttribute(argv[1]);
    if (attribute < 0) return ReportUsage(ColourUsageTemplate);
    Console::SetTextColour(attribute);
    return 0;
}

int CmdCls(int argc, char** argv) {
    if (argc > 1) {
        // The colour is set before clearing because ClearBuffer fills with the console's current
        // attribute. A bad colour returns here with the screen untouched.
        const int result = CmdColor(argc, argv);
        if (result != 0) return result;
    } else if (Config.StdColors != 0) {
        Console::SetTextColour(static_cast<int>(Config.StdColors & 0xFF));
    }
    Console::ClearBuffer();
    return 0;
}

int CmdScreen(int argc, char** argv) {
    int row = 0, column = 0;
    if (argc < 3 || ParseRowCol(argv[1], row, column) != 0) return ReportUsage(ScreenUsage);
    Console::SetCursorPos(row, column);
    if (argc > 3) PutText(argv[3]);
    return 0;
}

int CmdScrput(int argc, char** argv) {
    int row = 0, column = 0;
    // Six is the name, row, column, two colour words and at least one word of text.
    if (argc < 6 || ParseRowCol(argv[1], row, column) != 0) return ReportUsage(ScrputUsage);
    const char* after = nullptr;
    const int attribute = ParseColourAttribute(argv[3], &after);
    if (attribute < 0) return ReportUsage(ScrputUsage);
    while (*after == ' ' || *after == '\t') ++after;
    // The colour words end inside the command's own line, which it may rewrite.
    char* text = argv[3] + (after - argv[3]);
    ProcessQuotes(text);
    // The first letter of the command name picks the direction, V being downwards.
    if (AsciiUpper(argv[0][0]) == 'V') {
        Console::WriteTextDown(row, column, attribute, text);
    } else {
        Console::WriteTextAt(row, column, attribute, text);
    }
    return 0;
}

int CmdDrawline(int argc, char** argv) {
    int32_t row = 0, column = 0, length = 0, style = 0;
    if (argc < 6 || ScanFormatted(argv[1], "%d%d%d%d", &row, &column, &length, &style) != 4) {
        return ReportUsage(DrawlineUsage);
    }
    const int attribute = ParseColourAttribute(argv[5]);
    if (attribute < 0 || CheckRowCol(row, column) != 0) return ReportUsage(DrawlineUsage);
    // Index 4 is the letter after "DRAW": V in DRAWVLINE, H in DRAWHLINE.
    const bool vertical = AsciiUpper(argv[0][4]) == 'V';
    DrawLine(row, column, length, style, vertical, attribute, true);
    return 0;
}

int CmdDrawbox(int argc, char** argv) {
    BoxRect box{};
    int32_t top = 0, left = 0, bottom = 0, right = 0, style = 0;
    if (argc < 7 || ScanFormatted(argv[1], "%d%d%d%d%d", &top, &left, &bottom, &right, &style) != 5) {
        return ReportUsage(DrawboxUsage);
    }
    const char* rest = nullptr;
    const int attribute = ParseColourAttribute(argv[6], &rest);
    // Both corners must pass the position check, not just the top left one.
    if (attribute < 0 || CheckRowCol(top, left) != 0 || CheckRowCol(bottom, right) != 0) {
        return ReportUsage(DrawboxUsage);
    }
    box = BoxRect{top, left, bottom, right};
    // Fill stays -1 unless a FILL option names a valid colour.
    int fill = -1, options = 0;
    ReadBoxOptions(rest, fill, options);
    DrawBox(box, style, attribute, fill, options, true);
    return 0;
}
