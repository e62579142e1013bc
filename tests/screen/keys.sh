#!/usr/bin/env bash
# Keys typed at a real console arrive through ReadKey as the right KeyCodes: characters,
# cursor and editing keys, function keys, and their Shift, Ctrl and Alt forms; a Ctrl+C
# while ReadKey waits is serviced at once as a break.
#
# Wine's console in a terminal builds key events from the terminal's byte sequences, which
# shapes this test (none of it changes what the product does on Windows):
# - tmux sends Home and End as ESC [1~ and ESC [4~, which Wine 8 does not decode (it reports
#   a key with virtual-key code 0), so the xterm forms ESC [H and ESC [F are sent instead.
# - Esc arrives without its character (27); the reader's "plain Esc gives 27" rule covers it.
# - A terminal cannot hold Alt across several keys, so an Alt+keypad number of more than
#   one digit cannot be typed here (the unit tests cover it); Alt+Home is the one-digit case.
# - Alt+Backspace arrives as Ctrl+Alt+Backspace with the character 127 (the terminal sends
#   ESC DEL), and Ctrl+Tab, Ctrl+Enter and Ctrl+Backspace have no terminal encoding; none
#   of them is typed here.
# - Ctrl+Z and Ctrl+\ never reach the program (the terminal keeps them), so Ctrl+Y stands
#   for the late control letters.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch

# All "key N" lines the probe has printed, scroll-back included.
codes_seen() { tm capture-pane -p -S -2000 -t t 2>/dev/null | sed -n 's/^key \(-\{0,1\}[0-9]*\)$/\1/p'; }

# wait_codes N: wait until the probe has printed N codes.
wait_codes() {
  local want=$1 i
  for ((i = 0; i < 100; i++)); do
    [ "$(codes_seen | wc -l)" -ge "$want" ] && return 0
    sleep 0.1
  done
  return 1
}

failures=0
count=0
# press CODE KEY...: send the keys (send-keys arguments) and expect one code.
press() {
  local want=$1; shift
  send "$@"
  count=$((count + 1))
  if ! wait_codes "$count"; then
    echo "FAIL: $* gave no key (expected $want)"
    failures=$((failures + 1))
    count=$(codes_seen | wc -l)
    return
  fi
  local got
  got=$(codes_seen | sed -n "${count}p")
  if [ "$got" != "$want" ]; then
    echo "FAIL: $* gave $got, expected $want"
    failures=$((failures + 1))
  fi
}

screen_start 100 40 wine64 "$bin/keyprobe.exe"
screen_wait '^ready 10$' 30 || exit 1

# Characters, with Shift and Ctrl.
press 97 a
press 65 A
press 32 Space
press 49 1
press 13 Enter
press 9 Tab
press 8 BSpace
press 1 C-a
press 25 C-y
press 27 Escape
# Keys without a character.
press 328 Up
press 336 Down
press 331 Left
press 333 Right
press 329 PPage
press 337 NPage
press 338 IC
press 339 DC
press 327 -l $'\e[H'
press 335 -l $'\e[F'
# Shift and Ctrl forms; Shift leaves cursor keys alone, and Ctrl+Up / Ctrl+Down stay Up and
# Down although the key names Ctrl-Up and Ctrl-Down have codes of their own.
press 271 BTab
press 328 S-Up
press 371 C-Left
press 372 C-Right
press 375 C-Home
press 373 C-End
press 388 C-PPage
press 374 C-NPage
press 402 C-IC
press 403 C-DC
press 328 C-Up
press 336 C-Down
# Function keys.
press 315 F1
press 324 F10
press 389 F11
press 390 F12
press 340 S-F1
press 350 C-F1
press 360 M-F1
press 349 S-F10
press 392 S-F12
press 394 C-F12
press 396 M-F12
# Alt with letters, digits and Enter; Alt+Del has no form of its own.
press 286 M-a
press 300 M-z
press 286 M-A
press 258 M-1
press 267 M-0
press 284 M-Enter
press 339 M-DC
# Alt with a grey cursor key is a keypad digit: the number goes out when Alt is released.
press 7 -l $'\e[1;3H'

# A break while the reader waits is acted on without another key.
send C-c
screen_wait '^break' 5 || { echo "FAIL: Ctrl+C was not serviced while waiting"; failures=$((failures + 1)); }
press 120 x

send q
session_gone 10 || { echo "FAIL: probe did not end on q"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$failures key(s) wrong"
  exit 1
fi
echo ok
