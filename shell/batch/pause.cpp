#include "shell/batch/pause.h"

#include "shell/input/readkey.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"

int CmdPause(int argc, char** argv) {
    const char* message = argc > 1 ? argv[1] : "Press any key when ready...";
    // With standard output redirected the message still reaches the user.
    FormatToHandle(HandleIsDevice(1) ? 1 : 2, "%s", message);
    ReadKey(KeyNoEcho | KeyNewline);
    return 0;
}
