#!/usr/bin/env bash
# The screen primitives in a real console: screenprobe draws text, cells, colours and
# scrolled rectangles, reads them back through the console and reports each check; here the
# terminal's own view of the screen (text and colours, from tmux) is compared as well.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

screen_start 100 40 wine64 "$bin/screenprobe.exe"
screen_wait '^done failures=' 30 || exit 1
text=$(screen_text)

# The probe's own read-back checks.
grep -E '^check [^ ]* FAIL' <<<"$text" && fail "screenprobe read back something else"
[ "$(grep -Ec '^check [^ ]* ok' <<<"$text")" -eq 16 ] || fail "not every check ran"
grep -qx 'geometry columns=100 lastrow=39' <<<"$text" || fail "geometry: $(grep geometry <<<"$text")"

# row TEXT: the window row's text as the terminal shows it (trailing blanks dropped).
row() { sed -n "$(($1 + 1))p" <<<"$text" | sed 's/ *$//'; }
expect_row() {
  local got
  got=$(row "$1")
  [ "$got" = "$2" ] || fail "row $1 is '$got', expected '$2'"
}
expect_row 1 "  yellow-on-blue"
expect_row 2 "  P"
expect_row 3 "  D       cells"
expect_row 4 "  O"
expect_row 5 "  W"
expect_row 6 "  N"
expect_row 8 "$(printf '%40s' '')coloured"
expect_row 9 "$(printf '%40s' '')fmt-42"
expect_row 10 "$(printf '%20s' '')BBBB"
expect_row 11 "$(printf '%20s' '')CCCC"
expect_row 12 ""
expect_row 14 ""
expect_row 15 "$(printf '%20s' '')DDDD"
expect_row 16 "$(printf '%20s' '')EEEE"
expect_row 18 "$(printf '%96s' '')abcd"
expect_row 19 "$(printf "%97s" "")uvw"
expect_row 20 ""

# Colours: the terminal's escape sequences for a console attribute (tmux writes the
# foreground and the background as two sequences, and only where they change).
sgr() {
  local a=$1 map=(0 4 2 6 1 5 3 7)
  local fg=$((a & 15)) bg=$(((a >> 4) & 15))
  local f=$(((fg & 8) ? 90 : 30)) b=$(((bg & 8) ? 100 : 40))
  printf '\033[%dm\033[%dm' $((f + map[fg & 7])) $((b + map[bg & 7]))
}
coloured=$(tm capture-pane -e -p -t t)
expect_colour() {
  local attr=$1 what=$2
  grep -qF -- "$(sgr "$attr")$what" <<<"$coloured" || fail "'$what' is not shown in colour $attr"
}
expect_colour 0x70 "yellow"
expect_colour 0x1E "-on-blue"
expect_colour 0x4F "P"
expect_colour 0x2F "D"
expect_colour 0x1C "coloured"
expect_colour 0x5E "fmt-42"
expect_colour 0x1F "c"
expect_colour 0x2E "e"
expect_colour 0x3D "l"
expect_colour 0x4C "l"
expect_colour 0x5B "s"

send x
session_gone 10 || fail "probe did not end"
[ "$failures" -eq 0 ] || { screen_text; exit 1; }
echo ok
