# Shared set-up for ./kiv and ./test: install what is missing, build, prepare the Wine prefix.
# Sourced, not run. Leaves KIV_ROOT, KIV_BUILD and the Wine environment exported.
set -e
KIV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KIV_BUILD="${KIV_BUILD:-$KIV_ROOT/build}"
export KIV_ROOT KIV_BUILD

kiv_log() { printf '%s\n' "$*" >&2; }

kiv_install_packages() {
  local want=(cmake make mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 tmux googletest)
  local missing=()
  for p in "${want[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  kiv_log "kiv: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

kiv_build() {
  if [ ! -f "$KIV_BUILD/CMakeCache.txt" ]; then
    cmake -S "$KIV_ROOT" -B "$KIV_BUILD" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$KIV_ROOT/cmake/mingw-w64-posix.cmake" >/dev/null
  fi
  cmake --build "$KIV_BUILD" -j"$(nproc)" "$@"
}

kiv_wine_env() {
  export KIV_WINEPREFIX="${KIV_WINEPREFIX:-$KIV_BUILD/wineprefix}"
  export WINEPREFIX="$KIV_WINEPREFIX"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export PATH="$PATH:/usr/lib/wine"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    kiv_log "kiv: creating the Wine prefix in $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wine64 wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
}

# A persistent wineserver for a run of many Windows processes, warmed up by one process
# first: several processes starting together on a cold server can leave one of them hung.
kiv_wine_server() {
  wineserver -p 2>/dev/null || true  # already running for this prefix is fine
  wine64 cmd.exe /c exit >/dev/null 2>&1 || true
}
