#!/usr/bin/env bash
# Start-up and line throughput: 50 starts of "/C exit", and 20,000 lines of redirected input.
set -e
source "$(dirname "$0")/common.sh"
cd "$BENCH_DIR"
k=$(seconds bash -c "for i in \$(seq 50); do wine64 '$KIV_EXE' /C exit; done")
c=$(seconds bash -c "for i in \$(seq 50); do wine64 cmd /C exit; done")
compare "50 starts of /C exit" "$k" "$c"
for i in $(seq 20000); do printf 'rem line %d\r\n' "$i"; done > lines.txt
k=$(seconds bash -c "wine64 '$KIV_EXE' < lines.txt")
c=$(seconds bash -c "wine64 cmd < lines.txt")
compare "20,000 lines on standard input" "$k" "$c"
