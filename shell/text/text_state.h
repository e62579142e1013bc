// TextState: the few values the messages-and-formatting subsystem keeps for the whole
// process (the thousands separator of the L modifier, the last system error reported).
#pragma once
#include <cstdint>

struct TextState {
    char thousandsSeparator = ','; // from the country settings at start-up; 0 = no grouping
    uint32_t lastSystemError = 0;  // Win32 code of the last system error ReportError wrote
};

extern TextState Text;
