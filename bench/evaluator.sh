#!/usr/bin/env bash
# Expression evaluator speed: in-process loops of 100,000 and 200,000 evaluations (the time
# per pass must not grow with the loop), and, once %@EVAL exists, 20,000 lines of
# "echo %@eval[...]" on kiv's standard input.
set -e
source "$(dirname "$0")/common.sh"
# The persistent wineserver common.sh starts would outlive the script (and make the next
# "wineserver -p" of ./test fail): stop it with the scratch directory.
trap 'rm -rf "$BENCH_DIR"; wineserver -k 2>/dev/null || true' EXIT
kiv_build --target kivshell >/dev/null
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -DWIN32_LEAN_AND_MEAN -DNOMINMAX \
  -I"$KIV_ROOT" "$KIV_ROOT/bench/eval_bench.cpp" "$KIV_BUILD/libkivshell.a" \
  -static -luser32 -ladvapi32 -o "$BENCH_DIR/eval_bench.exe"
wine64 "$BENCH_DIR/eval_bench.exe"

cd "$BENCH_DIR"
if [ "$(wine64 "$KIV_EXE" /C 'echo %@eval[2+3]' 2>/dev/null | tr -d '\r')" = "5" ]; then
  for i in $(seq 20000); do printf 'echo %%@eval[%d*1.5/3+%d%%%%7]\r\n' "$i" "$i"; done > eval.txt
  k=$(seconds bash -c "wine64 '$KIV_EXE' < eval.txt")
  for i in $(seq 20000); do printf 'rem %d\r\n' "$i"; done > rem.txt
  r=$(seconds bash -c "wine64 '$KIV_EXE' < rem.txt")
  printf '%-40s kiv %8.3fs   (the same lines as REM: %8.3fs)\n' "20,000 lines of echo %@eval[...]" "$k" "$r"
else
  echo "(%@EVAL is not built yet: the line test is skipped)"
fi
