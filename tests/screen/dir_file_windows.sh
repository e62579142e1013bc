#!/usr/bin/env bash
# The directory-history window and the file-name window at a real console: Ctrl+PgUp at
# the prompt lists the directories left, Enter on one makes it current, Ctrl+Enter puts it
# on the line, Esc closes the window and brings back the screen under it; F7 lists the
# names that complete the word, Enter puts the picked one in the line, Ctrl+D only beeps
# (the list and the files stay); Ctrl+C in a window closes it and ends the line.
#
# Wine: the console cannot tell Ctrl+Enter from Enter in a terminal, so Ctrl+J (the same
# line-feed character) stands for it; Home is sent in its xterm form (see keys.sh). The
# error beep reaches the terminal as a bell, which is counted.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
fail() { echo "FAIL: $*"; screen_text; exit 1; }
mkdir alpha beta gamma
: >apple1.txt
: >apple2.txt
: >banana.txt

screen_start 100 30 wine64 "$bin/kiv.exe" /L
screen_wait '^\[.*\]$' 30 || exit 1
screen_bells_on
# No directory left yet: Ctrl+PgUp only beeps.
send C-PPage
sleep 0.5
[ "$(screen_count ' Directories ')" -eq 0 ] || fail "a window for an empty directory history"
[ "$(screen_bells)" -eq 1 ] || fail "no beep for an empty directory history"
send 'cd alpha' Enter
send 'cd ..\beta' Enter
send 'cd ..\gamma' Enter
send 'cd ..' Enter
send 'cls' Enter
sleep 0.5
send 'scrput 3 45 white on black UNDERNEATH' Enter
screen_wait_count 'UNDERNEATH' 2 || fail "scrput"

# The window lists the directories left, oldest first: the start, alpha, beta, gamma.
send C-PPage
screen_wait ' Directories ' || fail "Ctrl+PgUp opened no window"
screen_wait_count '│.*\\(alpha|beta|gamma) *│' 3 || fail "directory entries"
[ "$(screen_text | grep -o '│[^│]*│' | sed 's/ *│$//; s/.*\\//' | tr '\n' ' ')" = "${PWD##*/} alpha beta gamma " ] \
  || fail "directory entries out of order"
[ "$(screen_count 'UNDERNEATH')" -lt 2 ] || fail "the window does not cover the screen"
# Esc closes it and restores what was under it; the line stays empty.
send Escape
gone ' Directories ' || fail "Esc left the window"
screen_wait_count 'UNDERNEATH' 2 || fail "screen under the directory window not restored"

# Home and Down twice pick beta; Enter makes it the current directory.
send C-PPage
screen_wait ' Directories ' || fail "second directory window"
home; send Down Down Enter
gone ' Directories ' || fail "Enter left the window"
send 'echo [%_cwd]' Enter
screen_wait '^\[.*\\beta\]$' || fail "the picked directory is not current"

# Ctrl+C in the window ends the line: the window closes and the next prompt starts on a
# line of its own.
send 'echo broken' C-PPage
screen_wait ' Directories ' || fail "directory window for Ctrl+C"
send C-c
gone ' Directories ' || fail "Ctrl+C left the window"
screen_wait '^\[[^]]*\]$' || fail "no prompt on a line of its own after Ctrl+C"
screen_text | grep -q 'echo broken\[' && fail "the prompt after Ctrl+C joined the broken line"
[ "$(screen_count '^broken$')" -eq 0 ] || fail "the line broken by Ctrl+C ran"

# Enter with text on the line changes the directory and leaves the line to be finished.
send 'echo [%_cwd' C-PPage
screen_wait ' Directories ' || fail "directory window over a line"
home; send Enter
gone ' Directories ' || fail "Enter left the window over a line"
send ']' Enter
screen_wait "^\\[[A-Z]:\\\\tmp\\\\${PWD##*/}\\]\$" || fail "the line was not kept, or the directory not changed"
send 'cd beta' Enter

# Ctrl+Enter puts the picked directory on the line at the cursor.
send 'echo [' C-PPage
screen_wait ' Directories ' || fail "third directory window"
home
sleep 0.3
# the list has been reordered by the changes since; Home selects its first entry
top=$(screen_text | grep -o '│[^│]*│' | head -1 | sed 's/^│//; s/ *│$//')
[ -n "$top" ] || fail "no entry in the third directory window"
send C-j
sleep 0.5
send ']' Enter
screen_wait "^\\[${top//\\/\\\\}\\]\$" || fail "Ctrl+Enter did not put $top on the line"

# F7: the names that complete "app", in a window; Down and Enter put the second in the line.
send 'cd ..' Enter
send 'cls' Enter
sleep 0.5
send 'scrput 3 45 white on black UNDERNEATH' Enter
screen_wait_count 'UNDERNEATH' 2 || fail "scrput for F7"
send 'echo app' F7
screen_wait ' Filenames ' || fail "F7 opened no window"
screen_wait_count '│apple[12]\.txt *│' 2 || fail "file-name entries"
[ "$(screen_count '│banana')" -eq 0 ] || fail "a name that does not match is listed"
# Ctrl+D beeps and deletes nothing: both names stay listed and both files stay.
before=$(screen_bells)
send C-d
sleep 0.5
[ "$(screen_bells)" -eq $((before + 1)) ] || fail "Ctrl+D in the file-name window did not beep"
screen_wait_count '│apple[12]\.txt *│' 2 || fail "Ctrl+D removed a name from the window"
[ -e apple1.txt ] && [ -e apple2.txt ] || fail "Ctrl+D deleted a file"
send Down Enter
gone ' Filenames ' || fail "Enter left the file-name window"
screen_wait_count 'UNDERNEATH' 2 || fail "screen under the file-name window not restored"
send ' end' Enter
screen_wait '^apple2\.txt end$' || fail "the picked name is not in the line"

# Esc in the file-name window leaves the word as typed.
send 'echo ban' F7
screen_wait ' Filenames ' || fail "second F7 window"
send Escape
gone ' Filenames ' || fail "Esc left the file-name window"
send ' end' Enter
screen_wait '^ban end$' || fail "Esc changed the word"

send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
