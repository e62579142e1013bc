#!/usr/bin/env bash
# At the console: a line ending in the escape character asks "More? " and joins the next
# line; an empty line typed at "More? " inside an open group ends it with "Unbalanced
# parentheses"; the single-step prompt "?" asks before a command and runs it only on Y.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
screen_start 100 30 wine64 "$bin/kiv.exe"
screen_wait '^\[.*\]$' 30 || exit 1

send 'echo joined^' Enter
screen_wait '^More\?' || exit 1
send 'line' Enter
screen_wait '^joinedline$' || exit 1

send '(echo in group' Enter
screen_wait '^More\?' || exit 1
send Enter
screen_wait 'Unbalanced parentheses' || exit 1
[ "$(screen_count '^in group$')" -eq 0 ] || { echo "the unfinished group ran"; screen_text; exit 1; }

send '? "Run it" echo answered-yes' Enter
screen_wait 'Run it \(Y/N\)\?' || exit 1
# A key that is no answer is taken back; N skips the command.
send 'x'
sleep 0.5
send 'n'
screen_wait 'Run it \(Y/N\)\? N' || exit 1
send '? "Run it" echo answered-yes' Enter
for ((i = 0; i < 100 && $(screen_count 'Run it \(Y/N\)') < 2; i++)); do sleep 0.1; done
send 'y'
screen_wait '^answered-yes$' || exit 1
[ "$(screen_count '^answered-yes$')" -eq 1 ] || { echo "the N answer ran the command"; screen_text; exit 1; }

send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
