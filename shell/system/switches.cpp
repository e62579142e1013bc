/*
 * VERIFY only checks that its argument reads as ON or OFF; BREAK accepts anything and reports
 * success.
 */
#include "shell/system/switches.h"

#include "shell/batch/echo.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"

int CmdVerify(int argc, char** argv) {
    if (argc < 2) {
        PrintFormatted("%s is %s\n", "VERIFY", "ON");
        return 0;
    }
    if (OnOff(argv[1]) < 0) return ReportUsage("[ON | OFF]");
    return 0;
}

int CmdBreak(int, char**) { return 0; }
