#!/usr/bin/env bash
# Ctrl+C inside GLOBAL ends the walk and leaves the shell in the directory GLOBAL started
# in; Ctrl+C inside EXCEPT's command still shows the hidden files again.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
mkdir -p a/deeper b
: > a/deeper/marker
echo x > keep.bak
name=$(basename "$SCREEN_SCRATCH")
screen_start 100 30 wine64 "$bin/kiv.exe"
screen_wait 'Kivo for Windows NT 2\.51B' 30 || exit 1
screen_wait '^\[.*\]$' || exit 1

# The delay runs only where the marker is, two levels down.
send 'global /q if exist marker delay 60' Enter
sleep 2
send C-c
screen_wait_count '^\[' 2 10 || { echo "no prompt after the break in GLOBAL"; exit 1; }
send 'cd' Enter
screen_wait "^[A-Z]:.*${name//./\\.}\$" 10 || { echo "GLOBAL did not go back"; exit 1; }

send 'except (*.bak) delay 60' Enter
sleep 2
send C-c
screen_wait_count '^\[' 4 10 || { echo "no prompt after the break in EXCEPT"; exit 1; }
send 'attrib keep.bak' Enter
screen_wait '^[R_][H_][S_][A_]_  .*keep\.bak' 10 || exit 1
screen_text | grep -Eq '^.H...  .*keep\.bak' && { echo "keep.bak is still hidden"; screen_text; exit 1; }

send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
