#!/usr/bin/env bash
# LIST at the console: the status line, Down, PgDn, End and Home, a text search and a search
# that finds nothing, hexadecimal mode, wrapping, Esc back to the prompt.
# Wine's console in a terminal: Home and End are sent in their xterm forms (ESC [H, ESC [F);
# tmux's own forms are not decoded by Wine.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
# The files lie on the prefix's C: drive, where volume queries stay quiet.
dir=$(mktemp -d "$WINEPREFIX/drive_c/listview.XXXXXX")
trap 'rm -rf "$dir"' EXIT
for i in $(seq 1 100); do printf 'line %d of the file\r\n' "$i"; done > "$dir/lines.txt"
{ printf 'AB\r\n'; printf 'long %0200d end\r\n' 0; printf 'tail'; } > "$dir/wide.txt"
cd "$dir" || exit 1
screen_start 80 25 wine64 "$bin/kiv.exe"
trap 'tm kill-server 2>/dev/null; rm -rf "$dir"' EXIT
screen_wait 'Kivo for Windows NT 2\.51B' 30 || exit 1
screen_wait '^\[.*\]$' || exit 1

fail() { echo "$1"; screen_text; exit 1; }
row() { screen_text | sed -n "$1p"; }

send 'list lines.txt' Enter
screen_wait '^ lines\.txt .*Col 0 +Line 0 +0%$' || exit 1
[ "$(row 2)" = "line 1 of the file" ] || fail "row 1 is not the first line"
[ "$(row 25)" = "line 24 of the file" ] || fail "row 24 is not line 24"

send Down
screen_wait 'Line 1 ' || exit 1
[ "$(row 2)" = "line 2 of the file" ] || fail "Down did not scroll"
[ "$(row 25)" = "line 25 of the file" ] || fail "Down did not draw the new last row"

send PgDn
screen_wait 'Line 24 ' || exit 1
[ "$(row 2)" = "line 25 of the file" ] || fail "PgDn did not move 23 lines"

# End: the last 23 lines and the empty position after the final line end.
send -l $'\e[F'
screen_wait 'Line 77 ' || exit 1
[ "$(row 24)" = "line 100 of the file" ] || fail "End does not show the last line"

send -l $'\e[H'
screen_wait 'Line 0 ' || exit 1
[ "$(row 2)" = "line 1 of the file" ] || fail "Home did not go back to the start"

# Find: the top goes to the matching line; N then finds nothing further.
send f
screen_wait 'Find Text' || exit 1
send 'LINE 42 ' Enter
screen_wait 'Line 41 ' || exit 1
[ "$(row 2)" = "line 42 of the file" ] || fail "the search did not put line 42 on top"
send n
screen_wait 'Not found--press a key to continue' || exit 1
send Space
screen_wait 'Line 41 ' || exit 1
[ "$(row 2)" = "line 42 of the file" ] || fail "a failed search moved the top"

# Hexadecimal mode from the top of the file.
send -l $'\e[H'
screen_wait 'Line 0 ' || exit 1
send x
screen_wait '^0000 0000 6c 69 6e 65 20 31 20 6f  66 20 74 68 65 20 66 69   line 1 of the fi' || exit 1
row 3 | grep -q '^0000 0010 6c 65 0d 0a ' || fail "the second hex line is wrong"
send x
screen_wait '^line 1 of the file$' || exit 1
send Escape
screen_wait '^\[.*\]$' 10 || exit 1

# Wrap: the 210-character line takes three rows of 80; Left and Right only beep.
send 'list /w wide.txt' Enter
screen_wait '^ wide\.txt ' || exit 1
[ "$(row 2)" = "AB" ] || fail "first line"
row 3 | grep -Eq '^long 0{75}$' || fail "first segment of the long line"
row 4 | grep -Eq '^0{80}$' || fail "second segment of the long line"
row 5 | grep -Eq '^0{45} end$' || fail "third segment of the long line"
[ "$(row 6)" = "tail" ] || fail "a last line without a line end is shown"
send w
screen_wait '^long 0{75}$' 5 && sleep 0.3
row 3 | grep -Eq '^long 0{75}$' || fail "unwrapped line"
[ "$(row 4)" = "tail" ] || fail "unwrapped, the long line takes one row"
send Right
screen_wait 'Col 8 ' || exit 1
[ -z "$(row 2)" ] || fail "Right left text of the short line"
row 3 | grep -Eq '^0{80}$' || fail "Right did not scroll by 8 columns"
send Escape
screen_wait '^\[.*\]$' 10 || exit 1
send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
