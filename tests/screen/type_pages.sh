#!/usr/bin/env bash
# TYPE /P at the console: the page prompt comes when a window's worth of lines is shown, a
# key goes on, Esc ends the command; a line wider than the screen counts as the rows it takes.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
# The file lies on the prefix's C: drive, where volume queries stay quiet.
dir=$(mktemp -d "$WINEPREFIX/drive_c/typepages.XXXXXX")
trap 'rm -rf "$dir"' EXIT
for i in $(seq 1 60); do printf 'line %d\r\n' "$i"; done > "$dir/lines.txt"
{ printf 'first\r\n'; printf '%0250d\r\n' 0; for i in $(seq 1 40); do printf 'row %d\r\n' "$i"; done; } > "$dir/wide.txt"
cd "$dir" || exit 1
screen_start 100 20 wine64 "$bin/kiv.exe"
trap 'tm kill-server 2>/dev/null; rm -rf "$dir"' EXIT
screen_wait 'Kivo for Windows NT 2\.51B' 30 || exit 1
screen_wait '^\[.*\]$' || exit 1

send 'type /p lines.txt' Enter
screen_wait '^Press ESC to quit or another key to continue\.\.\.' || exit 1
# A page is the window less the prompt's row: 19 lines, then the prompt.
screen_text | grep -q '^line 19$' || { echo "line 19 missing before the prompt"; screen_text; exit 1; }
screen_text | grep -q '^line 20$' && { echo "line 20 shown before the key"; screen_text; exit 1; }
send Space
screen_wait '^line 38$' || exit 1
screen_text | grep -A1 '^line 38$' | grep -q '^Press ESC' || { echo "no prompt after line 38"; screen_text; exit 1; }
send Escape
screen_wait '^\[.*\]$' 10 || exit 1
sleep 0.5
screen_text | grep -q '^line 39$' && { echo "Esc did not end TYPE"; screen_text; exit 1; }

send 'type /p wide.txt' Enter
# "first", the wide line (3 rows of 100) and rows 1..15 fill the 19 lines of the page.
screen_wait '^row 15$' || exit 1
sleep 0.5
screen_text | grep -A1 '^row 15$' | grep -q '^Press ESC' || { echo "the wide line was not counted as 3 rows"; screen_text; exit 1; }
screen_text | grep -q '^row 16$' && { echo "row 16 shown before the key"; screen_text; exit 1; }
send Escape
screen_wait '^\[[cC]:.*\]$' 10 || exit 1
send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
