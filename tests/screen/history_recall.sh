#!/usr/bin/env bash
# Where history recall and the history window start at a real console: the window first
# selects the entry just recalled (or, once that recall has run unchanged, the one after
# it); Ctrl+Enter records a recalled line again; Ctrl+E replaces the line with the newest
# entry; Down on a fresh line starts at the oldest entry.
#
# Wine: the console cannot tell Ctrl+Enter from Enter in a terminal, so Ctrl+J (the same
# line-feed character) stands for it; a pause follows Esc so that the terminal does not join
# it to the next key.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
fail() { echo "FAIL: $*"; screen_text; exit 1; }

screen_start 100 40 wine64 "$bin/kiv.exe" /L
screen_wait '^\[.*\]$' 30 || exit 1
send 'cls' Enter
sleep 0.5
for w in one two three; do send "echo $w" Enter; done
screen_wait '^three$' || fail "setup"

# Up Up recalls "echo two"; Esc empties the line but keeps the place, so the window opens
# on that entry and Enter runs it.
send Up Up
screen_wait '\]echo two$' || fail "recall"
send Escape
sleep 0.5
send PPage
screen_wait ' History ' || fail "window"
send Enter
screen_wait_count '^two$' 2 || fail "the window did not start on the recalled entry"
# That line ran unchanged, so the place is now past it: the window starts on "echo three".
send PPage
screen_wait ' History ' || fail "second window"
send Enter
screen_wait_count '^three$' 2 || fail "the window did not start after the line just run"

# Up gives "echo three" again; Ctrl+Enter runs it and records it a second time.
send Up
sleep 0.5
send C-j
screen_wait_count '^three$' 3 || fail "Ctrl+Enter"
# Ctrl+E throws the typed text away and recalls the newest entry.
send 'garbage' C-e
screen_wait '\]echo three$' || fail "Ctrl+E"
send Enter
screen_wait_count '^three$' 4 || fail "Ctrl+E line"
send 'cls' Enter
sleep 0.5
send 'history' Enter
screen_wait '^history$' || fail "history listing"
[ "$(screen_count '^echo three$')" -eq 2 ] || fail "echo three should be recorded twice"
[ "$(screen_count '^echo two$')" -eq 1 ] || fail "echo two should be recorded once"

# A new line forgets the place: Down starts at the oldest entry ("cls"), then "echo one".
send Down Down
screen_wait '\]echo one$' || fail "Down from the oldest entry"
send Enter
screen_wait '^one$' || fail "Down line"

send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
