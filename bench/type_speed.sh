#!/usr/bin/env bash
# TYPE of a 200 MB file, raw, beside cat and Wine's cmd.exe: raw copying does no per-line
# work, so it runs at the speed of reading and writing (seen: 1.9 s, cmd.exe 64 s).
# Run by hand: bench/type_speed.sh
set -e
source "$(dirname "$0")/common.sh"
cd "$BENCH_DIR"
python3 - <<'PY'
line = b"the quick brown fox jumps over the lazy dog 0123456789\r\n"
with open("big.txt", "wb") as f:
    block = line * (1 << 14)
    for _ in range((200 << 20) // len(block)):
        f.write(block)
PY
c=$(seconds bash -c "cat big.txt > /dev/null")
k=$(seconds bash -c "wine64 '$KIV_EXE' /C type big.txt > '$BENCH_DIR/out.txt'")
w=$(seconds bash -c "wine64 cmd /C type big.txt > '$BENCH_DIR/out.txt'")
printf '%-40s cat %8.3fs\n' "200 MB read by cat" "$c"
compare "TYPE of 200 MB to a file" "$k" "$w"
# Line mode does work per line (numbers, paging counts): a smaller file shows its rate.
head -c $((10 << 20)) big.txt > ten.txt
k=$(seconds bash -c "wine64 '$KIV_EXE' /C type /l ten.txt > '$BENCH_DIR/out.txt'")
printf '%-40s kiv %8.3fs\n' "TYPE /L of 10 MB to a file" "$k"
