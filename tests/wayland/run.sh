#!/usr/bin/env bash
# Runs the notch on a Wayland compositor started headless for this run only.
#   run.sh sway APP VIRTUAL_INPUT CLICK_RECORDER
# Exits 77 (skipped) with the reason when the compositor cannot start on this machine.
# E2E_KEEP=1 keeps the logs and screenshots in the printed directory.
set -euo pipefail
compositor=${1:?compositor}
app=${2:?path of tavrin-notch}
pointer=${3:?path of wl-virtual-input}
recorder=${4:?path of wl-click-recorder}
here=$(cd "$(dirname "$0")" && pwd -P)
# shellcheck source=../e2e/lib.sh
source "$here/../e2e/lib.sh"
[ -n "${E2E_KEEP:-}" ] && echo "logs in $E2E_TMP"

for f in "$app" "$pointer" "$recorder"; do [ -x "$f" ] || e2e_fail "$f is not built"; done

skip() {
  echo "SKIPPED: $*"
  exit 77
}

runtime="$E2E_TMP/run"
mkdir -m 700 "$runtime"

case "$compositor" in
sway)
  for tool in sway swaymsg grim setpriv; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is missing (scripts/bootstrap installs it)"
  done
  # Sway refuses to run as root. As root it runs as an unprivileged user in a user namespace of its own;
  # its sockets stay in this run's private runtime folder.
  as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    unshare --user true 2>/dev/null || skip "sway cannot start: it refuses root and this machine allows no user namespace"
    as_user=(unshare --user)
  fi
  cat >"$E2E_TMP/sway.config" <<'CONF'
output HEADLESS-1 resolution 1920x1080 position 0 0 bg #ffffff solid_color
default_border none
xwayland disable
CONF
  e2e_spawn sway env -i PATH="$PATH" HOME="$E2E_TMP" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${as_user[@]}" sway -c "$E2E_TMP/sway.config"
  for _ in $(seq 100); do
    compgen -G "$runtime/sway-ipc.*.sock" >/dev/null && compgen -G "$runtime/wayland-*.lock" >/dev/null && break
    kill -0 "$E2E_LAST_PID" 2>/dev/null || break
    sleep 0.05
  done
  if ! compgen -G "$runtime/sway-ipc.*.sock" >/dev/null; then
    tail -5 "$E2E_TMP/sway.log" >&2 || true
    skip "headless sway did not start (its log is above)"
  fi
  SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*.sock" | head -1)
  lock=$(compgen -G "$runtime/wayland-*.lock" | head -1)
  WAYLAND_DISPLAY=$(basename "$lock" .lock)
  export SWAYSOCK WAYLAND_DISPLAY
  ;;
*) e2e_fail "unknown compositor $compositor" ;;
esac

export XDG_RUNTIME_DIR="$runtime" XDG_SESSION_TYPE=wayland
# A Wayland session as a user has it: the app must choose its backend itself.
unset DISPLAY QT_QPA_PLATFORM QT_WAYLAND_SHELL_INTEGRATION QT_QUICK_BACKEND
export E2E_TMP E2E_COMPOSITOR="$compositor" E2E_APP="$app" E2E_POINTER="$pointer" E2E_RECORDER="$recorder"
/usr/bin/python3 "$here/wayland.py" || e2e_fail "$compositor scenario"
