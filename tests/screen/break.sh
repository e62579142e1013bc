#!/usr/bin/env bash
# Ctrl+C at the prompt prints ^C and shows the prompt again; a break inside a running
# command ends it and comes back to the prompt; exit ends the shell.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
screen_start 100 30 wine64 "$bin/kiv.exe"
screen_wait 'Kivo for Windows NT 2\.51B' 30 || exit 1
screen_wait '^\[.*\]$' || exit 1

send C-c
screen_wait '\^C' || exit 1
screen_wait_count '^\[' 2 || { echo "no new prompt after ^C"; exit 1; }

send 'delay 60' Enter
sleep 1
start=$(date +%s)
send C-c
screen_wait_count '^\[' 3 5 || exit 1
# The prompt came back long before the delay would have ended.
[ $(( $(date +%s) - start )) -lt 5 ] || { echo "break did not end DELAY"; exit 1; }
[ "$(screen_count '\^C')" -ge 2 ] || { echo "missing ^C for the break in DELAY"; screen_text; exit 1; }

send 'echo still here' Enter
screen_wait '^still here$' || exit 1
send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
