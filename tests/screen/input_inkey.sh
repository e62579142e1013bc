#!/usr/bin/env bash
# INPUT and INKEY at a real console: INPUT /E puts the current value on the line for
# editing (an empty answer removes the variable), INPUT without it starts empty, /L limits
# the length, /W waits for the first key; INKEY takes the first key its mask (or /D) lets
# through and beeps at the others (a backspace after a refused key puts the next echo over
# it), stores Enter as @28, and with /W takes a key typed in time or gives up after the
# time with the variable unchanged, as INPUT /W does.
#
# Wine: End is sent in its xterm form (see keys.sh); a pause follows Esc so that the
# terminal does not join it to the next key as an escape sequence. The error beep drops
# keys typed ahead, so every key after a refused one waits a moment; Wine's console sounds
# it as a bell to the terminal, which is counted.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
fail() { echo "FAIL: $*"; screen_text; exit 1; }
end() { send -l $'\e[F'; }
screen_start 100 30 wine64 "$bin/kiv.exe" /L
screen_wait '^\[.*\]$' 30 || exit 1

# INPUT: the value beforehand, the command, the screen before typing, the keys (one send
# each; "END" and "ESC" for those keys), the value afterwards.
input_cases=(
  'hello|input /e V1: %%v|V1: ?hello$|END: world|hello world'
  'two words|input /e V2: %%v|V2: ?two words$|ESC|'
  'hello|input V3: %%v|V3: ?$|fresh|fresh'
  'hello|input /l3 V4: %%v|V4: ?$|abcdef|abc'
  'old|input /w3 /e V5: %%v|V5: ?$|X|oldX'
)
for c in "${input_cases[@]}"; do
  IFS='|' read -r preset cmd before keys want <<<"$c"
  send "set v=$preset" Enter
  send "$cmd" Enter
  screen_wait "$before" 5 || fail "$cmd: the line before typing"
  IFS=':' read -ra parts <<<"$keys"
  for k in "${parts[@]}"; do
    case $k in
      END) end ;;
      ESC) send Escape; sleep 0.5 ;;
      *) send -l "$k" ;;
    esac
  done
  sleep 0.4 # keys past the /L limit beep, and the beep drops keys typed ahead
  send Enter
  send 'echo [%v]' Enter
  screen_wait "^\[$want\]$" 5 || fail "$cmd: value"
done

screen_bells_on
# INKEY: the command, the keys (a pause between), the value afterwards, the prompt line
# afterwards (Enter is not echoed, so the refused key before it stays in sight), and the
# beeps (one per refused key).
inkey_cases=(
  'inkey /k"YN" K1: %%k|x y|y|K1: y|1'
  'inkey /k"YN" K2: %%k|N|N|K2: N|0'
  'inkey /k"n[Enter]" K3: %%k|a Enter|@28|K3: a|1'
  'inkey /d K4: %%k|q 7|7|K4: 7|1'
  'inkey K5: %%k|z|z|K5: z|0'
  'inkey /w5 K6: %%k|w|w|K6: w|0'
)
for c in "${inkey_cases[@]}"; do
  IFS='|' read -r cmd keys want shown beeps <<<"$c"
  before=$(screen_bells)
  send 'set k=old' Enter
  send "$cmd" Enter
  screen_wait "^${shown%% *} ?\$" 5 || fail "$cmd: prompt"
  first=1
  for k in $keys; do
    [ $first -eq 1 ] || sleep 0.4 # after the beep of a refused key
    first=0
    if [ "$k" = Enter ]; then send Enter; else send -l "$k"; fi
  done
  screen_wait "^$shown\$" 5 || fail "$cmd: the prompt line"
  [ "$(screen_bells)" -eq $((before + beeps)) ] || fail "$cmd: beeps"
  send 'echo [%k]' Enter
  screen_wait "^\[$want\]$" 5 || fail "$cmd: value"
done
[ "$(screen_count '^\[old\]$')" -eq 0 ] || fail "an INKEY left the variable unchanged"

# INKEY /W with no key: about a second, then a new line after the prompt and k unchanged.
send 'cls' Enter
sleep 0.3
send 'set k=old' Enter
send 'inkey /w1 Wait: %%k' Enter
screen_wait 'Wait: ?$' 5 || fail "INKEY /W prompt"
screen_wait '^\[.*\]$' 5 || fail "INKEY /W1 did not give up"
send 'echo [%k]' Enter
screen_wait '^\[old\]$' 5 || fail "INKEY /W changed the variable"
# INPUT /W the same, even with /E: the line is not edited at all.
send 'cls' Enter
sleep 0.3
send 'set v=kept' Enter
send 'input /w1 /e Wait: %%v' Enter
screen_wait 'Wait: ?$' 5 || fail "INPUT /W prompt"
screen_wait '^\[.*\]$' 5 || fail "INPUT /W1 did not give up"
send 'echo [%v]' Enter
screen_wait '^\[kept\]$' 5 || fail "INPUT /W changed the variable"

send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
