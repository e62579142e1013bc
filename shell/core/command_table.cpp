// The internal command table, sorted by name. A row joins when its command is built.
#include "shell/batch/delay.h"
#include "shell/batch/echo.h"
#include "shell/core/commands.h"
#include "shell/core/exit.h"

namespace {

constexpr uint32_t X = FlagX, R = FlagR, Q = FlagQ, T = FlagT, P = FlagP;

CommandEntry Table[] = {
    {"?", CmdQuestion, X | R | Q},
    {"DELAY", CmdDelay, X | R | Q | T},
    {"ECHO", CmdEcho, X | R | Q | P},
    {"ECHOS", CmdEchos, X | R | Q},
    {"EXIT", CmdExit, X | R | Q},
    {"REM", CmdRem, X | R | Q | P},
};

} // namespace

std::span<CommandEntry> CommandTable() { return std::span<CommandEntry>(Table); }
