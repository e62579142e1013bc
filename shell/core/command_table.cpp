// The internal command table, sorted by name. A row joins when its command is built.
#include "shell/batch/delay.h"
#include "shell/batch/echo.h"
#include "shell/config/setdos.h"
#include "shell/core/commands.h"
#include "shell/core/exit.h"
#include "shell/system/datetime.h"
#include "shell/vars/set.h"

namespace {

constexpr uint32_t X = FlagX, R = FlagR, Q = FlagQ, T = FlagT, C = FlagC, E = FlagE, P = FlagP;

CommandEntry Table[] = {
    {"?", CmdQuestion, X | R | Q},
    {"ALIAS", CmdSet, X | R | Q | C},
    {"DATE", CmdDate, X | R | Q | FlagE},
    {"DELAY", CmdDelay, X | R | Q | T},
    {"ECHO", CmdEcho, X | R | Q | P},
    {"ECHOS", CmdEchos, X | R | Q},
    {"EXIT", CmdExit, X | R | Q},
    {"REM", CmdRem, X | R | Q | P},
    {"SET", CmdSet, X | R | Q | E},
    {"SETDOS", CmdSetdos, X | R | Q | T},
    {"TIME", CmdTime, X | R | Q | FlagE},
    {"TIMER", CmdTimer, X | R | Q},
    {"UNALIAS", CmdUnset, X | R | Q},
    {"UNSET", CmdUnset, X | R | Q},
};

} // namespace

std::span<CommandEntry> CommandTable() { return std::span<CommandEntry>(Table); }
