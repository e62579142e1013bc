/*
 * Repeats a stretch of a batch file, or runs one command for a series of values. CmdDo notes where
 * the frame stands and calls RunBatchLoop for each pass, while DoFilter answers for the commands
 * read and reports back through the innermost entry of Loops.active and the counters of the
 * nesting word. A DO whose count, range or condition is finished does not jump past ENDDO: it
 * raises DoLeaveCount and has the body read with its commands skipped. CmdFor splits its set and
 * sends the elements through ForEachElement to RunForCommand, which sets the variable before it
 * executes the line.
 */
#include "shell/batch/loops.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/batch/batch_state.h"
#include "shell/batch/block_state.h"
#include "shell/batch/copy_text.h"
#include "shell/batch/conditions.h"
#include "shell/batch/frames.h"
#include "shell/core/breaks.h"
#include "shell/core/exec_hooks.h"
#include "shell/core/executor.h"
#include "shell/core/parser.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/files/find.h"
#include "shell/files/paths.h"
#include "shell/files/ranges.h"
#include "shell/files/selection.h"
#include "shell/files/switches.h"
#include "shell/input/linereader.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

// Holds plain pointers to DoPass objects on the stack of running CmdDo calls, so an entry is valid
// only while its DoScope lives.
LoopState Loops;

namespace {

constexpr const char* DoUsage = "[repetitor] [WHILE][UNTIL] ...] ... ENDDO";
constexpr const char* ForUsage = "[/A[:-rhsda] /D /H] %var IN (set) DO ... [args]";

// The executor asks this module about every command from the start of the program.
[[maybe_unused]] const bool DoFilterInstalled = (ExecHooks.doFilter = DoFilter, true);

// Values and lines read by FOR, and the assignments made from them.
constexpr size_t ValueSize = 1024;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

// The tail is cut first, so less has to move; the move includes the terminating zero and may
// overlap, hence memmove.
void Trim(char* text) {
    StripTrailing(text, " \t");
    char* start = SkipBlanks(text);
    if (start != text) std::memmove(text, start, std::strlen(start) + 1);
}

// The text after "BY": a number, then nothing but blanks.
bool ParseStep(const char* text, int32_t& step) {
    const char* p = SkipBlanks(text);
    if (*p == '\0') return true; // no BY: the step stays 1
    if ((p[0] != 'b' && p[0] != 'B') || (p[1] != 'y' && p[1] != 'Y')) return false;
    p = SkipBlanks(p + 2);
    // The sign has to touch the number: "BY -2" and "BY5" are accepted, "BY - 2" is not.
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    if (!IsDigit(*digits)) return false;
    int32_t value = 0;
    int32_t used = 0;
    ScanFormatted(p, "%ld%n", &value, &used);
    step = value;
    // `used` is the length of the number, so "BY 2x" fails here on the "x" left over.
    return *SkipBlanks(p + used) == '\0';
}

// The loop state of one DO: restores the nesting word and leaves the list of active passes
// however the loop ends, a break unwinding through it included.
class DoScope {
  public:
    // The word is saved before CmdDo raises DoDepth, so restoring it also takes this loop's own
    // count back.
    explicit DoScope(DoPass& pass) : saved_(SaveNestingWord()) { Loops.active.push_back(&pass); }
    ~DoScope() {
        if (!Loops.active.empty()) Loops.active.pop_back();
        RestoreNestingWord(saved_);
    }
    DoScope(const DoScope&) = delete;
    DoScope& operator=(const DoScope&) = delete;

  private:
    uint32_t saved_;
};

// The DO usage after the body has run other commands: the message names DO again.
int DoUsageReport() {
    CopyText(Shell.CurrentCommand, "DO");
    return ReportUsage(DoUsage);
}

// The condition of WHILE and UNTIL, read afresh each time from its text.
int TestCondition(const std::string& condition) {
    // The evaluation gets a scratch copy, which leaves the stored condition intact for the next
    // pass.
    char text[LineBufferSize];
    CopyText(text, condition.c_str());
    return EvalCondition(text, ConditionOnly);
}

// Identifies the running frame across a loop body, which may replace it with another file.
struct FrameMark {
    // Both members are filled when the object is made, so it must be created before the body runs.
    // The name is compared as well as the index, because another batch file can take over the same
    // frame slot.
    int index = Batch.current;
    std::string name = CurrentFrame() != nullptr ? CurrentFrame()->name : std::string();
    bool Same() const {
        const BatchFrame* f = CurrentFrame();
        return f != nullptr && Batch.current == index && f->name == name;
    }
};

void SetLoopVariable(const char* name, int64_t value) {
    // The longest case fits: 79 characters of name, "=", 20 characters of a signed 64-bit number
    // and the terminator make 101.
    char text[128];
    std::snprintf(text, sizeof text, "%s=%lld", name, static_cast<long long>(value));
    SetEnvVar(text);
}

// ---- FOR ----

// Whether an element names files to search for.
bool IsWildcard(const std::string& element) { return element.find_first_of("[?*") != std::string::npos; }

struct ForLoop {
    std::string prefix;   // "name=" as stored
    std::string command;
    uint32_t searchFlags = FindQuiet | FindApplyRanges;
    // Search criteria as they stood after the switches were parsed; ForEachFile puts them back
    // before each search step.
    FileSelectionState selection{};
    FileRanges ranges;
    bool skipDots = false;
    // Result of the last command run, which CmdFor returns; it stays 0 when the set yields no
    // value.
    int result = 0;
    bool stop = false;
};

// Asked before each value is fetched, so nothing more is read or searched once the loop has to
// end. A negative frame offset means the batch file is finished; that test is passed over when no
// batch file runs, since FOR also works outside one.
bool ShouldStop(const ForLoop& loop) {
    return loop.stop || Batch.abort != 0 || (BatchRunning() && CurrentFrame() != nullptr && CurrentFrame()->offset < 0);
}

// One pass of the command with the variable set to `value`.
void RunForCommand(ForLoop& loop, const char* value) {
    std::string assignment = loop.prefix;
    assignment.append(value);
    // An overlong value is cut so that text and terminator together stay within LineBufferSize.
    if (assignment.size() >= LineBufferSize) assignment.resize(LineBufferSize - 1);
    std::vector<char> text(assignment.begin(), assignment.end());
    text.push_back('\0');
    SetEnvVar(text.data());

    char line[LineBufferSize];
    // The line is executed from a copy, and the stored command stays unchanged for the next value.
    CopyText(line, loop.command.c_str());
    loop.result = ExecuteLine(line, 0);
    // The line ended elsewhere (GOTO, QUIT, the end of a DO pass): so does the loop.
    if (loop.result == StopLine || loop.result == EndLoop) loop.stop = true;
}

void ForEachFile(ForLoop& loop, const std::string& pattern) {
    std::array<char, MaxPath> spec{};
    CopyText(spec, pattern.c_str());
    FileEntry entry;
    entry.ranges = loop.ranges;
    std::array<char, MaxPath> found{};
    // The step expression turns the mode to FindNext even after a `continue`, so a skipped entry
    // does not restart the search. A pattern without matches runs nothing and leaves the result as
    // it was.
    for (FindMode mode = FindFirst; !ShouldStop(loop); mode = FindNext) {
        Selection = loop.selection; // the commands run may have changed it
        if (FindFile(mode, spec.data(), loop.searchFlags | FindPrivate, entry, found) != 1) break;
        const std::string_view name(entry.data.cFileName);
        if (loop.skipDots && (name == "." || name == "..")) continue;
        RunForCommand(loop, found.data());
    }
}

bool IsListFile(const std::string& element) {
    // A file whose real name starts with "@" wins: if both "x" and "@x" exist, the element "@x" is
    // an ordinary word.
    return element.size() > 1 && element[0] == '@' && FileExists(element.c_str() + 1) && !FileExists(element.c_str());
}

// The lines of an @list file, each a value. An unreadable file ends FOR with its error.
void ForEachLine(ForLoop& loop, const std::string& element) {
    const char* name = element.c_str() + 1;
    HandleOwner file;
    int handle = 0;
    // "@CON" reads from handle 0. `file` stays empty in that case, so standard input is not closed
    // at the end.
    if (!EqualsNoCase(name, "CON")) {
        std::array<char, MaxPath> path{};
        CopyText(path, name);
        if (MakeFullPath(path, false) == nullptr) {
            loop.result = ResultError;
            loop.stop = true;
            return;
        }
        file.reset(HandleOpen(path.data(), OpenRead));
        if (!file) {
            loop.result = ReportError(0, path.data());
            loop.stop = true;
            return;
        }
        handle = file.get(); // closed by its owner, also when a break unwinds through here
    }
    char value[ValueSize + 1];
    while (!ShouldStop(loop) && ReadBatchLine(handle, value, ValueSize, 0) > 0) RunForCommand(loop, value);
}

void ForEachElement(ForLoop& loop, const std::string& element) {
    // The wildcard test comes first, so "@a*.lst" is a search pattern and not a list file.
    if (IsWildcard(element)) {
        ForEachFile(loop, element);
    } else if (IsListFile(element)) {
        ForEachLine(loop, element);
    } else {
        RunForCommand(loop, element.c_str());
    }
}

} // namespace

int ParseDoHeader(const char* text, DoHeader& header) {
    header = DoHeader{};
    char work[LineBufferSize];
    CopyText(work, text != nullptr ? text : "");

    const char* first = FirstWord(work);
    if (first != nullptr && (EqualsNoCase(first, "while") || EqualsNoCase(first, "until"))) {
        header.form = EqualsNoCase(first, "while") ? DoForm::While : DoForm::Until;
        // "while" and "until" both have five letters, so one offset steps over either. The
        // condition is stored before any expansion takes place; expanding it here would freeze its
        // variables at their first values.
        char* condition = SkipBlanks(Parser.wordStart + 5);
        StripTrailing(condition, " \t");
        if (*condition == '\0') return ReportUsage(DoUsage);
        header.condition = condition;
        return 0;
    }

    if (int r = ExecHooks.expandVariables(work, 0); r != 0) return r;
    Trim(work);
    // Tested after the expansion, so an argument that expands to nothing also gives an endless
    // loop.
    if (work[0] == '\0' || EqualsNoCase(work, "forever")) {
        header.form = DoForm::Forever;
        return 0;
    }
    // Only a leading digit makes a count, and text after the number is ignored. "-3" goes on to
    // the range scan and ends in the usage report.
    if (IsDigit(work[0])) {
        header.form = DoForm::Count;
        ScanFormatted(work, "%ld", &header.count);
        return 0;
    }
    int32_t used = 0;
    // With "i = 1 TO 9 BY 2" this stores "i", 1 and 9, and `used` points at "BY 2" for ParseStep.
    // The width 79 leaves room for the terminator in the 80-byte name.
    const int items = ScanFormatted(work, "%79[^ \t=] = %ld %*[TtOo] %ld %n", header.variable, &header.start,
                                    &header.end, &used);
    if (items < 4 || header.variable[0] == '\0') return ReportUsage(DoUsage);
    if (!ParseStep(work + used, header.step)) return ReportUsage(DoUsage);
    header.form = DoForm::Range;
    return 0;
}

int CmdDo(int argc, char** argv) {
    BatchFrame* frame = CurrentFrame();
    if (frame == nullptr) return ReportError(ErrBatchOnly, "DO");
    DoHeader header;
    if (int r = ParseDoHeader(argc > 1 ? argv[1] : nullptr, header); r != 0) return r;

    // Declared before the scope, so it is destroyed after it and the pointer in Loops.active never
    // outlives the pass.
    DoPass pass;
    DoScope scope(pass);
    Shell.IgnoreBreak = 1;
    const FrameMark mark;
    const int32_t blockOffset = frame->offset;
    const int32_t blockLine = frame->line;
    const int32_t gosubDepth = frame->gosubDepth;
    // Four bits count the active loops: a sixteenth would lose them all.
    if (Counter(DoDepth) == NestingCounterMax) return ReportError(ErrStackOverflow);
    RaiseCounter(DoDepth);
    // Taken after the raise: each pass starts with this loop counted and with whatever the
    // previous pass left in the other counters undone.
    const uint32_t blockNesting = SaveNestingWord();

    int64_t count = header.count;
    // 64 bits wide, so the step past the end cannot overflow: with an end of 2147483647 the next
    // value is 2147483648, which compares as greater and ends the loop.
    int64_t current = header.start;
    int result = ResultOk;
    auto rewind = [&] {
        frame->offset = blockOffset;
        frame->line = blockLine;
    };
    for (;;) {
        // Must come before the nesting word is restored, which would wipe out the request to
        // leave. By now the skipped body has been read to its ENDDO, so the frame already stands
        // on the line after it.
        if (Counter(DoLeaveCount) != 0) {
            LowerCounter(DoLeaveCount);
            break;
        }
        if (frame->offset >= 0) {
            rewind();
            RestoreNestingWord(blockNesting);
        }
        switch (header.form) {
        case DoForm::Count:
            // "DO 2" counts 2, 1, 0: two passes run, and the third reading only skips to ENDDO.
            // "DO 0" skips at once.
            if (count == 0) {
                RaiseCounter(DoLeaveCount);
            } else if (count > 0) {
                --count;
            }
            break;
        case DoForm::Range:
            // Set before the end test, so the variable keeps the first value beyond the range:
            // after "i = 1 TO 3" it is 4. A negative step turns the comparison round.
            SetLoopVariable(header.variable, current);
            if ((header.step >= 0 && current > header.end) || (header.step < 0 && current < header.end)) {
                RaiseCounter(DoLeaveCount);
            }
            current += header.step;
            break;
        case DoForm::While: {
            const int c = TestCondition(header.condition);
            if (c < 0) return DoUsageReport();
            if (c == 0) RaiseCounter(DoLeaveCount);
            break;
        }
        case DoForm::Forever:
        case DoForm::Until:
            break;
        }

        // Cleared for every pass, because a mark left from the last one would hide a missing
        // ENDDO.
        pass.ended = false;
        result = RunBatchLoop();
        // Checked before anything is read through `frame`, which may describe a different file by
        // now.
        if (!mark.Same()) return result; // the body started another batch file in this one's place
        if (result == ResultBreak || Batch.abort != 0 || frame->offset < 0) {
            // A negative offset marks the file as finished, which also stops an enclosing DO or
            // FOR.
            frame->offset = -1;
            break;
        }
        // Comes before the test of `ended`: a GOTO out of the body reaches no ENDDO and would
        // otherwise be reported as a usage error.
        if (Counter(DoDepth) == 0) break; // a GOTO left the loop
        if (frame->gosubDepth < gosubDepth) {
            // RETURN inside the body: the subroutine's reading loop ends as well.
            result = EndLoop;
            break;
        }
        if (!pass.ended) {
            // The body ran to the end of the file: the loop has no ENDDO.
            result = DoUsageReport();
            break;
        }
        if (header.form == DoForm::Until) {
            const int c = TestCondition(header.condition);
            if (c < 0) return DoUsageReport();
            if (c == 1) {
                RaiseCounter(DoLeaveCount);
                // The pass may have ended at an ITERATE in the middle of the body, so the frame
                // need not be behind ENDDO. Reading the body again from the start, now skipped,
                // brings it there; the top of the loop then takes the leave count back.
                rewind();
                pass.ended = false;
                result = RunBatchLoop();
                if (!mark.Same()) return result;
                if (result == ResultBreak || Batch.abort != 0 || frame->offset < 0) {
                    frame->offset = -1;
                    break;
                }
            }
        }
    }
    return result;
}

// ENDDO and DO are looked at before the skip test, since a skipped body still has to find its own
// end. In a skipped body with one inner loop, the inner DO raises SkippedDoDepth to 1, the first
// ENDDO lowers it to 0, and the second ends the pass.
int DoFilter(const char* word) {
    if (Counter(DoDepth) == 0) return 0;
    char name[10];
    BlockFilterWord(word, name);
    const bool skipping = DoBodySkipped();
    if (EqualsNoCase(name, "enddo")) {
        if (Counter(SkippedDoDepth) == 0) {
            // Without this mark CmdDo would take the return for the end of the file.
            if (!Loops.active.empty()) Loops.active.back()->ended = true;
            return EndLoop;
        }
        LowerCounter(SkippedDoDepth);
        return 1;
    }
    if (EqualsNoCase(name, "do")) {
        // A loop inside a skipped body is counted, so that its ENDDO does not end the skip.
        if (skipping && Counter(SkippedDoDepth) < NestingCounterMax) RaiseCounter(SkippedDoDepth);
        return skipping ? 1 : 0;
    }
    if (skipping) return 1;
    if (EqualsNoCase(name, "leave")) {
        // The reading goes on with commands skipped up to ENDDO, where CmdDo finds the count and
        // stops.
        if (Counter(DoLeaveCount) < NestingCounterMax) RaiseCounter(DoLeaveCount);
        return 1;
    }
    if (EqualsNoCase(name, "iterate")) {
        // Ends the pass on the spot without looking for ENDDO; CmdDo rewinds to the start of the
        // body anyway.
        if (!Loops.active.empty()) Loops.active.back()->ended = true;
        return EndLoop;
    }
    return 0;
}

// ---- FOR ----

bool ParseForHeader(char* text, ForHeader& header) {
    header = ForHeader{};
    const char* var = FirstWord(text);
    if (var == nullptr) return false;
    // Copied at once, because the later word calls reuse the parser's shared word state.
    std::string name(var);
    const size_t percents = name.find_first_not_of('%');
    // "%%f" and "%f" both give "f"; a word of percent signs alone gives an empty name and is
    // refused.
    name.erase(0, percents == std::string::npos ? name.size() : percents);
    if (name.empty()) return false;
    const char* in = NthWord(text, 1);
    if (in == nullptr || !EqualsNoCase(in, "in")) return false;
    if (NthWord(text, 2) == nullptr || Parser.word[0] != '(') return false;
    char* open = Parser.wordStart;
    // The first ")" closes the set, so an element cannot contain one, not even in quotes.
    char* close = std::strchr(open, ')');
    if (close == nullptr) return false;
    header.variable = name;
    header.set.assign(open + 1, close);
    char* command = SkipBlanks(close + 1);
    const char* word = FirstWord(command);
    if (word != nullptr && EqualsNoCase(word, "do")) command = SkipBlanks(Parser.wordStart + 2);
    header.command = command;
    while (!header.command.empty() && IsBlankChar(header.command.back())) header.command.pop_back();
    return !header.command.empty();
}

std::string ForVariableName(const std::string& variable) {
    // "f" is stored as the byte 0x01 and "f", while "file" stays as it is and so replaces an
    // environment variable of that name.
    if (variable.size() == 1) return std::string("\x01") + variable;
    return variable;
}

void CollapseForPercents(std::string& command, char c) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    std::string out;
    out.reserve(command.size());
    for (size_t i = 0; i < command.size(); ++i) {
        // "echo %%f" becomes "echo %f". In "%%%f" the first sign is copied and the other two
        // collapse, which gives "%%f". Only the one character after the signs is compared, so with
        // the variable f "%%foo" changes too.
        if (command[i] == '%' && i + 2 < command.size() && command[i + 1] == '%') {
            char next = command[i + 2];
            if (next >= 'A' && next <= 'Z') next = static_cast<char>(next + 32);
            if (next == lower) {
                out += '%';
                out += command[i + 2];
                i += 2;
                continue;
            }
        }
        out += command[i];
    }
    command = std::move(out);
}

// The set a,"b c" d gives three elements, the second with its quotes still on. Runs of separators
// yield no empty elements, and an unclosed quote takes everything up to the end.
std::vector<std::string> SplitForSet(const char* set) {
    std::vector<std::string> elements;
    const char* p = set != nullptr ? set : "";
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == ',') ++p;
        if (*p == '\0') break;
        const char* start = p;
        char quote = '\0';
        for (; *p != '\0'; ++p) {
            if (quote != '\0') {
                if (*p == quote) quote = '\0';
            } else if (*p == '"' || *p == '`') {
                quote = *p;
            } else if (*p == ' ' || *p == '\t' || *p == ',') {
                break;
            }
        }
        elements.emplace_back(start, p);
    }
    return elements;
}

int CmdFor(int argc, char** argv) {
    char text[LineBufferSize];
    CopyText(text, argc > 1 && argv[1] != nullptr ? argv[1] : "");

    ForLoop loop;
    // Ranges and switches are handled first, because ParseForHeader expects the text to begin with
    // the variable.
    if (int r = ParseRanges(text, loop.ranges, true); r != 0) return r;
    uint32_t switches = 0;
    if (ParseSwitches(text, "*DH", switches, true, ForUsage) != 0) return ResultError;
    loop.selection = Selection;
    if (switches & 1) loop.searchFlags |= uint32_t{FindSelectAttrs} | AttrHidden | AttrSystem | AttrDirectory | AttrReadOnly;
    loop.skipDots = (switches & 4) != 0;

    ForHeader header;
    if (!ParseForHeader(text, header)) return ReportUsage(ForUsage);
    loop.prefix = ForVariableName(header.variable) + "=";
    loop.command = header.command;
    if (header.variable.size() == 1) CollapseForPercents(loop.command, header.variable[0]);

    char set[LineBufferSize];
    CopyText(set, header.set.c_str());
    // Expanded once, before the split: a variable holding "a b" supplies two elements, and
    // commands that change it later do not alter the set.
    if (ExecHooks.expandVariables(set, 0) != 0) return ResultError;
    const std::vector<std::string> elements = SplitForSet(set);

    for (const std::string& element : elements) {
        if (ShouldStop(loop)) break;
        // A break that unwinds out of a command stops here and not further up, so the variable is
        // still removed below.
        if (!RecoveryPoint([&] { ForEachElement(loop, element); })) {
            loop.result = ResultBreak;
            break;
        }
    }

    // The variable lives only while the loop runs.
    std::vector<char> unset(loop.prefix.begin(), loop.prefix.end());
    unset.push_back('\0');
    // Has a recovery point of its own, so a break during the removal does not carry off the loop's
    // result.
    RecoveryPoint([&] { SetEnvVar(unset.data()); });
    Shell.IgnoreBreak = 1;
    return loop.result;
}
