#!/usr/bin/env bash
# DESCRIBE at a real console: the prompt names the file in double quotes, the current
# description is on the line for editing, a new text is written with CR LF (a name with a
# blank in double quotes) to a description file created hidden, Ctrl+C changes nothing, and
# an empty entry removes the line (the last one deleting the file).
#
# Wine: End is sent in its xterm form (see keys.sh); a pause follows Esc so that the
# terminal does not join it to the next key as an escape sequence.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
fail() { echo "FAIL: $*"; screen_text; exit 1; }
end() { send -l $'\e[F'; }
# contents: the description file as text, CR shown as \r.
contents() { if [ -f DESCRIPT.ION ]; then sed 's/\r/\\r/g' DESCRIPT.ION 2>/dev/null; else echo '(no file)'; fi; }
# expect TEXT WHAT: wait until the description file reads TEXT ("(no file)" when there is none).
expect() {
  local i
  for ((i = 0; i < 50; i++)); do
    [ "$(contents)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2: $(contents)"
}
: >'my file.txt'
: >plain.txt

screen_start 100 30 wine64 "$bin/kiv.exe" /L
screen_wait '^\[.*\]$' 30 || exit 1
send 'cls' Enter
sleep 0.5

# A new description: an empty line to type on; the quoted name is written with CR LF.
send 'describe "my file.txt"' Enter
screen_wait 'Describe ".*my file\.txt" : ?$' || fail "prompt for a name with a blank"
send 'first text' Enter
expect '"my file.txt" first text\r' "file after the first text"
send 'echo [%@attrib[descript.ion,h,p]]' Enter
screen_wait '^\[1\]$' || fail "the new description file is not hidden"

# A second file: a plain name, appended after the first line.
send 'describe plain.txt' Enter
screen_wait 'Describe ".*plain\.txt" : ?$' || fail "prompt for a plain name"
send 'plain one' Enter
expect $'"my file.txt" first text\\r\nplain.txt plain one\\r' "file after the second text"

# The current description is shown for editing; the edit replaces the text.
send 'cls' Enter
sleep 0.5
send 'describe "my file.txt"' Enter
screen_wait 'Describe ".*my file\.txt" : first text$' || fail "current description not shown"
end; send ' more' Enter
expect $'plain.txt plain one\\r\n"my file.txt" first text more\\r' "file after the edit"

# Ctrl+C at the prompt changes nothing.
send 'describe plain.txt' Enter
screen_wait 'Describe ".*plain\.txt" : plain one$' || fail "prompt to cancel"
send 'zzz' C-c
screen_wait '\^C$' || fail "Ctrl+C at the prompt"
sleep 0.3
expect $'plain.txt plain one\\r\n"my file.txt" first text more\\r' "file after Ctrl+C"

# An empty entry removes the line; removing the last line deletes the file.
send 'describe plain.txt' Enter
screen_wait 'Describe ".*plain\.txt" : plain one$' || fail "prompt to remove"
send Escape
sleep 0.5
send Enter
expect '"my file.txt" first text more\r' "file after a removal"
send 'describe "my file.txt"' Enter
screen_wait 'Describe ".*my file\.txt" : first text more$' || fail "prompt to remove the last"
send Escape
sleep 0.5
send Enter
expect '(no file)' "the description file outlived its last line"

send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
