// SET and ALIAS (one handler: show, store, list, read definitions from files) and UNSET
// and UNALIAS (one handler: delete by name or all). The name the command was invoked as
// chooses the list: SET / UNSET the environment, ALIAS / UNALIAS the alias list.
#pragma once

/// SET [/M /P /R] [name[=value]] and ALIAS [/P /R] [name[=| ]value].
int CmdSet(int argc, char** argv);
/// UNSET [/M /Q] name... and UNALIAS [/Q] name... ; "*" deletes every entry.
int CmdUnset(int argc, char** argv);
