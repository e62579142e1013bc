// DEL and ERASE: delete the files an argument selects, optionally in every subdirectory and
// removing the directories the command empties, with the "Are you sure" question for bare
// wildcards, per-file prompts, the total with the bytes freed, and the description files
// kept in step.
#pragma once

int CmdDel(int argc, char** argv); // DEL and ERASE
