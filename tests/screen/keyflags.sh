#!/usr/bin/env bash
# ReadKey's flags at a real console (echo, upper-casing, the newline after the key), the
# waiting-key test, and the error beep dropping keys typed ahead.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
failures=0
fail() { echo "FAIL: $*"; screen_text; failures=$((failures + 1)); }

# Echo on, upper-case, newline after: the echoed character stands alone on its line.
screen_start 100 30 wine64 "$bin/keyprobe.exe" 240
screen_wait '^ready 240$' 30 || exit 1
send b
screen_wait '^key 66$' 5 || fail "upper-cased b"
[ "$(screen_count '^B$')" -eq 1 ] || fail "B was not echoed on a line of its own"
# Keys without a character are not echoed.
send Up
screen_wait '^key 328$' 5 || fail "Up"
send 7
screen_wait '^key 55$' 5 || fail "7"
[ "$(screen_count '^7$')" -eq 1 ] || fail "7 was not echoed"
send q
session_gone 10 || fail "probe did not end on Q"

# No echo: only the codes appear.
screen_start 100 30 wine64 "$bin/keyprobe.exe" 10
screen_wait '^ready 10$' 30 || exit 1
send c
screen_wait '^key 99$' 5 || fail "c without echo"
[ "$(screen_count '^c')" -eq 0 ] || fail "c was echoed although echo was off"
send q
session_gone 10 || fail "probe did not end on q"

# KeyAvailable: nothing waiting at first, then the typed key is seen and read.
screen_start 100 30 wine64 "$bin/keyprobe.exe" avail
screen_wait 'avail 0$' 30 || fail "a key was reported before any was typed"
send z
screen_wait '^waiting$' 5 || fail "KeyAvailable did not see the typed key"
screen_wait '^key 122$' 5 || fail "the waiting key was not read"
send q
session_gone 10 || fail "avail probe did not end"

# ErrorBeep drops the keys typed ahead; the next key typed is the next one read. (Wine's
# console in a terminal may echo keys typed while nobody reads, so "abc" can appear in front
# of the next line; Windows does not echo them.)
screen_start 100 30 wine64 "$bin/keyprobe.exe" beep
screen_wait '^type ahead$' 30 || exit 1
send abc
screen_wait 'avail 0$' 10 || fail "typed-ahead keys were still waiting after the beep"
send y
screen_wait '^key 121$' 5 || fail "the key after the beep"
[ "$(screen_count '^key ')" -eq 1 ] || fail "a typed-ahead key was read after the beep"
send q
session_gone 10 || fail "beep probe did not end"

[ "$failures" -eq 0 ] || exit 1
echo ok
