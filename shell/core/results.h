// Command result codes shared by every handler, the executor and the batch loop.
#pragma once
#include <cstdint>

enum CommandResult : int32_t {
    ResultOk = 0,          // success
    ResultUsage = 1,       // a usage error was reported (ReportUsage)
    ResultError = 2,       // an error was reported (ReportError)
    ResultBreak = 3,       // cancelled by a break
    StopLine = 0xFFF,      // stop the rest of this line without error
    IffDone = 0x666,       // IFF ran nothing: go on with the line as it stands
    EndLoop = 0x7ABC,      // stop the line and end the innermost batch reading loop
};
