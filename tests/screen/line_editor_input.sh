#!/usr/bin/env bash
# The line editor's input modes through INPUT at a real console: password input shows one
# '*' per character and stores the text typed; digits-only input refuses a letter.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
screen_start 100 30 wine64 "$bin/kiv.exe" /L
screen_wait '^\[.*\]$' 30 || exit 1
fail() { echo "FAIL: $*"; screen_text; exit 1; }

send 'input /p Secret: %%pw' Enter
screen_wait 'Secret: ?$' || fail "password prompt"
send 'ab c'
screen_wait 'Secret: ?\*\*\*\*$' || fail "password echo"
[ "$(screen_count 'ab c')" -eq 0 ] || fail "password shown"
send Enter
send 'echo [%pw]' Enter
screen_wait '^\[ab c\]$' || fail "password value"

send 'input /d Number: %%nm' Enter
screen_wait 'Number: ?$' || fail "digits prompt"
send '1'
sleep 0.3
# A letter sounds the error beep (which drops keys already waiting) and is not taken.
send 'x'
sleep 0.7
send '2'
screen_wait 'Number: ?12$' || fail "digits-only input"
send Enter
send 'echo [%nm]' Enter
screen_wait '^\[12\]$' || fail "digits value"

send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
