#!/usr/bin/env bash
# SET /P pauses after each screenful of the listing: another key shows the next one, Esc
# ends the listing and brings the prompt back.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
for i in $(seq 40); do printf 'KIVPAGE%02d=value %d\r\n' "$i" "$i"; done > vars.txt
screen_start 100 12 wine64 "$bin/kiv.exe"
screen_wait '^\[.*\]$' 30 || exit 1

send 'unset *' Enter
send 'set /r vars.txt' Enter
send 'set /p' Enter
screen_wait 'Press ESC to quit or another key to continue\.\.\.' || exit 1
# The first page stops before the later variables.
screen_text | grep -q 'KIVPAGE40' && { echo "listing did not pause"; screen_text; exit 1; }
send Space
screen_wait_count 'Press ESC to quit' 1 || exit 1
screen_wait 'KIVPAGE1[0-9]=' || exit 1
send Escape
screen_wait '^\[.*\]$' 10 || exit 1
screen_text | grep -q 'KIVPAGE40' && { echo "Esc did not end the listing"; screen_text; exit 1; }

# Output that is not the console never waits for a key.
send 'set /p > nul' Enter
send 'echo after' Enter
screen_wait '^after$' || exit 1
send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
