# Shared by the benchmarks: build, prepare Wine, and time kiv against Wine's cmd.exe.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
kiv_install_packages
kiv_build --target kiv >/dev/null
kiv_wine_env
kiv_wine_server
KIV_EXE="$KIV_BUILD/bin/kiv.exe"
BENCH_DIR=$(mktemp -d "$WINEPREFIX/drive_c/bench.XXXXXX")
trap 'rm -rf "$BENCH_DIR"' EXIT

# seconds COMMAND...: wall-clock seconds of one run, as a decimal number.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

# compare LABEL KIV_SECONDS CMD_SECONDS: print both and the ratio.
compare() {
  printf '%-40s kiv %8.3fs   cmd %8.3fs   cmd/kiv %6.2f\n' "$1" "$2" "$3" "$(echo "$3 / $2" | bc -l)"
}
