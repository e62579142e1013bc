#!/usr/bin/env bash
# Environment and alias list work: SET /R of a 5,000-line file (against Wine's cmd.exe
# running the same 5,000 SET commands from a batch file), 5,000 SET commands typed on
# standard input (both shells), and 5,000 ALIAS definitions on standard input (kiv only;
# cmd.exe has no aliases). The shell's own list work is linear per line; under Wine
# SetEnvironmentVariableA itself grows with the size of the environment (5,000 calls in a
# small program take about 1.5 s, 10,000 about 7 s), and so does the shell's SET. Each ALIAS
# takes the cross-process list lock, whose open/create/wait/release/close costs Wine about
# 0.7 ms.
set -e
source "$(dirname "$0")/common.sh"
cd "$BENCH_DIR"

make_lines() { # COUNT PREFIX FORMAT
  local i
  for i in $(seq "$1"); do printf "$3\r\n" "$2" "$i" "$i"; done
}

for n in 5000 10000; do
  make_lines "$n" "" 'KIVB%s%d=value number %d' > env$n.txt
  { printf '@echo off\r\n'; make_lines "$n" "set " '%sKIVB%d=value number %d'; } > set$n.cmd
  k=$(seconds wine64 "$KIV_EXE" /C set /r env$n.txt)
  c=$(seconds wine64 cmd /C set$n.cmd)
  compare "SET /R of $n lines (cmd: batch file)" "$k" "$c"

  { make_lines "$n" "set " '%sKIVB%d=value number %d'; printf 'exit\r\n'; } > typed$n.txt
  k=$(seconds bash -c "wine64 '$KIV_EXE' < typed$n.txt")
  c=$(seconds bash -c "wine64 cmd < typed$n.txt")
  compare "$n SET commands on standard input" "$k" "$c"

  # A thousand names defined over and over: the private alias list stays within its size.
  for i in $(seq "$n"); do printf 'alias a%d=echo alias number %d\r\n' $((i % 1000)) "$i"; done > alias$n.txt
  printf 'exit\r\n' >> alias$n.txt
  k=$(seconds bash -c "wine64 '$KIV_EXE' /LA < alias$n.txt")
  printf '%-40s kiv %8.3fs\n' "$n ALIAS definitions on standard input" "$k"
done
