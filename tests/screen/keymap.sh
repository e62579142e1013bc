#!/usr/bin/env bash
# A key directive in an INI file moves an editing function to another key: with Up=F5,
# F5 typed at a real console is translated to the Up function, while F6 stays itself.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
printf 'Up=F5\r\n' > keys.ini
screen_start 100 30 wine64 "$bin/keyprobe.exe" map keys.ini
screen_wait '^mapped' 30 || exit 1
send F5
screen_wait '^map 319 ' || exit 1
send F6
screen_wait '^map 320 ' || exit 1
# F5 (319) becomes the Up function (328); F6 (320) has no mapping.
screen_text | grep -q '^map 319 328$' || { echo "F5 not mapped to Up"; screen_text; exit 1; }
screen_text | grep -q '^map 320 320$' || { echo "F6 changed"; screen_text; exit 1; }
send q
session_gone 10 || { echo "probe did not end"; exit 1; }
echo ok
