// Help topics shown in the console: one short text (syntax and purpose) per topic.
#pragma once

/// Show help for `topic` (a command, "_" + internal variable, "@" + function) or, with no
/// topic, the list of topics. Returns 0.
int ShowHelp(const char* topic, const char* args = nullptr);

/// The help text of a topic key (upper case, e.g. "DIR", "_CWD", "@EVAL"), or nullptr.
const char* HelpText(const char* key);
