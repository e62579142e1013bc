#!/usr/bin/env bash
# SELECT at the console: the list of a directory with its status rows, moving and marking
# two files, Enter runs the command once per marked file in marking order; the "[" form runs
# once with every marked name (a name with a blank in quotes); PgDn moves a page and Enter
# alone runs the highlighted file; Esc and Ctrl+C run nothing.
# Wine's console in a terminal: tmux shows nothing for the mark character 16, so marks are
# checked through the "Marked:" count of the status row and the commands that ran; Home and
# End go in their xterm forms (ESC [H, ESC [F; see keys.sh).
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
dir=$(mktemp -d "$WINEPREFIX/drive_c/selrun.XXXXXX")
trap 'rm -rf "$dir"' EXIT
for n in alpha beta delta gamma; do echo "$n" > "$dir/$n.txt"; done
echo x > "$dir/my file.txt"
mkdir "$dir/many"
for i in $(seq 10 39); do : > "$dir/many/f$i"; done
cd "$dir" || exit 1
screen_start 90 20 wine64 "$bin/kiv.exe"
trap 'tm kill-server 2>/dev/null; rm -rf "$dir"' EXIT
screen_wait 'Kivo for Windows NT 2\.51B' 30 || exit 1
screen_wait '^\[.*\]$' || exit 1
fail() { echo "$1"; screen_text; exit 1; }
end() { send -l $'\e[F'; }

# The per-file form: gamma marked first, then alpha.
send 'select echo ran (*.txt) done' Enter
screen_wait 'ENTER to run' || exit 1
screen_wait '^echo ran \(\*\.txt\) done +Marked: +0 files +0K$' || exit 1
screen_text | grep -q 'Page  1 of  1' || fail "no page count"
screen_text | grep -Eq 'gamma\.txt +6 ' || fail "gamma.txt not listed with its size"
send Down Down Down
send Space
screen_wait 'Marked: +1 files +1K' || exit 1
home; send Space
screen_wait 'Marked: +2 files +2K' || exit 1
send Enter
screen_wait '^\[.*\]$' 10 || exit 1
[ "$(screen_count '^ran ')" -eq 2 ] || fail "expected exactly two runs"
screen_text | grep '^ran ' | tr '\n' '|' |
  grep -Eiq '^ran C:\\selrun\.[a-z0-9]+\\gamma\.txt done\|ran C:\\selrun\.[a-z0-9]+\\alpha\.txt done\|$' ||
  fail "the runs are not gamma then alpha"

# The all-at-once form: two names in one run, the one with a blank quoted.
send 'select echo all [*.txt] end' Enter
screen_wait 'ENTER to run' || exit 1
send Space; end; send Space
screen_wait 'Marked: +2 files' || exit 1
send Enter
screen_wait '^all ' 10 || exit 1
screen_wait '^\[.*\]$' 10 || exit 1
[ "$(screen_count '^all ')" -eq 1 ] || fail "expected one run"
screen_text | grep -Eiq '^all C:\\selrun\.[a-z0-9]+\\alpha\.txt "C:\\selrun\.[a-z0-9]+\\my file\.txt"  end$' ||
  fail "wrong names in the one run"

# Esc runs nothing; the shell goes on.
send 'select echo esc (*.txt)' Enter
screen_wait 'ENTER to run' || exit 1
send Space Space
screen_wait 'Marked: +2 files' || exit 1
send Escape
screen_wait '^\[.*\]$' 10 || exit 1
send 'echo after' Enter
screen_wait '^after$' 10 || exit 1
screen_text | grep -q '^esc ' && fail "Esc ran the command"

# 32 entries ("." and ".." first) in 18 rows: two pages; PgDn lands on the 19th, f26.
send 'select echo pg (many)' Enter
screen_wait 'Page  1 of  2' || exit 1
send NPage
screen_wait 'Page  2 of  2' || exit 1
send Enter
screen_wait '^\[.*\]$' 10 || exit 1
[ "$(screen_count '^pg ')" -eq 1 ] || fail "expected one run"
screen_text | grep -Eiq '^pg C:\\selrun\.[a-z0-9]+\\many\\f26$' || fail "PgDn did not land on f26"

# L shows the highlighted file in the viewer; Esc there comes back to the list.
send 'select echo view (*.txt)' Enter
screen_wait 'ENTER to run' || exit 1
send Down Space l
screen_wait '^delta$' || exit 1
screen_text | grep -q 'ENTER to run' && fail "the list stayed on the screen under the viewer"
send Escape
screen_wait 'ENTER to run' || exit 1
screen_wait 'Marked: +1 files' || exit 1
sleep 0.5
send Escape
screen_wait '^\[.*\]$' 10 || exit 1
screen_text | grep -q '^view ' && fail "Esc after viewing ran the command"

# Ctrl+C ends SELECT with nothing run.
send 'select echo brk (*.txt)' Enter
screen_wait 'ENTER to run' || exit 1
send Space
screen_wait 'Marked: +1 files' || exit 1
send C-c
screen_wait '^\[.*\]$' 10 || exit 1
send 'echo rc %_?' Enter
screen_wait '^rc 3$' 10 || fail "a break did not give result 3"
screen_text | grep -q '^brk ' && fail "Ctrl+C ran the command"

send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
