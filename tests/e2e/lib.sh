# Shared helpers for the whole-program runs: a private X server with a compositor,
# pointer and keyboard through xdotool, screenshots, and cleanup of everything we start.
# Every process started here is remembered by PID and stopped on exit.

set -euo pipefail

E2E_PIDS=()
E2E_TMP=$(mktemp -d /tmp/tavrin-e2e.XXXXXX)

e2e_cleanup() {
  local pid
  for ((i=${#E2E_PIDS[@]}-1; i>=0; i--)); do
    pid=${E2E_PIDS[$i]}
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${E2E_PIDS[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  [ -n "${E2E_KEEP:-}" ] || rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_spawn() {   # e2e_spawn LOGNAME cmd args...  -> sets E2E_LAST_PID
  local log=$1; shift
  "$@" >"$E2E_TMP/$log.log" 2>&1 &
  E2E_LAST_PID=$!
  E2E_PIDS+=("$E2E_LAST_PID")
}

e2e_fail() { echo "FAIL: $*" >&2; for f in "$E2E_TMP"/*.log; do echo "--- $f" >&2; tail -20 "$f" >&2; done; exit 1; }

e2e_start_display() {  # a 1920x1080 Xvfb on a free display number, with xcompmgr
  local n
  for n in $(seq 110 160); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  e2e_spawn xvfb Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp
  export DISPLAY=":$n"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  xdpyinfo >/dev/null 2>&1 || e2e_fail "Xvfb did not start on :$n"
  if [ "${E2E_NO_COMPOSITOR:-}" = "" ]; then
    e2e_spawn xcompmgr xcompmgr
  fi
}

e2e_wait_for() {  # e2e_wait_for SECONDS description command...
  local secs=$1 what=$2; shift 2
  local end=$(( $(date +%s%N) + secs * 1000000000 ))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  e2e_fail "timed out waiting for: $what"
}

e2e_screenshot() { import -window root "$E2E_TMP/$1.png"; }

# Colour of one screen pixel as "r g b" (0-255).
e2e_pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- | sed -n '2p' | sed -E 's/.*\(([0-9.]+),([0-9.]+),([0-9.]+).*/\1 \2 \3/' | awk '{printf "%d %d %d\n", $1, $2, $3}'
}
