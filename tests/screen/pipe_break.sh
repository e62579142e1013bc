#!/usr/bin/env bash
# A break while a pipe runs ends its right side with exit code 3, which becomes the exit
# code; without a break the right side ends when its input does.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
cp "$bin/holdreader.exe" .
# The shell's exit code goes into a file; sh keeps going when the Ctrl+C reaches it too.
screen_start 100 30 sh -c "trap true INT; wine64 '$bin/kiv.exe'; echo \$? > exitcode.txt"
screen_wait 'Kivo for Windows NT 2\.51B' 30 || exit 1
screen_wait '^\[.*\]$' || exit 1

# Without a break: the right side sees the end of its input when the left side is done.
send 'echo x | holdreader' Enter
sleep 2
send 'echo after first' Enter
screen_wait '^after first$' 10 || exit 1

send 'delay 60 | holdreader' Enter
sleep 2
start=$(date +%s)
send C-c
screen_wait '\^C' 5 || exit 1
[ $(( $(date +%s) - start )) -lt 5 ] || { echo "break did not end the pipe"; exit 1; }
send 'echo still here' Enter
screen_wait '^still here$' || exit 1
send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
code=$(cat exitcode.txt 2>/dev/null)
[ "$code" = 3 ] || { echo "exit code after the break was '$code', not 3"; exit 1; }
echo ok
