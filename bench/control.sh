#!/usr/bin/env bash
# Batch loops beside Wine's cmd.exe, each read from a batch file (kiv's ".btm" is held in
# memory): DO 100,000 with a REM body (cmd: FOR /L), DO i = 1 TO 100,000 with a SET
# inside (cmd: FOR /L with the same SET), and a GOTO loop of 100,000 passes at the top of a
# 2,000-line file (cmd: the same loop with SET /A). Each time is the best of three runs.
# The last column is cmd's time over kiv's: above 1 means kiv is faster.
#
# cmd.exe needs milliseconds for every GOTO in a long file, so its GOTO loop runs 1% of the
# passes and its time is scaled up (each of its passes reads the same lines, so the cost
# per pass does not change along the loop). An optional argument changes the pass count.
set -e
source "$(dirname "$0")/common.sh"
# The persistent wineserver common.sh starts would outlive the script: stop it as well.
trap 'rm -rf "$BENCH_DIR"; wineserver -k 2>/dev/null || true' EXIT
cd "$BENCH_DIR"
N=${1:-100000}
GOTO_SHARE=100 # cmd runs N / GOTO_SHARE passes of the GOTO loop

# best COMMAND...: the shortest wall-clock time of three runs.
best() {
  local b="" t i
  for i in 1 2 3; do
    t=$(seconds "$@")
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}

# output COMMAND...: what a run prints, line ends dropped.
output() { "$@" 2>/dev/null | tr -d '\r'; }

# expect RESULT COMMAND...: fail unless the command prints RESULT.
expect() {
  local want=$1
  shift
  [ "$(output "$@")" = "$want" ] || { echo "wrong result from: $*" >&2; exit 1; }
}

filler() {
  local i
  for i in $(seq 2000); do printf 'rem filler %d\r\n' "$i"; done
}

# The loop alone: its lines are read and filtered every pass.
printf '@echo off\r\ndo %d\r\n  rem body\r\nenddo\r\necho done\r\n' "$N" > countloop.btm
printf '@echo off\r\nfor /L %%%%i in (1,1,%d) do rem body\r\necho done\r\n' "$N" > countloop.cmd
expect done wine64 "$KIV_EXE" /C countloop.btm
expect done wine64 cmd /C countloop.cmd
compare "DO $N with REM (cmd: FOR /L)" "$(best wine64 "$KIV_EXE" /C countloop.btm)" \
  "$(best wine64 cmd /C countloop.cmd)"

# A variable set by the loop and a SET in the body: two environment changes and a lookup
# every pass.
printf '@echo off\r\ndo i = 1 to %d\r\n  set x=%%i\r\nenddo\r\necho %%x\r\n' "$N" > rangeloop.btm
printf '@echo off\r\nfor /L %%%%i in (1,1,%d) do set x=%%%%i\r\necho %%x%%\r\n' "$N" > rangeloop.cmd
expect "$N" wine64 "$KIV_EXE" /C rangeloop.btm
expect "$N" wine64 cmd /C rangeloop.cmd
compare "DO i = 1 TO $N with SET (cmd: FOR /L)" "$(best wine64 "$KIV_EXE" /C rangeloop.btm)" \
  "$(best wine64 cmd /C rangeloop.cmd)"

if [ "$(output wine64 "$KIV_EXE" /C 'echo %@inc[1]')" != "2" ]; then
  echo "(%@INC is not built yet: the GOTO loop is skipped)"
  exit 0
fi
M=$((N / GOTO_SHARE))
{
  printf '@echo off\r\nset n=0\r\n:loop\r\nset n=%%@inc[%%n]\r\nif %%n lt %d goto loop\r\necho %%n\r\nquit\r\n' "$N"
  filler
} > gotoloop.btm
{
  printf '@echo off\r\nset n=0\r\n:loop\r\nset /a n+=1\r\nif %%n%% lss %d goto loop\r\necho %%n%%\r\ngoto :eof\r\n' "$M"
  filler
} > gotoloop.cmd
expect "$N" wine64 "$KIV_EXE" /C gotoloop.btm
k=$(best wine64 "$KIV_EXE" /C gotoloop.btm)
c=$(seconds wine64 cmd /C gotoloop.cmd)
compare "GOTO loop of $N in 2,000 lines (cmd: x$GOTO_SHARE)" "$k" "$(echo "$c * $GOTO_SHARE" | bc -l)"
