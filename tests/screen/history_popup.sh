#!/usr/bin/env bash
# The popup list windows at a real console: PgUp at the prompt opens the history window
# over the screen (restored when it closes), Up and Enter run the line picked, Ctrl+Enter
# only puts it on the line, typed text narrows the window to the lines it begins, Right
# and Left shift the text, Ctrl+D deletes a line from the history for good, Esc leaves the
# line alone; @SELECT shows a file's lines and gives the one picked, with a scroll bar when
# they do not fit.
#
# Wine: the console cannot tell Ctrl+Enter from Enter in a terminal, so Ctrl+J (the same
# line-feed character) stands for it. The start-up note Wine prints for drive Z: is on the
# terminal only, so the test clears the screen first to bring both views in step. Home is
# and End are sent in their xterm forms (see keys.sh).
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
fail() { echo "FAIL: $*"; screen_text; exit 1; }
printf 'first\r\nsecond\r\nthird\r\n' >list.txt
for i in 01 02 03 04 05 06 07 08 09 10; do printf 'l%s\r\n' $i; done >long.txt

screen_start 100 30 wine64 "$bin/kiv.exe" /L
screen_wait '^\[.*\]$' 30 || exit 1
send 'cls' Enter
sleep 0.5
for w in alpha beta gamma delta; do send "echo $w" Enter; done
screen_wait '^delta$' || fail "setup"
send 'scrput 3 45 white on black UNDERNEATH' Enter
# The text on the screen and the command line that wrote it.
screen_wait_count 'UNDERNEATH' 2 || fail "scrput"

# The window lists the whole history, oldest first, shortened to its six lines.
send PPage
screen_wait ' History ' || fail "PgUp opened no window"
screen_wait_count '│echo (alpha|beta|gamma|delta) +│' 4 || fail "window entries"
screen_wait_count '│(cls|scrput 3 45 white on black UNDERNEAT) *│' 2 || fail "window entries cut at its width"
[ "$(screen_count 'UNDERNEATH')" -eq 1 ] || fail "the window does not cover the screen"
# Up twice from the newest line picks "echo gamma"; Enter runs it and the screen comes back.
send Up Up Enter
screen_wait_count '^gamma$' 2 || fail "the picked line did not run"
gone ' History ' || fail "window still shown"
screen_wait_count 'UNDERNEATH' 2 || fail "screen under the window not restored"

# Ctrl+Enter puts the line on the command line to be edited.
send PPage
screen_wait ' History ' || fail "second window"
home; send Down C-j
sleep 0.5
send ' again' Enter
screen_wait '^alpha again$' || fail "Ctrl+Enter"

# Typed text narrows the window to the lines that begin with it.
send 'echo d' PPage
screen_wait '│echo delta +│' || fail "narrowed window"
[ "$(screen_count '│echo ')" -eq 1 ] || fail "narrowed window entries"
send Enter
screen_wait_count '^delta$' 2 || fail "narrowed pick"

# Right shifts the text four columns, Left brings it back.
send PPage
screen_wait ' History ' || fail "window for shifting"
send Right
screen_wait '│ alpha +│' || fail "Right"
send Left
screen_wait '│echo alpha +│' || fail "Left"
# Ctrl+D deletes the selected line; Esc closes the window and keeps the line empty.
home; send Down C-d
gone '│echo alpha +│' || fail "Ctrl+D left the line in the window"
send Escape
sleep 0.5
send 'history' Enter
screen_wait '^history$' || fail "history listing"
listing=$(screen_text | sed -n '/\]history$/,$p' | sed '1d' | grep -v '^\[' | grep -v '^$')
grep -qx 'echo alpha' <<<"$listing" && fail "Ctrl+D did not delete from the history: $listing"
grep -qx 'echo beta' <<<"$listing" || fail "history lost other lines: $listing"

# @SELECT: the file's lines in a window titled as asked; Down and Enter give the second.
send 'cls' Enter
sleep 0.5
send 'echo [%@select[list.txt,3,10,9,40, Pick ]]' Enter
screen_wait ' Pick ' || fail "@SELECT window"
screen_wait_count '│(first|second|third) +│' 3 || fail "@SELECT entries"
send Down Enter
screen_wait '^\[second\]$' || fail "@SELECT result"
send 'echo [%@select[list.txt,3,10,9,40]]' Enter
screen_wait_count '│first +│' 1 || fail "second @SELECT window"
send Escape
screen_wait '^\[\]$' || fail "@SELECT after Esc"

# Ten lines in four rows: the scroll bar (arrows, track, thumb) on the right frame column.
# The thumb starts on the first track cell and ends on the last; Down past the page
# scrolls one line in. Wine's terminal view has no glyph for the arrow characters (24 and
# 25 are control codes in its translation) and leaves the frame there, so only the track
# and the thumb are checked.
send 'cls' Enter
sleep 0.5
send 'echo [%@select[long.txt,3,10,8,40]]' Enter
screen_wait '│l03 +░' || fail "scroll bar"
row() { screen_text | sed -n "$(($1 + 1))p"; }
row 5 | grep -Eq '^ +│l02 {26}█$' || fail "thumb at the top: $(row 5)"
row 6 | grep -Eq '^ +│l03 {26}░$' || fail "track: $(row 6)"
send Down Down Down Down
screen_wait '│l05 ' || fail "Down past the page"
row 4 | grep -Eq '^ +│l02 ' || fail "scrolled page: $(row 4)"
send -l $'\e[F'
screen_wait '│l10 ' || fail "End"
row 6 | grep -Eq '^ +│l09 {26}█$' || fail "thumb at the end: $(row 6)"
send Enter
screen_wait '^\[l10\]$' || fail "pick from a scrolled list"

send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
