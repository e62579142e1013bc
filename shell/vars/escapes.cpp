/*
 * Rewrites escape pairs inside the caller's own buffer, which works because two characters always
 * shrink to one, so writing never overtakes reading.
 */
#include "shell/vars/escapes.h"

#include <cstring>

#include "shell/config/config.h"

namespace {
bool EscapesOff() { return (Config.ExpansionFlags & 0x80) != 0; }
}

char EscapeValue(char c) {
    switch (c | 0x20) {
    case 'b': return 8;
    case 'c': return ',';
    case 'e': return 27;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 's': return ' ';
    case 't': return 9;
    default: break;
    }
    // A letter without a code of its own comes out in lower case, so X gives x.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

void TranslateEscapeAt(char* p) {
    if (EscapesOff() || p == nullptr || *p == '\0' || *p != Config.EscapeChar || p[1] == '\0') return;
    p[0] = EscapeValue(p[1]);
    // The extra 1 moves the terminating NUL along with the tail.
    std::memmove(p + 1, p + 2, std::strlen(p + 2) + 1);
}

void TranslateEscapes(char* text) {
    if (EscapesOff() || text == nullptr) return;
    char* out = text;
    for (const char* in = text; *in != '\0';) {
        // An EscapeChar that ends the text has no partner and is copied unchanged.
        if (*in == Config.EscapeChar && in[1] != '\0') {
            *out++ = EscapeValue(in[1]);
            in += 2;
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
}
