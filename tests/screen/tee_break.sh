#!/usr/bin/env bash
# Ctrl+C while TEE waits for input ends it with result 3; the lines already read are in
# the file, and the file is closed (it can be replaced at once).
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
dir=$(mktemp -d "$WINEPREFIX/drive_c/teebreak.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
screen_start 100 20 wine64 "$bin/kiv.exe"
trap 'tm kill-server 2>/dev/null; rm -rf "$dir"' EXIT
screen_wait 'Kivo for Windows NT 2\.51B' 30 || exit 1
screen_wait '^\[.*\]$' || exit 1

send 'tee out.txt' Enter
sleep 1
send 'kept line' Enter
sleep 1
send C-c
screen_wait_count '^\[' 2 10 || { echo "no prompt after the break in TEE"; screen_text; exit 1; }
send 'echo result=%_?' Enter
screen_wait '^result=3$' 10 || { echo "TEE did not end with result 3"; screen_text; exit 1; }
grep -q 'kept line' out.txt || { echo "the line read before the break is missing"; exit 1; }
send 'echo new > out.txt' Enter
screen_wait_count '^\[' 4 10 || exit 1
sleep 0.5
grep -q '^new' out.txt || { echo "out.txt was left open"; screen_text; exit 1; }
send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
