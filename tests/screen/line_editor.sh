#!/usr/bin/env bash
# The line editor at a real console: overstrike (the default) and insert with Ins, cursor
# keys, Home and End, Del and Backspace, Esc, word movement and word deletion, history
# recall with Up (a prefix narrows it, an unchanged recall is not recorded again) and F3.
#
# Wine's console in a terminal: Home and End are sent in their xterm forms (ESC [H, ESC [F;
# see keys.sh), and a pause follows Esc so that the terminal does not join it to the next
# key as an escape sequence.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
screen_start 100 30 wine64 "$bin/kiv.exe" /L
screen_wait '^\[.*\]$' 30 || exit 1
end() { send -l $'\e[F'; }
fail() { echo "FAIL: $*"; screen_text; exit 1; }

# Overstrike replaces the character under the cursor.
send 'echo abc' Left Left 'X' Enter
screen_wait '^aXc$' || fail "overstrike"
# Ins switches to insert for this line; Home and End move to the ends.
send 'cho homed' ; home; send IC 'e'; end; send 'Z' Enter
screen_wait '^homedZ$' || fail "insert, Home, End"
# Del and Backspace; then overstrike replaces the l.
send 'echo dexl' Left Left DC BSpace 'x' Enter
screen_wait '^dx$' || fail "Del and Backspace"
# Esc empties the line.
send 'echo junk' Escape
sleep 0.5
send 'echo clean' Enter
screen_wait '^clean$' || fail "Esc"
[ "$(screen_count '^junk$')" -eq 0 ] || fail "Esc left the text"
# Ctrl+Left twice from the end of "ab.cd ef" stops before c; Ctrl+R deletes the word "cd ".
send 'echo ab.cd ef' C-Left C-Left C-r Enter
screen_wait '^ab\.ef$' || fail "word movement and deletion"

# Up with an empty line recalls the newest line; unchanged, it is not recorded again.
send Up Enter
screen_wait_count '^ab\.ef$' 2 || fail "Up recall"
# A prefix narrows the search: "echo a" finds "echo ab.ef", then "echo aXc"; run unchanged,
# that recall is not recorded again either.
send 'echo a' Up Up Enter
screen_wait_count '^aXc$' 2 || fail "prefix recall"
# The history holds each line once, in order.
send 'history' Enter
screen_wait '^history$' || fail "history listing"
listing=$(screen_text | sed -n '/\]history$/,$p' | sed '1d' | grep -v '^\[' | grep -v '^$')
# "cho homed" was run as "echo homedZ"; "echo dexl" as "echo dx".
expected=$'echo aXc\necho homedZ\necho dx\necho clean\necho ab.ef\nhistory'
[ "$listing" = "$expected" ] || { echo "history listing:"; echo "$listing"; fail "history contents"; }

# F3 after "echo" copies the newest line from its 5th character on.
send 'echo F3line' Enter
screen_wait '^F3line$' || fail "F3 setup"
send 'echo' F3 Enter
screen_wait_count '^F3line$' 2 || fail "F3"

send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
