#!/usr/bin/env bash
# Ctrl+C in a running batch file asks "Cancel batch job ... ? (Y/N/A)": a refused key is
# echoed and taken back, N goes on with the line after the interrupted one, Y ends the
# current file only (its caller goes on), A ends every level. INKEY /W gives up after its
# wait when no key comes.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
# Under the prefix's C: drive: Wine complains about volume queries on Z:.
SCREEN_SCRATCH=$(mktemp -d "$WINEPREFIX/drive_c/screen.XXXXXX")
cd "$SCREEN_SCRATCH" || exit 1
failures=0
fail() { echo "FAIL: $*"; screen_text; failures=$((failures + 1)); }

printf '@echo off\r\necho long started\r\ndelay 30\r\necho after first\r\ndelay 30\r\necho after second\r\n' > long.bat
printf '@echo off\r\ncall inner.bat\r\necho outer goes on\r\n' > outer.bat
printf '@echo off\r\necho inner started\r\ndelay 30\r\necho inner after\r\n' > inner.bat
printf '@echo off\r\necho waiting\r\ninkey /w2 Key? %%%%k\r\necho inkey done\r\n' > wait.bat
prompt='Cancel batch job .*LONG\.BAT \? \(Y/N/A\) :'

screen_start 120 40 wine64 "$bin/kiv.exe" /LA
screen_wait 'Kivo for Windows NT 2\.51B' 30 || exit 1
screen_wait '^\[.*\]$' || exit 1

# N: the interrupted DELAY is not repeated; the next line runs at once.
send 'long.bat' Enter
screen_wait '^long started$' 10 || exit 1
sleep 1
send C-c
screen_wait "$prompt" 10 || exit 1
send x
sleep 0.5
send n
screen_wait '^after first$' 5 || fail "N did not go on with the next line"
screen_text | grep -Eq "$prompt"' N$' || fail "the refused key was not taken back before N"
# Y: the file ends; the prompt comes back without the last line.
sleep 1
send C-c
screen_wait_count "$prompt" 2 10 || exit 1
send y
screen_wait_count '^\[[Cc]:.*\]' 2 10 || fail "no prompt after Y"
[ "$(screen_count '^after second$')" -eq 0 ] || fail "Y did not end the file"

# Y in a called file: the caller goes on.
send 'outer.bat' Enter
screen_wait '^inner started$' 10 || exit 1
sleep 1
send C-c
screen_wait 'Cancel batch job .*INNER\.BAT' 10 || exit 1
send y
screen_wait '^outer goes on$' 5 || fail "Y ended the caller as well"
[ "$(screen_count '^inner after$')" -eq 0 ] || fail "Y did not end the called file"

# A: every level ends.
send 'outer.bat' Enter
screen_wait_count '^inner started$' 2 10 || exit 1
sleep 1
send C-c
screen_wait_count 'Cancel batch job .*INNER\.BAT' 2 10 || exit 1
send a
screen_wait_count '^\[[Cc]:.*\]' 4 10 || fail "no prompt after A"
[ "$(screen_count '^outer goes on$')" -eq 1 ] || fail "A did not end the caller"
[ "$(screen_count 'Cancel batch job .*OUTER\.BAT')" -eq 0 ] || fail "A asked again for the caller"
[ "$(screen_count '^inner after$')" -eq 0 ] || fail "A did not end the called file"

# INKEY /W2 with no key: about two seconds, then the file goes on.
send 'wait.bat' Enter
screen_wait '^waiting$' 10 || exit 1
start=$(date +%s)
screen_wait '^inkey done$' 10 || fail "INKEY /W2 did not give up"
elapsed=$(( $(date +%s) - start ))
[ "$elapsed" -ge 1 ] && [ "$elapsed" -le 6 ] || fail "INKEY /W2 waited $elapsed seconds"

send 'exit' Enter
session_gone 10 || fail "shell did not end"
[ "$failures" -eq 0 ] || exit 1
echo ok
