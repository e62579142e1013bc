#!/usr/bin/env bash
# The file commands beside Wine's cmd.exe and its tools: DIR of a directory of 20,000
# files, DIR /S of a tree of 2,221 directories and 6,000 files, FFIND /S by name (cmd:
# DIR /S /B) and by text (findstr /S /M), COPY of 2,000 small files, and LIST of a 200 MB
# file (kiv alone: opening it and End, driven through tmux). Each result is checked
# before it is timed; each time is the best of three runs. The last column is cmd's time
# over kiv's: above 1 means kiv is faster.
# Run by hand: bench/files.sh (KIV_BENCH_EXE=path/kiv.exe times another build)
set -e
source "$(dirname "$0")/common.sh"
KIV_EXE=${KIV_BENCH_EXE:-$KIV_EXE} # another build of kiv, to time a change against
# The persistent wineserver common.sh starts would outlive the script: stop it as well.
trap 'rm -rf "$BENCH_DIR"; wineserver -k 2>/dev/null || true' EXIT
cd "$BENCH_DIR"

# best COMMAND...: the shortest wall-clock time of three runs.
best() {
  local b="" t i
  for i in 1 2 3; do
    t=$(seconds "$@")
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}

# expect_lines N REGEX COMMAND...: fail unless N lines of what the command prints match.
expect_lines() {
  local want=$1 re=$2 got
  shift 2
  got=$("$@" 2>/dev/null | tr -d '\r' | grep -Ec -- "$re" || true)
  [ "$got" = "$want" ] || { echo "wrong result from: $* ($got lines match $re, not $want)" >&2; exit 1; }
}

python3 - "$BENCH_DIR" <<'PY'
import os, sys
b = sys.argv[1]
flat = os.path.join(b, "flat")
os.makedirs(flat)
for i in range(20000):
    with open(os.path.join(flat, "f%05d.txt" % ((i * 7919) % 20000)), "wb") as f:
        f.write(b"x" * (i % 300))
# 20 x 10 x 10 leaves under 220 inner directories; three small text files in each leaf,
# "needle" in the second file of every seventh leaf.
for a in range(20):
    for c in range(10):
        for e in range(10):
            leaf = os.path.join(b, "tree", "a%02d" % a, "b%d" % c, "c%d" % e)
            os.makedirs(leaf)
            for k in range(3):
                hit = (a * 100 + c * 10 + e) % 7 == 0 and k == 1
                with open(os.path.join(leaf, "n%d.txt" % k), "wb") as f:
                    f.write(b"line one\r\nline two %s\r\n" % (b"needle" if hit else b"hay"))
small = os.path.join(b, "small")
os.makedirs(small)
for i in range(2000):
    with open(os.path.join(small, "s%04d.dat" % i), "wb") as f:
        f.write(b"y" * (i % 1000 + 1))
PY
NEEDLES=286 # leaves 0, 7, ... 1995
# Seen on a loaded two-core machine (cmd/kiv): DIR 16-20, DIR /S 1.8-2.7 (0.5 before the
# drive query left the per-directory path), FFIND /S by name 1.1, COPY 0.8-1.05; LIST of
# 200 MB opens in 0.3-0.4 s and reaches its end in 1.3-2.0 s.

cd "$BENCH_DIR/flat"
expect_lines 20000 'f[0-9]{5}\.txt$' wine64 "$KIV_EXE" /C dir
expect_lines 20000 'f[0-9]{5}\.txt$' wine64 cmd /C dir
compare "DIR of 20,000 files" "$(best bash -c "wine64 '$KIV_EXE' /C dir > '$BENCH_DIR/out.txt'")" \
  "$(best bash -c "wine64 cmd /C dir > '$BENCH_DIR/out.txt'")"

cd "$BENCH_DIR/tree"
expect_lines 6000 'n[0-9]\.txt$' wine64 "$KIV_EXE" /C dir /s
expect_lines 6000 'n[0-9]\.txt$' wine64 cmd /C dir /s
compare "DIR /S of 2,221 dirs, 6,000 files" "$(best bash -c "wine64 '$KIV_EXE' /C dir /s > '$BENCH_DIR/out.txt'")" \
  "$(best bash -c "wine64 cmd /C dir /s > '$BENCH_DIR/out.txt'")"

expect_lines 2000 '\\n1\.txt$' wine64 "$KIV_EXE" /C ffind /s n1.txt
expect_lines 2000 '\\n1\.txt$' wine64 cmd /C dir /s /b n1.txt
compare "FFIND /S name (cmd: DIR /S /B)" "$(best bash -c "wine64 '$KIV_EXE' /C ffind /s n1.txt > '$BENCH_DIR/out.txt'")" \
  "$(best bash -c "wine64 cmd /C dir /s /b n1.txt > '$BENCH_DIR/out.txt'")"

expect_lines "$NEEDLES" 'n1\.txt$' wine64 "$KIV_EXE" /C ffind /s /b /t"needle" '*.txt'
k=$(best bash -c "wine64 '$KIV_EXE' /C ffind /s /b /tneedle *.txt > '$BENCH_DIR/out.txt'")
# Some Wines carry a findstr that finds nothing: it is timed only when it finds a known hit.
if wine64 findstr needle 'a00\b0\c0\n1.txt' 2>/dev/null | grep -q needle; then
  expect_lines "$NEEDLES" 'n1\.txt$' wine64 findstr /s /m needle '*.txt'
  compare "FFIND /S /T text (findstr /S /M)" "$k" \
    "$(best bash -c "wine64 findstr /s /m needle '*.txt' > '$BENCH_DIR/out.txt'")"
else
  printf '%-40s kiv %8.3fs   (this Wine has no working findstr)\n' "FFIND /S /T text" "$k"
fi

# COPY into an empty directory each time; emptying it is not timed.
cd "$BENCH_DIR"
copy_best() {
  local b="" t i
  for i in 1 2 3; do
    rm -rf dest && mkdir dest
    t=$(seconds "$@")
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}
for shell in "$KIV_EXE" cmd; do
  rm -rf dest && mkdir dest
  wine64 "$shell" /C copy 'small\*.dat' 'dest\' >/dev/null 2>&1
  diff -r small dest >/dev/null || { echo "wrong result from: $shell copy" >&2; exit 1; }
done
compare "COPY of 2,000 small files" "$(copy_best wine64 "$KIV_EXE" /C copy 'small\*.dat' 'dest\')" \
  "$(copy_best wine64 cmd /C copy 'small\*.dat' 'dest\')"

# LIST needs a console: it runs in a private tmux server, and the times are those of the
# status line appearing (the file opened and its first page drawn) and of End reaching
# the last line. cmd has no viewer to set beside it.
if ! command -v tmux >/dev/null; then
  echo "(tmux is missing: LIST is skipped)"
  exit 0
fi
python3 - "$BENCH_DIR/big.txt" <<'PY'
import sys
line = b"%09d the quick brown fox jumps over the lazy dog, again and again\r\n"
with open(sys.argv[1], "wb") as f:
    n = 0
    while n < 200 * 1000 * 1000:
        chunk = b"".join(line % (n + i) for i in range(10000))
        f.write(chunk)
        n += len(chunk)
PY
last=$(tail -c 200 big.txt | tr -d '\r' | tail -1 | cut -c1-9)
SOCK="kivbench-$$"
trap 'tmux -L "$SOCK" kill-server 2>/dev/null; rm -rf "$BENCH_DIR"; wineserver -k 2>/dev/null || true' EXIT
# until PATTERN: poll the screen every 20 ms until it matches (at most 120 s).
until_screen() {
  local i
  for ((i = 0; i < 6000; i++)); do
    tmux -L "$SOCK" capture-pane -p -t b 2>/dev/null | grep -Eq -- "$1" && return 0
    sleep 0.02
  done
  echo "LIST: timed out waiting for $1" >&2
  exit 1
}
open_best="" end_best=""
for i in 1 2 3; do
  start=$(date +%s.%N)
  tmux -L "$SOCK" new-session -d -s b -x 100 -y 30 wine64 "$KIV_EXE" /C list big.txt
  until_screen '^ big\.txt .*Line 0 '
  opened=$(date +%s.%N)
  tmux -L "$SOCK" send-keys -t b -l $'\e[F' # End in its xterm form, which Wine decodes
  until_screen "^$last the quick"
  ended=$(date +%s.%N)
  tmux -L "$SOCK" send-keys -t b Escape
  for ((j = 0; j < 500; j++)); do tmux -L "$SOCK" has-session -t b 2>/dev/null || break; sleep 0.02; done
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  o=$(echo "$opened - $start" | bc -l)
  e=$(echo "$ended - $opened" | bc -l)
  if [ -z "$open_best" ] || [ "$(echo "$o < $open_best" | bc -l)" = 1 ]; then open_best=$o; fi
  if [ -z "$end_best" ] || [ "$(echo "$e < $end_best" | bc -l)" = 1 ]; then end_best=$e; fi
done
printf '%-40s kiv %8.3fs\n' "LIST of 200 MB: open, first page" "$open_best"
printf '%-40s kiv %8.3fs\n' "LIST of 200 MB: End" "$end_best"
