#!/usr/bin/env bash
# File selection at 25,000, 50,000 and 100,000 names: the time per name stays flat, so
# matching and selecting are linear. Run by hand: bench/find_select.sh
set -e
source "$(dirname "$0")/common.sh"
kiv_build --target kivshell >/dev/null
prog="$BENCH_DIR/find_select.exe"
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -DWIN32_LEAN_AND_MEAN -DNOMINMAX -D_WIN32_WINNT=0x0601 \
  -I"$KIV_ROOT" "$KIV_ROOT/bench/find_select.cpp" "$KIV_BUILD/libkivshell.a" \
  -static -luser32 -ladvapi32 -o "$prog"
for n in 25000 50000 100000; do
  wine64 "$prog" match "$n"
done
for n in 25000 50000 100000; do
  d="$BENCH_DIR/files$n"
  mkdir -p "$d"
  # Sizes 0..299 bytes, names f0.txt ... with every tenth a .log.
  python3 - "$d" "$n" <<'PY'
import os, sys
d, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    ext = "log" if i % 10 == 0 else "txt"
    with open(os.path.join(d, "f%d.%s" % (i, ext)), "wb") as f:
        f.write(b"x" * (i % 300))
PY
  wine64 "$prog" select "C:\\$(basename "$BENCH_DIR")\\files$n" "$n"
  rm -rf "$d"
done
