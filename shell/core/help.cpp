/*
 * Looks up help topics and prints them. A request is first resolved to a key, through the command
 * table or else by trying the "_" and "@" prefixes, and that key is then searched in the topic
 * table. Words that match nothing lead to the contents list.
 */
#include "shell/core/help.h"

#include <cstring>
#include <string>

#include "shell/core/commands.h"
#include "shell/core/help_topics.h"
#include "shell/text/format.h"
#include "shell/text/chars.h"

namespace {

const HelpTopic* FindTopic(const char* key) {
    for (const HelpTopic& t : HelpTopics()) {
        if (CompareNoCase(t.key, key) == 0) return &t;
    }
    return nullptr;
}

int ShowContents() {
    PrintFormatted("Help topics (type HELP topic, or command /?):\n");
    int n = 0;
    for (const HelpTopic& t : HelpTopics()) {
        PrintFormatted("%-*s", 12, t.key);
        // Six columns of 12 characters make 72 per row; the check after the loop ends a partly
        // filled last row.
        if (++n % 6 == 0) PutNewline();
    }
    if (n % 6 != 0) PutNewline();
    return 0;
}

} // namespace

const char* HelpText(const char* key) {
    const HelpTopic* t = FindTopic(key);
    return t ? t->purpose : nullptr;
}

int ShowHelp(const char* topic, const char*) {
    if (topic == nullptr || *topic == '\0') return ShowContents();
    while (*topic == '*' || *topic == '@') ++topic;
    std::string key;
    int index = FindCommand(topic, false);
    if (index >= 0) {
        key = CommandTable()[index].name;
    } else {
        const char* rest = (*topic == '_') ? topic + 1 : topic;
        // The word itself, without what follows it on the line.
        std::string word;
        for (const char* p = rest; *p && *p != ' ' && *p != '\t'; ++p) word += *p;
        // A leading "@" has been stripped by now, so "@X" and "X" search alike, and a variable
        // wins over a function of the same name.
        if (FindTopic(("_" + word).c_str())) {
            key = "_" + word;
        } else if (FindTopic(("@" + word).c_str())) {
            key = "@" + word;
        } else {
            return ShowContents();
        }
    }
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    const HelpTopic* t = FindTopic(key.c_str());
    // Reached for a command that has no topic; the prefixed keys above were found before being
    // chosen.
    if (t == nullptr) {
        PrintFormatted("%s: no help text\n", key.c_str());
        return 0;
    }
    PrintFormatted("%s\n  %s\n", t->syntax, t->purpose);
    return 0;
}
