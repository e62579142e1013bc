#!/usr/bin/env bash
# LIST over several files and piped input at the console: B goes back to the previous file
# (and beeps on the first), G goes to a line, I shows the information panel, P prints a
# page to the Printer file, piped input is shown (with /S or without a file name), F1 shows
# help, a hex search finds bytes, Ctrl+C ends LIST.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
# The files lie on the prefix's C: drive, where volume queries stay quiet.
dir=$(mktemp -d "$WINEPREFIX/drive_c/listfiles.XXXXXX")
trap 'rm -rf "$dir"' EXIT
for f in one two three; do
  for i in $(seq 1 40); do printf '%s row %d\r\n' "$f" "$i"; done > "$dir/$f.txt"
done
cd "$dir" || exit 1
screen_start 80 25 wine64 "$bin/kiv.exe" '//Printer=out.lst'
trap 'tm kill-server 2>/dev/null; rm -rf "$dir"' EXIT
screen_wait 'Kivo for Windows NT 2\.51B' 30 || exit 1
screen_wait '^\[.*\]$' || exit 1

fail() { echo "$1"; screen_text; exit 1; }
row() { screen_text | sed -n "$1p"; }

send 'list one.txt two.txt three.txt' Enter
screen_wait '^ one\.txt ' || exit 1
send b   # nothing before the first file: a beep, the file stays
sleep 0.5
row 1 | grep -q '^ one\.txt ' || fail "B on the first file left it"
send Escape
screen_wait '^ two\.txt ' || exit 1
send Escape
screen_wait '^ three\.txt ' || exit 1
send b
screen_wait '^ two\.txt ' || exit 1
[ "$(row 2)" = "two row 1" ] || fail "B did not show the second file from its start"

# Go to line 10 (counted from 0).
send g
screen_wait 'Goto Line / Offset' || exit 1
send '10' Enter
screen_wait 'Line 10 ' || exit 1
[ "$(row 2)" = "two row 11" ] || fail "G did not go to line 10"

# The information panel, closed by a key.
send i
screen_wait "Size: +$(stat -c %s two.txt) bytes" || exit 1
screen_text | grep -q 'File: .*two\.txt' || fail "the panel does not name the file"
screen_wait 'Press any key when ready\.\.\.' || exit 1
send Space
sleep 0.5
screen_text | grep -q 'Press any key' && fail "the panel stayed open"
[ "$(row 2)" = "two row 11" ] || fail "the panel did not restore the screen"

# Print the page: a header, 24 lines from the top, a form feed.
send p
screen_wait 'Print File or Page \(F/P\)\?' || exit 1
send p
for i in $(seq 1 50); do grep -q $'\f' out.lst 2>/dev/null && break; sleep 0.1; done
grep -q 'two\.txt   ' out.lst || fail "no header in the printout"
[ "$(grep -c 'two row' out.lst)" = 24 ] || { cat out.lst; fail "the page is not 24 lines"; }
grep -q '^two row 11' out.lst || fail "the page does not start at the top line"

send Escape
screen_wait '^ three\.txt ' || exit 1
send Escape
screen_wait '^\[.*\]$' 10 || exit 1

# Piped input with /S: the status line names STDIN; I says it is a pipe.
send 'type one.txt | list /s' Enter
screen_wait '^ STDIN ' || exit 1
[ "$(row 2)" = "one row 1" ] || fail "piped input not shown"
send i
screen_wait 'LIST is displaying the output of a pipe\.' || exit 1
send Space
sleep 0.3
send Escape
screen_wait '^\[.*\]$' 10 || exit 1

# Piped input without a file name is shown the same way. F1 shows the help topic; a hex
# search in hexadecimal mode puts the line holding the match on top.
send 'type two.txt | list' Enter
screen_wait '^ STDIN ' || exit 1
[ "$(row 2)" = "two row 1" ] || fail "piped input without /S not shown"
send F1
screen_wait 'LIST \[/A:-rhsda /HSWX\]' || exit 1
send Space
sleep 0.3
send x
screen_wait '^0000 0000 ' || exit 1
send f
screen_wait 'Hex search \(Y/N\)\?' || exit 1
send y
screen_wait 'Find:' || exit 1
send '72 6f 77 20 33 35' Enter
# "two row 35" starts at 399, so the match at 403 lies on the line at 0x190 (line 25).
screen_wait 'Line 25 ' || exit 1
row 2 | grep -q '^0000 0190 ' || fail "the hex search did not put offset 0x190 on top"
send Escape
screen_wait '^\[.*\]$' 10 || exit 1

# Ctrl+C leaves LIST at once and clears the screen.
send 'list one.txt two.txt' Enter
screen_wait '^ one\.txt ' || exit 1
send C-c
screen_wait '^\[.*\]$' 10 || exit 1
screen_text | grep -q 'one row' && fail "the screen was not cleared"
screen_text | grep -q '^ two\.txt' && fail "Ctrl+C went on to the next file"
send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
