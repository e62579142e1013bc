#!/usr/bin/env bash
# The screen drawing commands in a real console, from a batch file: CLS and COLOR, boxes
# with fill and shadow, lines that join the boxes they cross, two boxes of different styles
# overlapping, a zooming box, SCRPUT and VSCRPUT text with its quoting, SCREEN with
# absolute and relative positions, and the usage errors that draw nothing. The characters
# are read back through the console with @READSCR; colours are checked in tmux's view.
#
# Wine: the start-up note Wine prints for drive Z: lands on the terminal but not in the
# console buffer, so the batch file clears the screen first, which brings both back in
# step. Wine shows attribute 7 (grey on black) as the terminal's default colours.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cat >draw.bat <<'BAT'
@echo off
cls bri white on blue
echo clsdone
color white on black
scrput 9 4 yellow on red XXXXXX
drawbox 2 2 8 30 1 bri white on blue fill blue sha
drawvline 2 10 7 2 red on black
drawhline 5 2 29 1 red on black
drawbox 2 40 6 60 2 white on black
drawbox 4 50 8 70 1 white on black
drawbox 10 60 16 90 2 white on black zoom
scrput 11 5 yellow on red hello `a^tb` "q^t"
vscrput 11 40 yellow on red abc
screen 14 3 placed
screen +1 +2 rel
screen 17 0
echo box %@ascii[%@readscr[2,2,1]] %@ascii[%@readscr[2,10,1]] %@ascii[%@readscr[5,2,1]] %@ascii[%@readscr[5,10,1]] %@ascii[%@readscr[5,30,1]] %@ascii[%@readscr[8,10,1]] %@ascii[%@readscr[8,30,1]]
echo mixed %@ascii[%@readscr[4,50,1]] %@ascii[%@readscr[4,60,1]] %@ascii[%@readscr[6,50,1]] %@ascii[%@readscr[6,40,1]] %@ascii[%@readscr[8,70,1]]
echo zoom %@ascii[%@readscr[10,60,1]] %@ascii[%@readscr[13,60,1]] %@ascii[%@readscr[16,90,1]] [%@readscr[13,61,29]]
echo text [%@readscr[9,4,6]] [%@readscr[11,5,7]] %@ascii[%@readscr[11,12,1]] [%@readscr[11,15,2]] %@ascii[%@readscr[11,17,1]] [%@readscr[11,40,1]%@readscr[12,40,1]%@readscr[13,40,1]] [%@readscr[15,11,3]]
screen 99 1 never
drawbox 2 2 40 30 1 red on black
drawhline 1 1 5 1 red
scrput 1 1 red on x text
echo after %@ascii[%@readscr[2,2,1]] [%@readscr[1,1,4]]
BAT

screen_start 100 30 wine64 "$bin/kiv.exe" /L
screen_wait '^\[.*\]$' 30 || exit 1
send 'draw.bat' Enter
screen_wait '^after ' 30 || exit 1
text=$(screen_text)
line() { grep -E "^$1 " <<<"$text"; }

# Corners, the double line's tees on the box, the single line's tee and cross.
[ "$(line box)" = "box 218 210 195 215 180 208 217" ] || fail "box and lines: $(line box)"
# The single box over the double one: its corner inside, crossings of either side.
[ "$(line mixed)" = "mixed 218 215 216 200 217" ] || fail "overlapping boxes: $(line mixed)"
# The zoomed box ends as the whole box, its inside blank.
[ "$(line zoom)" = "zoom 201 186 188 [$(printf '%29s' '')]" ] || fail "zoom: $(line zoom)"
# The shadow kept the characters; a back-quoted ^t became a tab, a double-quoted one stayed.
[ "$(line text)" = 'text [XXXXXX] [hello a] 9 ["q] 94 [abc] [rel]' ] || fail "text: $(line text)"
# Usage errors draw nothing (the box corner and the row-1 text are unchanged).
[ "$(line after)" = "after 218 [    ]" ] || fail "after usage errors: $(line after)"
for usage in 'SCREEN row col \[text\]' 'DRAWBOX top left bottom right style' \
  'DRAWHLINE row col len style \[BRI\]\[BLI\] fg ON \[BRI\] bg' 'SCRPUT row col \[BRI\]\[BLI\] fg ON \[BRI\] bg text'; do
  grep -Eq "Usage : $usage" <<<"$text" || fail "no usage message: $usage"
done

# Colours: CLS with colours sets them before clearing; the shadow greys what it covers.
coloured=$(tm capture-pane -e -p -t t)
grep -qF $'\e[97m\e[44mclsdone' <<<"$coloured" || fail "CLS colours"
grep -qF $'\e[39m\e[49mXXXXXX' <<<"$coloured" || fail "shadow colour"
grep -qF $'\e[33m\e[41mhello' <<<"$coloured" || fail "SCRPUT colour"

send exit Enter
session_gone 10 || fail "shell did not end"
[ "$failures" -eq 0 ] || { screen_text; exit 1; }
echo ok
