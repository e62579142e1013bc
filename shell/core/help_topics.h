// The table of help topics shown by ShowHelp.
#pragma once
#include <span>

struct HelpTopic {
    const char* key;     // upper case: command name, "_name" or "@NAME"
    const char* syntax;  // the syntax line
    const char* purpose; // one line saying what it does
};

/// All topics, sorted by key.
std::span<const HelpTopic> HelpTopics();
