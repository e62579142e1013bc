/*
 * Cuts a command's argument text into arguments and takes the switch words out of it in place.
 * ArgumentEnd decides where a word stops for both TakeArgument and ParseSwitches, so the two agree
 * on quotes and on words that run together. Switches are parsed first, then TakeArgument walks
 * what is left. Attribute letters go into the shared Selection, other switches into the caller's
 * mask.
 */
#include "shell/files/switches.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "shell/config/config.h"
#include "shell/files/selection.h"
#include "shell/text/messages.h"

FileSelectionState Selection{};
FileSelectionHooks SelectionHooks{};

namespace {

constexpr uint32_t ErrInvalidParameter = 87;

bool IsDelimiter(char c) { return c == ' ' || c == '\t' || c == ','; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool IsAlnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Remove [from, to) from the NUL-terminated text, and the blanks after it when asked.
void RemoveSpan(char* from, char* to, bool blanksToo) {
    if (blanksToo) {
        while (*to == ' ' || *to == '\t') ++to;
    }
    std::memmove(from, to, std::strlen(to) + 1);
}

} // namespace

char* ArgumentEnd(char* p) {
    // A zero setting must not stay zero, or the test below would match the closing NUL and step
    // past it.
    const char sw = Config.SwitchChar ? Config.SwitchChar : '/';
    const char esc = Config.EscapeChar;
    // Passing the leading switch character keeps the loop from stopping on it at once: "/L/P"
    // gives "/L", then "/P".
    if (*p == sw) ++p;
    while (*p != '\0' && !IsDelimiter(*p)) {
        if (*p == sw && p[1] != '\0' && !IsDelimiter(p[1])) break;
        if (*p == '"' || *p == '`') {
            const char quote = *p++;
            while (*p != '\0' && *p != quote) ++p;
            if (*p == quote) ++p;
            continue;
        }
        if (esc != '\0' && *p == esc && p[1] != '\0') ++p;
        ++p;
    }
    return p;
}

bool TakeArgument(char*& p, char* word, int capacity) {
    while (IsDelimiter(*p)) ++p;
    if (*p == '\0' || capacity <= 0) return false;
    char* end = ArgumentEnd(p);
    // A longer argument is cut, yet p still moves past all of it, so its tail is not taken as
    // another argument.
    const size_t n = std::min<size_t>(static_cast<size_t>(end - p), std::min(capacity - 1, 259));
    std::memcpy(word, p, n);
    word[n] = '\0';
    p = end;
    return true;
}

char* HandlerArguments(int argc, char** argv) {
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) return nullptr;
    return argv[1];
}

const char* ParseAttributeSwitch(const char* text) {
    if (*text == ':') ++text;
    for (;;) {
        // Noted before the dashes, so a dash without a known letter after it is handed back
        // unread.
        const char* at = text;
        bool exclude = false;
        while (*text == '-') {
            exclude = true;
            ++text;
        }
        uint32_t bit = 0;
        switch (UpperAscii(*text)) {
        case 'R': bit = AttrReadOnly; break;
        case 'H': bit = AttrHidden; break;
        case 'S': bit = AttrSystem; break;
        case 'D': bit = AttrDirectory; break;
        case 'A': bit = AttrArchive; break;
        case 'N':
        case '_': break;
        default: return at;
        }
        ++text;
        // A dash covers one letter and the last mention wins: ":-HS" excludes 0x02 and requires
        // 0x04, while "H-H" leaves hidden excluded.
        if (exclude) {
            Selection.excludedAttributes |= bit;
            Selection.requiredAttributes &= ~bit;
        } else {
            Selection.requiredAttributes |= bit;
            Selection.excludedAttributes &= ~bit;
        }
    }
}

int ParseSwitches(char* line, const char* allowed, uint32_t& mask, bool leadingOnly, const char* usage) {
    mask = 0;
    if (line == nullptr) return 0;
    const bool acceptsAttributes = allowed != nullptr && allowed[0] == '*';
    if (acceptsAttributes) {
        Selection.requiredAttributes = 0;
        Selection.excludedAttributes = 0;
    }
    const char sw = Config.SwitchChar ? Config.SwitchChar : '/';
    char* p = line;
    for (;;) {
        while (IsDelimiter(*p)) ++p;
        if (*p == '\0') break;
        char* end = ArgumentEnd(p);
        if (*p != sw) {
            if (leadingOnly) break;
            p = end;
            continue;
        }
        if (p[1] == '[') { // a range switch: ParseRanges reads it
            // A comma or blank inside the brackets would end the argument early, so the closing
            // bracket is looked for instead; without one the rest of the line is skipped.
            char* close = std::strchr(p, ']');
            p = close ? close + 1 : p + std::strlen(p);
            continue;
        }
        for (char* q = p + 1; q < end; ++q) {
            const char c = UpperAscii(*q);
            if (acceptsAttributes && c == 'A' && q[1] == ':') {
                mask |= 1u;
                ParseAttributeSwitch(q + 1);
                break; // the attribute letters end the word
            }
            if (!IsAlnum(c)) break; // any other character ends the word silently
            const char* hit = allowed ? std::strchr(allowed + (acceptsAttributes ? 1 : 0), c) : nullptr;
            if (hit == nullptr || c == '\0') {
                std::array<char, 261> word{};
                const size_t n = std::min<size_t>(static_cast<size_t>(end - q), word.size() - 1);
                std::memcpy(word.data(), q, n);
                ReportError(ErrInvalidParameter, word.data());
                if (usage != nullptr) ReportUsage(usage);
                return 2;
            }
            // The index counts the "*": in "*LP", L is bit 1 and P is bit 2, while in "A" the A is
            // bit 0.
            const auto bit = static_cast<unsigned>(hit - allowed);
            if (bit < 32) mask |= 1u << bit;
        }
        // p stays put because the following text slides down to it. Blanks go only in leading
        // mode; otherwise "a/L b" would become "ab".
        RemoveSpan(p, end, leadingOnly);
    }
    return 0;
}
