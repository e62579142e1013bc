#!/usr/bin/env bash
# DIR /P at the console: the page prompt after a window's worth of lines, a key goes on,
# Esc ends the listing; a colordir list still shows every name.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
dir=$(mktemp -d "$WINEPREFIX/drive_c/dirpages.XXXXXX")
trap 'rm -rf "$dir"' EXIT
for i in $(seq 10 69); do : > "$dir/f$i.txt"; done
cd "$dir" || exit 1
screen_start 100 20 wine64 "$bin/kiv.exe"
trap 'tm kill-server 2>/dev/null; rm -rf "$dir"' EXIT
screen_wait 'Kivo for Windows NT 2\.51B' 30 || exit 1
screen_wait '^\[.*\]$' || exit 1

send 'dir /p /b' Enter
screen_wait '^Press ESC to quit or another key to continue\.\.\.' || exit 1
screen_text | grep -q '^f28\.txt$' || { echo "f28.txt missing before the prompt"; screen_text; exit 1; }
screen_text | grep -q '^f29\.txt$' && { echo "f29.txt shown before the key"; screen_text; exit 1; }
send Space
screen_wait '^f47\.txt$' || exit 1
send Escape
screen_wait '^\[.*\]$' 10 || exit 1
sleep 0.5
screen_text | grep -q '^f48\.txt$' && { echo "Esc did not end DIR"; screen_text; exit 1; }

send 'set colordir=txt:bri red' Enter
send 'dir /b f1*.txt' Enter
screen_wait '^f19\.txt$' || exit 1
send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
