// Random command lines through the scanner, the word splitter and ExecuteLine: nothing may
// crash, hang, or write beyond the buffers (guard bytes behind a scan buffer, and every
// field of the shell state around LineBuffer compared before and after each line).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <string>

#include "shell/batch/batch_state.h"
#include "shell/config/config.h"
#include "shell/core/exec_hooks.h"
#include "shell/core/executor.h"
#include "shell/core/parser.h"
#include "shell/core/shell_state.h"
#include "std_streams.h"

namespace {

constexpr int LineCount = 20000;
constexpr int GuardSize = 64;
constexpr unsigned char GuardByte = 0xA5;

// Pieces the lines are made of: words, separators, quotes, groups, escapes, % pairs.
const char* const Pieces[] = {
    "echo", "ECHO", "echos", "rem", "REM", "?", "nosuch", "a", "b", "x1", "foo\\", "q:", "nodir/w", "/?",
    " ", " ", " ", "\t", ",", ";", "=", "@", ":",
    "&", "&", "&&", " && ", "|", "||", "|&", ">&",
    "\"", "\"", "`", "`", "(", "(", ")", ")", "[", "]",
    "^", "^", "%", "%+", "%=", "%%", ">", "<", "2>", "!",
};

std::string RandomLine(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 19);
    std::uniform_int_distribution<size_t> piece(0, std::size(Pieces) - 1);
    std::uniform_int_distribution<int> byte(1, 255);
    const int k = kind(rng);
    // Mostly short lines, some very long ones, some up to and beyond the limit.
    size_t target = k == 0 ? std::uniform_int_distribution<size_t>(1800, 2100)(rng)
                           : std::uniform_int_distribution<size_t>(0, 80)(rng);
    std::string line;
    while (line.size() < target) {
        if (k == 1) {
            // Raw bytes (no line ends: a line never holds one).
            char c = static_cast<char>(byte(rng));
            if (c != '\r' && c != '\n') line.push_back(c);
        } else {
            line += Pieces[piece(rng)];
        }
    }
    // Lines that end in the escape character or leave a group open read on.
    if (k == 2) line += "^";
    if (k == 3 || (k == 0 && rng() % 2 == 0)) line = "(" + line;
    return line;
}

// Continuation lines read at "More? ".
std::string RandomInput(std::mt19937& rng) {
    std::string input;
    for (int i = 0; i < 4000; ++i) {
        input += RandomLine(rng).substr(0, 100);
        input += "\r\n";
    }
    return input;
}

int QuietResult(char*, const char*) { return 2; }
int NoRedirection(char*, RedirSave&) { return 0; }
int NoPipe(RedirSave&, char*) { return 0; }
int NoChange(char*) { return 0; }

// The scanner and the word splitter over a buffer with guard bytes behind it.
void CheckScanner(const std::string& line) {
    const size_t n = std::min(line.size(), static_cast<size_t>(MaxLineLength));
    unsigned char raw[LineBufferSize + GuardSize];
    std::memset(raw, GuardByte, sizeof raw);
    char* buffer = reinterpret_cast<char*>(raw);
    std::memcpy(buffer, line.data(), n);
    buffer[n] = '\0';

    // Command by command, as the executor walks a line.
    char* p = buffer;
    for (int steps = 0; *p != '\0'; ++steps) {
        ASSERT_LT(steps, LineBufferSize) << line;
        char* end = ScanToDelimiter(p, nullptr, *p == '(' ? "`\"(" : "`\"");
        if (ScanFailed(end)) break;
        ASSERT_GE(end, p);
        ASSERT_LE(end, buffer + std::strlen(buffer));
        p = *end != '\0' ? end + 1 : end;
    }
    std::memcpy(buffer, line.data(), n);
    buffer[n] = '\0';
    for (int i = 0; i < 600; ++i) {
        if (NthWord(buffer, i) == nullptr) break;
        ASSERT_LE(std::strlen(Parser.word), static_cast<size_t>(MaxPath));
        ASSERT_GE(Parser.wordStart, buffer);
        ASSERT_LT(Parser.wordStart, buffer + std::strlen(buffer));
    }
    NthWord(buffer, -2);
    int index = 0;
    LastWord(buffer, &index);
    const char separators[] = {'&', ')', '\0'};
    ScanToDelimiter(buffer, separators, "`\"([");
    for (int i = 0; i < GuardSize; ++i) ASSERT_EQ(raw[LineBufferSize + i], GuardByte) << line;
}

TEST(CommandLineFuzzTest, RandomLinesNeverOverrunOrHang) {
    LoadDefaults(Config);
    Batch = BatchState{};
    Batch.current = -1;
    const ExecutorHooks savedHooks = ExecHooks;
    // Nothing outside the shell is touched: no files, no programs, no directory changes.
    ExecHooks.runExternal = QuietResult;
    ExecHooks.setupRedirection = NoRedirection;
    ExecHooks.startPipe = NoPipe;
    ExecHooks.changeDrive = NoChange;
    ExecHooks.changeDirectory = NoChange;

    std::mt19937 rng(20261220);
    StdStreams streams(RandomInput(rng));
    // Output goes to the null device: the content does not matter, only that all ends well.
    HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    SetStdHandle(STD_OUTPUT_HANDLE, nul);
    SetStdHandle(STD_ERROR_HANDLE, nul);

    static ShellState before;
    static ShellState after;
    for (int i = 0; i < LineCount; ++i) {
        const std::string line = RandomLine(rng);
        CheckScanner(line);
        if (HasFatalFailure()) break;

        Config.SwitchChar = '/';
        Config.ExpansionFlags = (i % 7 == 0) ? 0x10 : (i % 11 == 0) ? 0x40 : 0;
        Batch.echo = static_cast<uint8_t>(i % 3 == 0);
        const size_t n = std::min(line.size(), static_cast<size_t>(LineBufferSize - 1));
        std::memcpy(Shell.LineBuffer, line.data(), n);
        Shell.LineBuffer[n] = '\0';
        Shell.LastExitCode = 12345;
        // The bytes right behind LineBuffer (Transient and its padding) become guard bytes.
        Shell.Transient = true;
        unsigned char* behind = reinterpret_cast<unsigned char*>(&Shell) + offsetof(ShellState, Transient) + 1;
        std::memset(behind, GuardByte, offsetof(ShellState, LastExitCode) - offsetof(ShellState, Transient) - 1);
        std::memcpy(&before, &Shell, sizeof before);

        ExecuteLine(Shell.LineBuffer, i % 5 == 0);

        std::memcpy(&after, &Shell, sizeof after);
        ASSERT_LT(strnlen(Shell.LineBuffer, LineBufferSize), static_cast<size_t>(LineBufferSize)) << line;
        // What a command may change is put back; every other byte must be as it was.
        std::memcpy(after.LineBuffer, before.LineBuffer, LineBufferSize);
        after.LastResult = before.LastResult;
        after.IgnoreBreak = before.IgnoreBreak;
        std::memcpy(after.CurrentCommand, before.CurrentCommand, sizeof after.CurrentCommand);
        ASSERT_EQ(std::memcmp(&after, &before, sizeof after), 0) << "state around LineBuffer changed by: " << line;
        ASSERT_EQ(Shell.LastExitCode, 12345) << line;
        ASSERT_EQ(Batch.abort, 0u) << line;
        ASSERT_EQ(Batch.current, -1) << line;
    }
    CloseHandle(nul);
    Shell.Transient = false;
    ExecHooks = savedHooks;
    LoadDefaults(Config);
    Batch = BatchState{};
    Batch.current = -1;
}

} // namespace
