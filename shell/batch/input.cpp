/*
 * Reads one key or one line from the user and stores it in an environment variable. CmdInkey
 * serves both commands: it has the command text parsed into an InputRequest, drops waiting keys if
 * asked, shows the prompt, then hands the request to the key loop or the line reader. Both store
 * through StoreVariable, whose result becomes the command's result. When a wait runs out, the
 * command returns 0 and leaves the variable as it was.
 */
#include "shell/batch/input.h"

#include <cstring>
#include <string_view>

#include "shell/config/config.h"
#include "shell/console/sound.h"
#include "shell/core/parser.h"
#include "shell/core/shell_state.h"
#include "shell/input/keynames.h"
#include "shell/input/linereader.h"
#include "shell/input/readkey.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

namespace {

// A letter's position is its switch's bit number: W stands at 3 in both sets, giving 1 << 3 =
// 0x008, InputWait. The blanks hold the places of letters that only the other command takes, so
// removing one would shift the bits after it.
constexpr const char* InputLetters = "C PWEXNLD";
constexpr const char* InkeyLetters = "CKPW X  D";
constexpr size_t MaskMax = 260;
constexpr size_t VariableNameMax = 80;
constexpr size_t ValueMax = 260;
constexpr uint32_t TicksPerSecond = 18;
constexpr int EnterExtended = 284; // an accepted Enter is stored as this extended code

// Line-editor flags of INPUT.
constexpr uint32_t EditBase = 0x002;
constexpr uint32_t EditKeep = 0x008;
constexpr uint32_t EditNoNewline = 0x080;
constexpr uint32_t EditPassword = 0x400;
constexpr uint32_t EditNoColour = 0x800;
constexpr uint32_t EditDigits = 0x1000;

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

// Moves `p` past the digits and holds the value at 0xFFFFFFFF on overflow. With no digit it
// returns 0, so a bare /W looks for a key once and gives up at once.
uint32_t ReadNumber(const char*& p) {
    uint64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + static_cast<uint64_t>(*p++ - '0');
        if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

// The last word of `text` and where it starts (quotes group); empty when there is none.
std::string_view LastWordOf(std::string_view text, size_t* start) {
    size_t end = text.size();
    while (end > 0 && IsBlankChar(text[end - 1])) --end;
    size_t begin = end;
    // The scan runs backwards, and a blank ends the word only outside quotes. For `Name? %x` the
    // word is `%x` and its start is 6.
    bool quoted = false;
    while (begin > 0) {
        const char c = text[begin - 1];
        if (c == '"') quoted = !quoted;
        if (!quoted && IsBlankChar(c)) break;
        --begin;
    }
    *start = begin;
    return text.substr(begin, end - begin);
}

// Wait until a key is waiting, in steps of one clock tick. False when the time ran out.
bool WaitForKey(uint32_t seconds) {
    // Computed in 64 bits because `seconds` can be as large as 0xFFFFFFFF; /W5 gives 90 ticks.
    uint64_t ticks = static_cast<uint64_t>(seconds) * TicksPerSecond;
    while (!KeyAvailable()) {
        if (ticks == 0) return false;
        Console::Sound(0, 1);
        --ticks;
    }
    return true;
}

int StoreVariable(const std::string& name, std::string_view value) {
    char text[LineBufferSize];
    FormatToBuffer(text, "%.*s=%.*s", static_cast<int>(VariableNameMax), name, static_cast<int>(value.size()), value);
    return SetEnvVar(text);
}

int RunInkey(const InputRequest& r, bool prompted) {
    for (;;) {
        // A rejected key comes back here, so the full wait starts again for the next attempt.
        if ((r.switches & InputWait) && !WaitForKey(r.waitSeconds)) {
            if (prompted) PutNewline();
            return 0;
        }
        const KeyCode key = ReadKey(KeyNoEcho);
        if (key == KeyNone) return 2;
        // Remembered because a rejected key must be backed over only if it was shown.
        const bool echoed = key >= 32 && key <= 254 && !(r.switches & InputPassword);
        if (echoed) PutChar(1, key);
        bool accepted;
        // /D goes first: with it, a /K mask is not consulted.
        if (r.switches & InputDigits) {
            accepted = key >= '0' && key <= '9';
        } else {
            accepted = r.mask.empty() || KeyMaskAccepts(r.mask, key);
        }
        if (!accepted) {
            if (echoed) PutText("\b");
            Console::ErrorBeep();
            continue;
        }
        if (!(r.switches & InputNoNewline)) PutNewline();
        return StoreVariable(r.variable, InkeyValue(key));
    }
}

int RunInput(const InputRequest& r, bool prompted) {
    // The limit covers only the wait for a first key; no time limit is passed on to the line
    // reader.
    if ((r.switches & InputWait) && !WaitForKey(r.waitSeconds)) {
        if (prompted) PutNewline();
        return 0;
    }
    uint32_t flags = EditBase;
    if (r.switches & InputPassword) flags |= EditPassword;
    if (r.switches & InputEdit) flags |= EditKeep;
    if (r.switches & InputNoNewline) flags |= EditNoNewline;
    if (r.switches & InputNoColour) flags |= EditNoColour;
    if (r.switches & InputDigits) flags |= EditDigits;
    char value[MaxReadLine + 1] = {};
    if (r.switches & InputEdit) {
        if (const char* current = GetEnvVar(r.variable.c_str())) FormatToBuffer(value, "%.*s", static_cast<int>(ValueMax), current);
    }
    // Capped at MaxReadLine so that the terminator written at value[max] stays inside the buffer,
    // which is one byte longer.
    const int max = static_cast<int>(r.maxLength < static_cast<uint32_t>(MaxReadLine) ? r.maxLength : MaxReadLine);
    ReadBatchLine(0, value, max, flags);
    value[max] = '\0';
    return StoreVariable(r.variable, value);
}

} // namespace

bool ParseInputRequest(const char* text, bool inkey, InputRequest& r) {
    r = InputRequest{};
    std::string_view all(text);
    size_t start = 0;
    const std::string_view word = LastWordOf(all, &start);
    if (word.size() < 2 || word[0] != '%') return false;
    r.variable.assign(word.substr(1));
    // This copy ends before the variable word, so no switch, number or mask can run into it.
    // Blanks before that word stay and become part of the prompt.
    std::string before(all.substr(0, start));

    const char* letters = inkey ? InkeyLetters : InputLetters;
    const char* p = before.c_str();
    while (IsBlankChar(*p)) ++p;
    while (*p == Config.SwitchChar) {
        ++p;
        // Letters may share one switch character: /CW5X sets C, reads 5 as the wait, then goes on
        // with X.
        while (*p != '\0' && !IsBlankChar(*p) && *p != Config.SwitchChar) {
            char c = *p++;
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            const char* at = c != ' ' ? std::strchr(letters, c) : nullptr;
            if (at == nullptr) return false;
            r.switches |= 1u << (at - letters);
            if (c == 'K') {
                const char* m = p;
                if (*m == '"') {
                    ++m;
                    while (*m != '\0' && *m != '"') ++m;
                    if (*m == '"') ++m;
                } else {
                    while (*m != '\0' && !IsBlankChar(*m) && *m != Config.SwitchChar) ++m;
                }
                const size_t n = static_cast<size_t>(m - p);
                // A mask that is too long is cut, but `p` still passes all of it, so its tail is
                // not read as switch letters.
                r.mask.assign(p, n < MaskMax ? n : MaskMax);
                p = m;
            } else if (c == 'L') {
                r.maxLength = ReadNumber(p);
            } else if (c == 'W') {
                r.waitSeconds = ReadNumber(p);
            }
        }
        while (IsBlankChar(*p)) ++p;
    }
    r.prompt = p;
    return true;
}

std::string InkeyValue(int key) {
    if (key == KeyEnter) key = EnterExtended;
    char text[16];
    // The low byte is kept: key 315 gives 315 - 256 = 59, stored as "@59".
    if (key > 255) {
        FormatToBuffer(text, "@%u", key & 0xFF);
    } else {
        text[0] = static_cast<char>(key);
        text[1] = '\0';
    }
    return text;
}

int CmdInkey(int, char** argv) {
    const char* command = argv[0];
    const bool inkey = (command[2] == 'K' || command[2] == 'k');
    const char* usage = inkey ? "[/CDPX /K\"mask\" /Wn] [text] %%var" : "[/CDENPX /Ln /Wn] [text] %%var";
    InputRequest r;
    // Both command names have five letters, so one length serves for either. argv[0] must hold the
    // whole command text, not just the name.
    if (!ParseInputRequest(command + std::strlen("INKEY"), inkey, r)) return ReportUsage(usage);
    // Done before the prompt appears, so that keys typed in answer to it are kept.
    if (r.switches & InputClear) DiscardWaitingKeys();
    const bool prompted = !r.prompt.empty();
    if (prompted) PrintFormatted("%s", r.prompt);
    return inkey ? RunInkey(r, prompted) : RunInput(r, prompted);
}
