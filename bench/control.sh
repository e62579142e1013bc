#!/usr/bin/env bash
# Batch loops against Wine's cmd.exe: DO i = 1 TO 100,000 with a SET inside (cmd: FOR /L
# with the same SET), and a GOTO loop of 100,000 passes at the top of a 2,000-line file
# (cmd: the same loop with SET /A), each read from a batch file (kiv's ".btm" is held in
# memory). The ratio column is cmd's time over kiv's: above 1 means kiv is faster. An
# optional argument changes the number of passes.
set -e
source "$(dirname "$0")/common.sh"
# The persistent wineserver common.sh starts would outlive the script: stop it as well.
trap 'rm -rf "$BENCH_DIR"; wineserver -k 2>/dev/null || true' EXIT
cd "$BENCH_DIR"
N=${1:-100000}

filler() {
  local i
  for i in $(seq 2000); do printf 'rem filler line %d of the file\r\n' "$i"; done
}

# output SHELL ARGS...: what a run prints, line ends dropped.
output() { "$@" 2>/dev/null | tr -d '\r'; }

printf '@echo off\r\ndo i = 1 to %d\r\n  set x=%%i\r\nenddo\r\necho %%x\r\n' "$N" > doloop.btm
printf '@echo off\r\nfor /L %%%%i in (1,1,%d) do set x=%%%%i\r\necho %%x%%\r\n' "$N" > doloop.cmd
[ "$(output wine64 "$KIV_EXE" /C doloop.btm)" = "$N" ] || { echo "kiv: doloop.btm gave a wrong result" >&2; exit 1; }
[ "$(output wine64 cmd /C doloop.cmd)" = "$N" ] || { echo "cmd: doloop.cmd gave a wrong result" >&2; exit 1; }
k=$(seconds wine64 "$KIV_EXE" /C doloop.btm)
c=$(seconds wine64 cmd /C doloop.cmd)
compare "DO i = 1 TO $N with SET (cmd: FOR /L)" "$k" "$c"

{
  printf '@echo off\r\nset n=0\r\n:loop\r\nset n=%%@inc[%%n]\r\nif %%n lt %d goto loop\r\necho %%n\r\nquit\r\n' "$N"
  filler
} > gotoloop.btm
{
  printf '@echo off\r\nset n=0\r\n:loop\r\nset /a n+=1\r\nif %%n%% lss %d goto loop\r\necho %%n%%\r\ngoto :eof\r\n' "$N"
  filler
} > gotoloop.cmd
if [ "$(output wine64 "$KIV_EXE" /C 'echo %@inc[1]')" != "2" ]; then
  echo "(%@INC is not built yet: the GOTO loop is skipped)"
  exit 0
fi
[ "$(output wine64 "$KIV_EXE" /C gotoloop.btm)" = "$N" ] || { echo "kiv: gotoloop.btm gave a wrong result" >&2; exit 1; }
[ "$(output wine64 cmd /C gotoloop.cmd)" = "$N" ] || { echo "cmd: gotoloop.cmd gave a wrong result" >&2; exit 1; }
k=$(seconds wine64 "$KIV_EXE" /C gotoloop.btm)
c=$(seconds wine64 cmd /C gotoloop.cmd)
compare "GOTO loop of $N in a 2,000-line file" "$k" "$c"
