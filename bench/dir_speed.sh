#!/usr/bin/env bash
# DIR of a directory of 100,000 files, beside Wine's cmd.exe: one pass of FindFile fills
# the listing, one O(n log n) sort orders it, and each line is one write.
# Run by hand: bench/dir_speed.sh
set -e
source "$(dirname "$0")/common.sh"
mkdir -p "$BENCH_DIR/many"
python3 - "$BENCH_DIR/many" <<'PY'
import os, sys
d = sys.argv[1]
for i in range(100000):
    with open(os.path.join(d, "file%06d.txt" % ((i * 7919) % 100000)), "wb") as f:
        if i % 3 == 0:
            f.write(b"x" * (i % 5000))
PY
cd "$BENCH_DIR/many"
k=$(seconds bash -c "wine64 '$KIV_EXE' /C dir > '$BENCH_DIR/out.txt'")
w=$(seconds bash -c "wine64 cmd /C dir > '$BENCH_DIR/out.txt'")
compare "DIR of 100,000 files to a file" "$k" "$w"
k=$(seconds bash -c "wine64 '$KIV_EXE' /C dir /o-s > '$BENCH_DIR/out.txt'")
w=$(seconds bash -c "wine64 cmd /C dir /o-s > '$BENCH_DIR/out.txt'")
compare "DIR /O-S of 100,000 files" "$k" "$w"
# Seen: kiv 2.4 s and 1.8 s, cmd.exe 71 s and 119 s. The bare list, kiv alone:
k=$(seconds bash -c "wine64 '$KIV_EXE' /C dir /b > '$BENCH_DIR/out.txt'")
printf '%-40s kiv %8.3fs\n' "DIR /B of 100,000 files" "$k"
