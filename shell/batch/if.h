// IF and IFF: one command run when a condition holds, and IFF blocks (IFF condition THEN,
// ELSEIFF condition THEN, ELSE, ENDIFF) whose lines the executor runs or skips through
// IffFilter. The block state is Batch.iffSkip and the IFF counters of Batch.nesting.
#pragma once

/// IF [NOT] condition command, and IFF [NOT] condition THEN [command] (the third letter of
/// the name tells them apart). The command's result; 0 when IF runs nothing; IffDone when
/// IFF runs nothing.
int CmdIf(int argc, char** argv);

/// The executor's IFF block filter for the command whose first word is `word`; `line` is
/// the command text, rewritten for ELSE and ELSEIFF. 0 runs the command, non-zero skips it.
int IffFilter(const char* word, char* line);
