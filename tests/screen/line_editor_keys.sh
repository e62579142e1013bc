#!/usr/bin/env bash
# The line editor's command-line keys at a real console: Tab completes a file name (a
# command word only to something the shell can run), keystroke aliases put their text on
# the line (@key) or run it at once (@@key), and Ctrl+K saves a line without running it.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
printf 'zebra contents\r\n' > zebra_file.txt
printf '@echo ran-zebra\r\n' > zebrarun.bat
mkdir zebra_sub incl
printf x > incl/inc_one.txt
printf x > incl/zz_two.txt
screen_start 100 30 wine64 "$bin/kiv.exe" /L
screen_wait '^\[.*\]$' 30 || exit 1
fail() { echo "FAIL: $*"; screen_text; exit 1; }

# An argument completes to any matching file.
send 'type zebra_f' Tab Enter
screen_wait '^zebra contents$' || fail "argument completion"
# The command word skips zebra_file.txt, which cannot run (the directory comes with a "\\").
send 'zeb' Tab
screen_wait '\]zebrarun\.bat$' || fail "command-word completion"
send Escape
sleep 0.5
send 'zebra_s' Tab
screen_wait '\]zebra_sub\\$' || fail "directory as command word"
send Escape
sleep 0.5
# In an include list the last name is completed in the first name's directory, and only
# the name is inserted.
send 'echo incl\inc_one.txt;zz' Tab
screen_wait '\]echo incl\\inc_one\.txt;zz_two\.txt$' || fail "include-list completion"
send Escape
sleep 0.5
# No match: the line stays as typed (the error beep discards keys already waiting, so
# Enter follows after a pause).
send 'echo nomatch_q' Tab
sleep 0.7
send Enter
screen_wait '^nomatch_q$' || fail "completion without a match"
# A quote after a blank opens a new name, even after an earlier quoted one: a lone quote
# completes to some file of the directory.
send 'echo "x y" "' Tab
screen_wait '\]echo "x y" [a-z]' || fail "a quote after a blank starts the name"
send Escape
sleep 0.5

# A keystroke alias types its text; an @@ alias runs it.
send 'alias @F5=echo from-f5' Enter
send 'alias @@F6=echo run-f6' Enter
sleep 0.5
send F5
screen_wait 'echo from-f5$' || fail "keystroke alias text"
send ' more' Enter
screen_wait '^from-f5 more$' || fail "keystroke alias line"
send F6
screen_wait '^run-f6$' || fail "run-immediately alias"

# Ctrl+K records the line, empties it and runs nothing.
send 'echo saved-k' C-k
sleep 0.5
[ "$(screen_count '^saved-k$')" -eq 0 ] || fail "Ctrl+K ran the line"
send Up Enter
screen_wait '^saved-k$' || fail "Ctrl+K did not record the line"

send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
