// The internal command table, sorted by name. A row joins when its command is built.
#include "shell/batch/beep.h"
#include "shell/batch/call.h"
#include "shell/batch/delay.h"
#include "shell/batch/echo.h"
#include "shell/batch/if.h"
#include "shell/batch/input.h"
#include "shell/batch/labels.h"
#include "shell/batch/loops.h"
#include "shell/batch/pause.h"
#include "shell/batch/setlocal.h"
#include "shell/batch/shift.h"
#include "shell/batch/text.h"
#include "shell/config/setdos.h"
#include "shell/console/drawing.h"
#include "shell/core/commands.h"
#include "shell/core/exit.h"
#include "shell/core/start.h"
#include "shell/files/attrib.h"
#include "shell/files/copy.h"
#include "shell/files/delete.h"
#include "shell/files/descriptions.h"
#include "shell/files/dir.h"
#include "shell/files/directories.h"
#include "shell/files/rename.h"
#include "shell/files/type.h"
#include "shell/input/history.h"
#include "shell/system/datetime.h"
#include "shell/system/except.h"
#include "shell/system/global.h"
#include "shell/system/info.h"
#include "shell/system/keyboard.h"
#include "shell/system/log.h"
#include "shell/system/paths.h"
#include "shell/system/reboot.h"
#include "shell/system/switches.h"
#include "shell/system/windows.h"
#include "shell/tools/ffind.h"
#include "shell/tools/list.h"
#include "shell/tools/select.h"
#include "shell/vars/eset.h"
#include "shell/vars/set.h"

namespace {

// Short names that keep each row on one line; FlagD has none because no row starts out disabled.
// The flags belong to the row and not to the handler, so two names for one handler can behave
// differently: CD and CHDIR both run CmdCd, but just CHDIR has T and gets its arguments cut apart,
// and CANCEL is refused outside a batch file while QUIT, with the same CmdCancel, is not. A
// handler shared by several names, such as CmdIf for IF and IFF, can tell them apart by argv[0],
// which starts with the name as typed.
constexpr uint32_t X = FlagX, R = FlagR, Q = FlagQ, T = FlagT, G = FlagG, C = FlagC, B = FlagB, E = FlagE,
                   P = FlagP, W = FlagW;

// One row per line.
CommandEntry Table[] = {
    {"?", CmdQuestion, X | R | Q},
    {"ACTIVATE", CmdActivate, X | R | Q | T},
    {"ALIAS", CmdSet, X | R | Q | C},
    {"ATTRIB", CmdAttrib, X | R | Q | E | P},
    {"BEEP", CmdBeep, X | R | Q | T},
    {"BREAK", CmdBreak, X | R | Q | T},
    {"CALL", CmdCall, C | P},
    {"CANCEL", CmdCancel, X | R | Q | B},
    {"CD", CmdCd, X | R | Q | E | P},
    {"CDD", CmdCdd, X | R | Q | E | P},
    {"CHDIR", CmdCd, X | R | Q | T | E | P},
    {"CLS", CmdCls, X | R | Q},
    {"COLOR", CmdColor, X | R | Q},
    {"COPY", CmdCopy, X | R | Q | C | E | P},
    {"DATE", CmdDate, X | R | Q | E},
    {"DEL", CmdDel, X | R | Q | C | P},
    {"DELAY", CmdDelay, X | R | Q | T},
    {"DESCRIBE", CmdDescribe, X | R | Q | C},
    {"DETACH", CmdDetach, Q | C | E | W},
    {"DIR", CmdDir, X | R | Q | E | P},
    {"DIRS", CmdDirs, X | R | Q},
    {"DO", CmdDo, Q | G | B},
    {"DRAWBOX", CmdDrawbox, X | R | Q},
    {"DRAWHLINE", CmdDrawline, X | R | Q},
    {"DRAWVLINE", CmdDrawline, X | R | Q},
    {"ECHO", CmdEcho, X | R | Q | P},
    {"ECHOS", CmdEchos, X | R | Q},
    {"ENDLOCAL", CmdEndlocal, X | R | Q | B},
    {"ERASE", CmdDel, X | R | Q | C | E | P},
    {"ESET", CmdEset, X | R | Q},
    {"EXCEPT", CmdExcept, G},
    {"EXIT", CmdExit, X | R | Q},
    {"FFIND", CmdFfind, X | R | Q},
    {"FOR", CmdFor, G | C},
    {"FREE", CmdFree, X | R | Q | T},
    {"GLOBAL", CmdGlobal, G},
    {"GOSUB", CmdGosub, X | R | Q | T | B},
    {"GOTO", CmdGoto, X | R | Q | B},
    {"HELP", CmdHelp, X | R | Q},
    {"HISTORY", CmdHistory, X | R | Q | C},
    {"IF", CmdIf, G},
    {"IFF", CmdIf, G},
    {"INKEY", CmdInkey, X | R | Q},
    {"INPUT", CmdInkey, X | R | Q},
    {"KEYBD", CmdKeybd, X | R | Q | T},
    {"KEYS", CmdKeys, X | R | Q | T},
    {"LIST", CmdList, X | R | Q},
    {"LOADBTM", CmdLoadbtm, X | R | Q | T | B},
    {"LOG", CmdLog, X | R | Q},
    {"MD", CmdMd, X | R | Q | E | P},
    {"MEMORY", CmdMemory, X | R | Q},
    {"MKDIR", CmdMd, X | R | Q | E | P},
    {"MOVE", CmdMove, X | R | Q | C | E},
    {"MSGBOX", CmdMsgbox, X | Q},
    {"ON", CmdOn, G | B},
    {"PATH", CmdPath, X | R | Q | P},
    {"PAUSE", CmdPause, X | R | Q | C},
    {"POPD", CmdPopd, X | R | Q},
    {"PROMPT", CmdPrompt, X | R | Q | P},
    {"PUSHD", CmdPushd, X | R | Q | T | P},
    {"QUIT", CmdCancel, X | R | Q},
    {"RD", CmdRd, X | R | Q | E | P},
    {"REBOOT", CmdReboot, X | R | Q},
    {"REM", CmdRem, X | R | Q | P},
    {"REN", CmdRen, X | R | Q | C | E | P},
    {"RENAME", CmdRen, X | R | Q | C | E | P},
    {"RETURN", CmdReturn, X | R | Q | B},
    {"RMDIR", CmdRd, X | R | Q | E | P},
    {"SCREEN", CmdScreen, X | R | Q},
    {"SCRPUT", CmdScrput, X | R},
    {"SELECT", CmdSelect, G},
    {"SET", CmdSet, X | R | Q | E},
    {"SETDOS", CmdSetdos, X | R | Q | T},
    {"SETLOCAL", CmdSetlocal, X | R | Q | B},
    {"SHIFT", CmdShift, X | R | Q | B},
    {"START", CmdStart, X | Q | C | E},
    {"TEE", CmdTee, X | R | Q | C},
    {"TEXT", CmdText, X | R | Q | B},
    {"TIME", CmdTime, X | R | Q | E},
    {"TIMER", CmdTimer, X | R | Q},
    {"TITLE", CmdTitle, X | R | Q},
    {"TYPE", CmdType, X | R | Q | C | E | P},
    {"UNALIAS", CmdUnset, X | R | Q},
    {"UNSET", CmdUnset, X | R | Q},
    {"VER", CmdVer, X | R | Q},
    {"VERIFY", CmdVerify, X | R | Q | T},
    {"VOL", CmdVol, X | R | Q | T | E},
    {"VSCRPUT", CmdScrput, X | R},
    {"WINDOW", CmdWindow, X | R | Q | E},
    {"Y", CmdY, X | R | Q | C},
};

} // namespace

// FindCommand searches this span by halving, so a row out of order can make itself or its
// neighbours unreachable; "?" comes first because it sorts before the letters. A name may have at
// most nine characters, as DRAWHLINE does, since FindCommand compares no more than that. The
// length comes from the array, so a new row needs no count changed elsewhere. The span refers to
// the one static table: a flag changed through it holds for later lookups, and because rows stay
// in place, an index from FindCommand and a reference to an entry remain valid while commands run.
std::span<CommandEntry> CommandTable() { return std::span<CommandEntry>(Table); }
