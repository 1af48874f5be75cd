# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0

# shellcheck shell=bash
# Shared helpers for the whole-program runs: a private X server with a compositor, a private session
# bus with the accessibility registry, pointer and keyboard through xdotool, screenshots, and cleanup
# of everything we start.
#
# Every process started here is remembered by PID and stopped on exit; each one also gets a
# parent-death signal, so nothing outlives a runner that was killed outright (a CTest timeout).

set -euo pipefail

E2E_PIDS=()
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-e2e.XXXXXX")

e2e_descendants() { # children first, then theirs: helpers a spawned program started (web engine, tools)
  local child
  for child in $(pgrep -P "$1" 2>/dev/null || true); do
    echo "$child"
    e2e_descendants "$child"
  done
}

e2e_cleanup() {
  local pid i all=() below
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    # Collected before the parent goes: its orphans could no longer be told from other processes.
    mapfile -t below < <(e2e_descendants "${E2E_PIDS[$i]}")
    all+=("${below[@]}" "${E2E_PIDS[$i]}")
  done
  for pid in "${all[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${all[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  [ -n "${E2E_KEEP:-}" ] || rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

e2e_spawn() { # e2e_spawn LOGNAME cmd args...  -> sets E2E_LAST_PID; output goes to $E2E_TMP/LOGNAME.log
  local log=$1
  shift
  setpriv --pdeathsig TERM -- "$@" >"$E2E_TMP/$log.log" 2>&1 &
  E2E_LAST_PID=$!
  E2E_PIDS+=("$E2E_LAST_PID")
}

e2e_fail() {
  echo "FAIL: $*" >&2
  # Keep the logs (and the screenshot a scenario takes when it fails) for a look afterwards.
  E2E_KEEP=1
  echo "logs kept in $E2E_TMP" >&2
  local f
  for f in "$E2E_TMP"/*.log; do
    [ -s "$f" ] || continue
    echo "--- $f" >&2
    tail -20 "$f" >&2
  done
  exit 1
}

e2e_wait_for() { # e2e_wait_for SECONDS description command...
  local secs=$1 what=$2
  shift 2
  local end=$(($(date +%s%N) + secs * 1000000000))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.05
  done
  e2e_fail "timed out waiting for: $what"
}

# A 1920x1080 Xvfb with a white root (the black surface stands out), on a display number the X
# server picks itself: it takes the lock file atomically, so parallel runs never collide. Then
# xcompmgr for transparency, unless E2E_NO_COMPOSITOR is set.
e2e_start_display() {
  local numfile="$E2E_TMP/display" fd
  : >"$numfile"
  exec {fd}>"$numfile"
  e2e_spawn xvfb Xvfb -displayfd "$fd" -screen 0 1920x1080x24 -nolisten tcp -wr -noreset
  exec {fd}>&-
  e2e_wait_for 15 "Xvfb to pick a display" grep -q '[0-9]' "$numfile"
  DISPLAY=":$(tr -dc 0-9 <"$numfile")"
  export DISPLAY
  e2e_wait_for 15 "Xvfb on $DISPLAY" xdpyinfo
  if [ -z "${E2E_NO_COMPOSITOR:-}" ]; then
    e2e_spawn xcompmgr xcompmgr
    e2e_wait_for 10 "the compositor" e2e_compositing
  fi
}

e2e_compositing() { # the compositing manager owns _NET_WM_CM_S0
  /usr/bin/python3 - <<'EOF'
import ctypes, ctypes.util, sys
x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
sys.exit(0 if d and x.XGetSelectionOwner(d, x.XInternAtom(d, b"_NET_WM_CM_S0", 0)) else 1)
EOF
}

# A private session bus (unless one is given, e.g. by scripts/with-secret-service) with the
# accessibility bus and registry, so the app's accessibility tree can be read from outside.
e2e_start_bus() {
  # The accessibility bus socket lives under XDG_RUNTIME_DIR, else under ~/.cache shared by every run.
  if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ -z "${E2E_SHARED_BUS:-}" ]; then
    export XDG_RUNTIME_DIR="$E2E_TMP/run"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
  fi
  if [ -z "${E2E_SHARED_BUS:-}" ]; then
    local addrfile="$E2E_TMP/bus-address" fd
    : >"$addrfile"
    exec {fd}>"$addrfile"
    e2e_spawn dbus dbus-daemon --session --nofork --nopidfile --print-address="$fd" \
      --address="unix:path=$E2E_TMP/bus"
    exec {fd}>&-
    e2e_wait_for 15 "the session bus" grep -q unix: "$addrfile"
    DBUS_SESSION_BUS_ADDRESS=$(head -1 "$addrfile")
    export DBUS_SESSION_BUS_ADDRESS
  fi
  e2e_spawn atspi-bus /usr/libexec/at-spi-bus-launcher --launch-immediately
  # Asking the name's owner would start a second launcher by bus activation: only ask whether it has one.
  e2e_wait_for 15 "the accessibility bus" e2e_bus_has org.a11y.Bus
  e2e_spawn atspi-registry /usr/libexec/at-spi2-registryd
}

e2e_bus_has() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'
}

e2e_screenshot() { import -window root "$E2E_TMP/$1.png"; }

# Colour of one screen pixel as "r g b" (0-255).
e2e_pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- | sed -n '2p' |
    sed -E 's/.*\(([0-9.]+),([0-9.]+),([0-9.]+).*/\1 \2 \3/' | awk '{printf "%d %d %d\n", $1, $2, $3}'
}
