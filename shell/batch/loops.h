// DO and FOR. DO repeats the lines up to its ENDDO (counted, for ever, over a range with a
// variable, WHILE or UNTIL a condition holds), re-reading them through a nested reading
// loop for every pass; DoFilter, which the executor asks about every command, gives ENDDO,
// LEAVE and ITERATE their meaning and skips the rest of a pass. FOR runs one command for
// every element of a set: words, the files matching wildcard patterns, or the lines of
// @list files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

/// The forms of DO.
enum class DoForm { Count, Forever, Range, While, Until };

/// A parsed DO line.
struct DoHeader {
    DoForm form = DoForm::Forever;
    int32_t count = 0;         // Count: the passes to run
    char variable[80] = {};    // Range: the variable (at most 79 characters)
    int32_t start = 0;         // Range: first value, end value and step
    int32_t end = 0;
    int32_t step = 1;
    std::string condition;     // While, Until
};

/// Read the argument text of DO into `header`. The WHILE and UNTIL forms keep their
/// condition as written; the others are expanded first (ExecHooks.expandVariables). Returns
/// 0, 1 after the usage report, or the result of a failed expansion.
int ParseDoHeader(const char* text, DoHeader& header);

/// A pass of an active DO, as DoFilter marks it.
struct DoPass {
    bool ended = false; // the pass reached its ENDDO or an ITERATE
};

/// The passes of the active DO loops, innermost last.
struct LoopState {
    std::vector<DoPass*> active;
};
extern LoopState Loops;

/// DO [n | FOREVER | var = start TO end [BY step] | WHILE condition | UNTIL condition].
int CmdDo(int argc, char** argv);

/// The executor's DO block filter for the command whose first word is `word`: 0 runs it,
/// EndLoop ends the pass (ENDDO, ITERATE), any other value skips it.
int DoFilter(const char* word);

/// The parts of a FOR command line.
struct ForHeader {
    std::string variable;  // without its leading '%' characters
    std::string set;       // the text between the parentheses
    std::string command;   // after the set (and an optional DO)
};

/// Split the FOR text after its switches into variable, set and command. False when it is
/// not of the form %var IN (set) [DO] command.
bool ParseForHeader(char* text, ForHeader& header);

/// The name the FOR variable is stored under: a one-character name gets the byte 0x01 in
/// front, so it shadows an environment variable of that name only while the loop runs.
std::string ForVariableName(const std::string& variable);

/// In the command of a loop over the one-character variable `c`, "%%c" (c in any case)
/// loses one percent sign, so the form written for batch files works too.
void CollapseForPercents(std::string& command, char c);

/// The elements of a FOR set: split at blanks, tabs and commas, quotes kept together.
std::vector<std::string> SplitForSet(const char* set);

/// FOR [/A:attributes] [/D] [/H] [/[range]] %var IN (set) [DO] command.
int CmdFor(int argc, char** argv);
