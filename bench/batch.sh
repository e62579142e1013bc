#!/usr/bin/env bash
# Batch files: 100,000 simple lines (SET of a variable) read from a .bat file, and the same
# 100,000 lines as 25 CALLs of a 4,000-line file -- a .btm held in memory for kiv (a .btm
# must stay below 65,520 bytes), the same text as a .bat for cmd.exe -- against Wine's
# cmd.exe doing the same work. Also 100,000 label lines, which only cost the reading.
set -e
source "$(dirname "$0")/common.sh"
cd "$BENCH_DIR"

lines() { # COUNT FORMAT
  local i
  for ((i = 0; i < $1; i++)); do printf "$2\r\n" "$i"; done
}

{ printf '@echo off\r\n'; lines 100000 'set KIVB=line %d'; } > big.bat
{ printf '@echo off\r\n'; lines 100000 ':label%d'; } > labels.bat
{ printf '@echo off\r\n'; lines 4000 'set KIVB=%d'; } > part.btm
cp part.btm part.bat
{ printf '@echo off\r\n'; lines 25 'call part.btm'; } > calls.bat
{ printf '@echo off\r\n'; lines 25 'call part.bat'; } > callsc.bat

k=$(seconds wine64 "$KIV_EXE" /C big.bat)
c=$(seconds wine64 cmd /C big.bat)
compare "100,000 SET lines in one .bat" "$k" "$c"

k=$(seconds wine64 "$KIV_EXE" /C calls.bat)
c=$(seconds wine64 cmd /C callsc.bat)
compare "25 CALLs of 4,000 lines (kiv: .btm)" "$k" "$c"

k=$(seconds wine64 "$KIV_EXE" /C labels.bat)
c=$(seconds wine64 cmd /C labels.bat)
compare "100,000 label lines" "$k" "$c"
