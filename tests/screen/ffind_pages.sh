#!/usr/bin/env bash
# FFIND /P at the console: the page prompt after a window's worth of lines, Esc ends the
# search with result 3 in the middle of a text search, and the next text search still works.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
dir=$(mktemp -d "$WINEPREFIX/drive_c/ffindpages.XXXXXX")
trap 'rm -rf "$dir"' EXIT
for i in $(seq 10 69); do printf 'key %s\r\n' "$i" > "$dir/f$i.txt"; done
cd "$dir" || exit 1
screen_start 100 20 wine64 "$bin/kiv.exe"
trap 'tm kill-server 2>/dev/null; rm -rf "$dir"' EXIT
screen_wait 'Kivo for Windows NT 2\.51B' 30 || exit 1
screen_wait '^\[.*\]$' || exit 1

send 'ffind /p /k /t"key" *.txt' Enter
screen_wait '^Press ESC to quit or another key to continue\.\.\.' || exit 1
screen_text | grep -q '^key 10$' || { echo "key 10 missing before the prompt"; screen_text; exit 1; }
send Escape
screen_wait '^\[.*\]$' 10 || exit 1
sleep 0.5
screen_text | grep -q '^key 69$' && { echo "Esc did not end FFIND"; screen_text; exit 1; }
screen_text | grep -q 'files$' && { echo "a cancelled search printed its counts"; screen_text; exit 1; }

send 'echo rc=%_?' Enter
screen_wait '^rc=3$' || exit 1
send 'ffind /t"key 42" *.txt' Enter
screen_wait '^  1 line in     1 file$' || exit 1
screen_text | grep -q '^key 42$' || { echo "the search after Esc found nothing"; screen_text; exit 1; }
send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
