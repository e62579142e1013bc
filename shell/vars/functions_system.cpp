// The functions that run the shell itself or read the screen: @EXEC (a command line through
// the executor, with the batch state set aside), @IF (a condition as IF evaluates it),
// @READSCR (characters from the screen) and @REXX (a text run by the REXX interpreter).
#include <windows.h>

#include <cstring>

#include "shell/batch/batch_state.h"
#include "shell/batch/conditions.h"
#include "shell/config/config.h"
#include "shell/console/screen.h"
#include "shell/core/executor.h"
#include "shell/core/rexx.h"
#include "shell/core/rexx_binding.h"
#include "shell/core/shell_state.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "shell/vars/functions_internal.h"
#include "shell/vars/lists.h"

namespace {

// Each @EXEC runs a whole command line, which may hold another @EXEC: a value that calls
// itself ends here instead of exhausting the stack.
constexpr int MaxExecDepth = 10;
constexpr int MaxScreenRead = 258;
constexpr size_t MaxExecText = 255;
constexpr int ErrRexxUnavailable = 2; // no usable interpreter, or it could not run the text

// The row and column of the screen commands: two numbers with optional commas between;
// one written with a sign counts from the cursor. False when either is missing or the
// position lies outside the window's rows or the buffer's columns.
bool ReadRowColumn(const char*& p, int& row, int& column) {
    const char* q = SkipSpace(p);
    const bool rowRelative = *q == '+' || *q == '-';
    int32_t r = 0;
    if (!ReadInt32(q, r)) return false;
    while (*q == ' ' || *q == '\t' || *q == ',') ++q;
    const bool columnRelative = *q == '+' || *q == '-';
    int32_t c = 0;
    if (!ReadInt32(q, c)) return false;
    if (rowRelative || columnRelative) {
        const Console::ScreenPos cursor = Console::GetCursorPos();
        if (rowRelative) r += cursor.row;
        if (columnRelative) c += cursor.column;
    }
    if (r < 0 || r > Console::WindowLastRow() || c < 0 || c > Console::BufferColumns() - 1) return false;
    row = r;
    column = c;
    p = q;
    return true;
}

// Keeps a copy of the command line that expansion is working on while @EXEC borrows it.
struct LineBufferScope {
    char saved[LineBufferSize];
    LineBufferScope() { std::memcpy(saved, Shell.LineBuffer, sizeof saved); }
    ~LineBufferScope() { std::memcpy(Shell.LineBuffer, saved, sizeof saved); }
    LineBufferScope(const LineBufferScope&) = delete;
    LineBufferScope& operator=(const LineBufferScope&) = delete;
};

struct ExecDepthScope {
    ExecDepthScope() { ++Functions.execDepth; }
    ~ExecDepthScope() { --Functions.execDepth; }
    ExecDepthScope(const ExecDepthScope&) = delete;
    ExecDepthScope& operator=(const ExecDepthScope&) = delete;
};

// The result string lent to RexxStart, and the text the library may have put in its place.
class RexxResult {
  public:
    RexxResult() = default;
    RexxResult(const RexxResult&) = delete;
    RexxResult& operator=(const RexxResult&) = delete;
    ~RexxResult() {
        if (string_.text != nullptr && string_.text != buffer_) GlobalFree(string_.text);
    }
    RexxString* get() { return &string_; }
    bool given() const { return string_.text != nullptr; }
    std::string_view text() const { return std::string_view(string_.text, string_.length); }

  private:
    char buffer_[RexxResultBufferSize] = {};
    RexxString string_{sizeof buffer_, buffer_};
};

} // namespace

int FnRexx(FunctionCall& call) {
    if (RexxInit() != 0 || Rexx.start == nullptr) return ErrRexxUnavailable;
    // The program may run commands that call @REXX again.
    if (Functions.execDepth >= MaxExecDepth) return ErrStackOverflow;
    char* text = const_cast<char*>(SkipSpace(call.args));
    const bool expression = *text == '=';
    char source[FunctionBufferSize + 16];
    const int length = expression ? FormatToBuffer(source, "return %s\r\n\x1a", text + 1)
                                  : FormatToBuffer(source, "%s\r\n\x1a", text);
    RexxString program[2] = {{static_cast<size_t>(length), source}, {0, nullptr}};
    RexxString argument{std::strlen(text), text};
    RexxResult result;
    short returnCode = 0;
    long failed = 0;
    {
        // The program's commands go through the command line that expansion is working on.
        LineBufferScope line;
        ExecDepthScope depth;
        const BatchState saved = Batch;
        failed = reinterpret_cast<RexxStartFunction>(Rexx.start)(1, &argument, call.first, program, "CMD",
                                                                 RexxSubroutineCall, nullptr, &returnCode, result.get());
        Batch = saved;
        // The interpreter may have changed the environment itself.
        RefreshEnvironment();
    }
    if (failed != 0) return ErrRexxUnavailable;
    if (result.given()) return SetResult(call, result.text());
    if (expression) return SetNumber(call, returnCode);
    return SetResult(call, "");
}

int FnExec(FunctionCall& call) {
    if (Functions.execDepth >= MaxExecDepth) return ErrStackOverflow;
    const size_t n = std::strlen(call.args) < MaxExecText ? std::strlen(call.args) : MaxExecText;
    char counted[MaxExecText + 2];
    counted[0] = static_cast<char>(static_cast<unsigned char>(n));
    std::memcpy(counted + 1, call.args, n);
    counted[n + 1] = '\0';
    int result = 0;
    {
        LineBufferScope line;
        ExecDepthScope depth;
        result = ExecuteIsolated(counted);
    }
    return SetNumber(call, result);
}

int FnReadscr(FunctionCall& call) {
    const char* p = call.args;
    int row = 0, column = 0;
    if (!ReadRowColumn(p, row, column)) return FnInvalidParameter;
    p = SkipSeparator(p);
    int64_t length = 0;
    if (!ReadInteger(p, length, 0, MaxScreenRead)) return FnInvalidParameter;
    Console::ScreenCell cells[MaxScreenRead];
    for (Console::ScreenCell& c : cells) c = Console::ScreenCell{' ', 0, 0};
    // Like the console's own character read, a length past the row's end goes on with the
    // next row.
    const int columns = Console::BufferColumns();
    const int lastRow = Console::BufferLastRow() - Console::WindowTop();
    int done = 0;
    for (int r = row, c = column; done < length && r <= lastRow && columns > 0; ++r, c = 0) {
        const int take = static_cast<int>(length) - done < columns - c ? static_cast<int>(length) - done : columns - c;
        Console::ReadCells(std::span<Console::ScreenCell>(cells + done, static_cast<size_t>(take)), take * 2, r, c);
        done += take;
    }
    char text[MaxScreenRead + 1];
    for (int i = 0; i < done; ++i) text[i] = cells[i].ch != '\0' ? cells[i].ch : ' ';
    text[done] = '\0';
    return SetResult(call, text);
}

int FnIf(FunctionCall& call) {
    // condition, true text, false text: the condition ends at the first comma outside quotes.
    char* comma = const_cast<char*>(FieldEnd(call.args));
    if (*comma != ',') return ErrSyntax;
    *comma = '\0';
    const char* truePart = comma + 1;
    const char* trueEnd = FieldEnd(truePart);
    const int holds = EvalCondition(call.args, ConditionOnly);
    Config.SwitchChar = '/';
    if (holds < 0) return ErrSyntax;
    if (holds > 0) return SetResult(call, std::string_view(truePart, static_cast<size_t>(trueEnd - truePart)));
    return SetResult(call, *trueEnd == ',' ? trueEnd + 1 : "");
}
