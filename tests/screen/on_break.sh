#!/usr/bin/env bash
# ON BREAK: Ctrl+C in a batch file runs the registered command in place of the cancel
# prompt, and the batch file goes on from there.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
printf '@echo off\r\non break goto handled\r\necho waiting\r\ndelay 60\r\necho not reached\r\n:handled\r\necho break handled\r\n' > onbreak.bat
screen_start 100 30 wine64 "$bin/kiv.exe"
screen_wait 'Kivo for Windows NT' 30 || exit 1
screen_wait '^\[.*\]$' || exit 1

send 'onbreak.bat' Enter
screen_wait '^waiting$' || exit 1
sleep 0.5
start=$(date +%s)
send C-c
screen_wait '^break handled$' 10 || exit 1
[ $(( $(date +%s) - start )) -lt 10 ] || { echo "the break did not end DELAY"; exit 1; }
[ "$(screen_count 'Cancel batch job')" -eq 0 ] || { echo "the cancel prompt appeared"; screen_text; exit 1; }
[ "$(screen_count 'not reached')" -eq 0 ] || { echo "the line after DELAY ran"; screen_text; exit 1; }
screen_wait_count '^\[' 2 || exit 1

send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
