# Helpers for console tests: run a Windows program under Wine inside a private tmux server,
# send keys, and read the screen back.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINEPREFIX="${KIV_WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export PATH="$PATH:/usr/lib/wine"
TMUX_SOCKET="kivtest-$$"
tm() { tmux -L "$TMUX_SOCKET" "$@"; }

# screen_start WIDTH HEIGHT COMMAND...: start the program in a detached session.
screen_start() {
  local w=$1 h=$2; shift 2
  tm new-session -d -s t -x "$w" -y "$h" "$@"
  trap 'tm kill-server 2>/dev/null; [ -n "${SCREEN_SCRATCH:-}" ] && rm -rf "$SCREEN_SCRATCH"' EXIT
}

screen_text() { tm capture-pane -p -t t 2>/dev/null; }

# screen_wait PATTERN [SECONDS]: wait until the screen matches the extended regex.
screen_wait() {
  local pattern=$1 limit=${2:-20} i
  for ((i = 0; i < limit * 10; i++)); do
    screen_text | grep -Eq -- "$pattern" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $pattern" >&2
  echo "--- screen ---" >&2
  screen_text >&2
  return 1
}

# screen_wait_count PATTERN N [SECONDS]: wait until at least N screen lines match.
screen_wait_count() {
  local pattern=$1 want=$2 limit=${3:-20} i
  for ((i = 0; i < limit * 10; i++)); do
    [ "$(screen_text | grep -Ec -- "$pattern")" -ge "$want" ] && return 0
    sleep 0.1
  done
  echo "timed out waiting for $want lines matching: $pattern" >&2
  screen_text >&2
  return 1
}

# screen_count PATTERN: how many screen lines match.
screen_count() { screen_text | grep -Ec -- "$1"; }

# gone PATTERN: wait (up to 10 s) until no screen line matches.
gone() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(screen_count "$1")" -eq 0 ] && return 0
    sleep 0.1
  done
  return 1
}

# home: the Home key in its xterm form (Wine does not decode tmux's own).
home() { send -l $'\e[H'; }

send() { tm send-keys -t t "$@"; }

# session_gone [SECONDS]: wait for the program (and so the session) to end.
session_gone() {
  local limit=${1:-10} i
  for ((i = 0; i < limit * 10; i++)); do
    tm has-session -t t 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# screen_scratch: make and enter a scratch directory removed at exit.
screen_scratch() {
  SCREEN_SCRATCH=$(mktemp -d)
  cd "$SCREEN_SCRATCH" || exit 1
}

# screen_bells_on: count the bells the program rings from now on (Wine's console sounds
# the error beep as a BEL to the terminal); screen_bells prints the count so far.
screen_bells_on() {
  SCREEN_BELLS="$SCREEN_SCRATCH/.bells"
  : >"$SCREEN_BELLS"
  tm set -g monitor-bell on
  tm set -g bell-action any
  tm set-hook -g alert-bell "run-shell 'echo >>$SCREEN_BELLS'"
}
screen_bells() { sleep 0.3; wc -l <"$SCREEN_BELLS"; }
