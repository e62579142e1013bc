#!/usr/bin/env bash
# ESET shows "name=" and lets the value be edited in place: the environment first, then the
# aliases; the edited text is stored, an emptied value deletes, an unknown name is reported.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
# Keys sent at once after an escape sequence (End) can be read as part of it: pause after it.
screen_start 100 20 wine64 "$bin/kiv.exe" /LA
screen_wait '^\[.*\]$' 30 || exit 1

send 'set KIVES=abc' Enter
send 'alias kivesa=echo one' Enter
send 'eset kives' Enter
screen_wait '^KIVES=abc' || exit 1
send End
sleep 0.5
send 'def' Enter
send 'echo [%kives]' Enter
screen_wait '^\[abcdef\]$' || exit 1

# Not in the environment: the alias list is searched next.
send 'eset kivesa' Enter
screen_wait '^kivesa=echo one' || exit 1
send End
sleep 0.5
send ' two' Enter
send 'kivesa' Enter
screen_wait '^one two$' || exit 1

# An edited value left empty deletes the entry.
send 'eset kives' Enter
screen_wait '^KIVES=abcdef' || exit 1
send End
sleep 0.5
send BSpace BSpace BSpace BSpace BSpace BSpace Enter
send 'echo [%kives]' Enter
screen_wait '^\[\]$' || exit 1

send 'eset /a kivesnone' Enter
screen_wait 'Not an alias "kivesnone"' || exit 1
send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
