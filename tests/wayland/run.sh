#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0
# Runs the notch on a Wayland compositor started headless for this run only.
#   run.sh sway|gnome APP VIRTUAL_INPUT CLICK_RECORDER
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
  # Sway refuses to run as root. As root it runs as an unprivileged user in a user namespace of its own,
  # whose uid stands for ours (with none, an XWayland started by sway cannot run its keymap compiler);
  # its sockets stay in this run's private runtime folder.
  as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    unshare --user --map-user=1000 --map-group=1000 true 2>/dev/null ||
      skip "sway cannot start: it refuses root and this machine allows no user namespace"
    as_user=(unshare --user --map-user=1000 --map-group=1000)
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
gnome)
  for tool in gnome-shell dbus-daemon setpriv; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is missing (scripts/bootstrap installs it)"
  done
  # The shell runs as an unprivileged user; as root, as one in a user namespace of its own whose uid
  # stands for ours, so the buses below take it for their own user.
  as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    unshare --user --map-user=1000 --map-group=1000 true 2>/dev/null ||
      skip "GNOME Shell cannot start: this machine allows no user namespace to run it unprivileged"
    as_user=(unshare --user --map-user=1000 --map-group=1000)
  fi
  # A session of its own: a private session bus, and a stand-in system bus (the shell stops at start
  # without one). Settings from a key file: no hot corner for the pointer to trip on, no banners over
  # the notch.
  mkdir -p "$E2E_TMP/config/glib-2.0/settings"
  cat >"$E2E_TMP/config/glib-2.0/settings/keyfile" <<'KEYS'
[org/gnome/desktop/interface]
enable-hot-corners=false
[org/gnome/desktop/notifications]
show-banners=false
KEYS
  cat >"$E2E_TMP/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$E2E_TMP/system-bus</listen>
  <policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy>
</busconfig>
CONF
  session=(env -i PATH="$PATH" HOME="$E2E_TMP" XDG_CONFIG_HOME="$E2E_TMP/config" XDG_CACHE_HOME="$E2E_TMP/cache"
    XDG_DATA_HOME="$E2E_TMP/data" XDG_RUNTIME_DIR="$runtime" XDG_SESSION_TYPE=wayland GSETTINGS_BACKEND=keyfile
    DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/session-bus" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$E2E_TMP/system-bus")
  e2e_spawn system-bus dbus-daemon --config-file="$E2E_TMP/system-bus.conf" --nofork --nopidfile
  e2e_spawn session-bus "${session[@]}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$E2E_TMP/session-bus"
  e2e_wait_for 10 "the private buses" test -S "$E2E_TMP/system-bus" -a -S "$E2E_TMP/session-bus"
  e2e_spawn gnome-shell "${session[@]}" "${as_user[@]}" gnome-shell --headless --wayland --virtual-monitor 1920x1080
  for _ in $(seq 300); do
    grep -q "GNOME Shell started" "$E2E_TMP/gnome-shell.log" && break
    kill -0 "$E2E_LAST_PID" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q "GNOME Shell started" "$E2E_TMP/gnome-shell.log"; then
    tail -5 "$E2E_TMP/gnome-shell.log" >&2 || true
    skip "headless GNOME Shell did not start (its log is above)"
  fi
  display=$(grep -o "public X11 display :[0-9]*" "$E2E_TMP/gnome-shell.log" | grep -o "[0-9]*$" || true)
  # The shell leaves its X display locks behind when it is stopped: ours go once everything has.
  shell_pid=$E2E_LAST_PID
  gnome_cleanup() {
    local n
    for n in "$display" "$((display + 1))"; do
      [ -n "$display" ] && [ "$(tr -dc 0-9 <"/tmp/.X$n-lock" 2>/dev/null)" = "$shell_pid" ] &&
        rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
    done
    return 0
  }
  trap 'e2e_cleanup; gnome_cleanup' EXIT
  auth=$(compgen -G "$runtime/.mutter-Xwaylandauth.*" | head -1 || true)
  [ -n "$display" ] && [ -n "$auth" ] || e2e_fail "GNOME Shell started without XWayland"
  lock=$(compgen -G "$runtime/wayland-*.lock" | head -1)
  WAYLAND_DISPLAY=$(basename "$lock" .lock)
  export WAYLAND_DISPLAY DISPLAY=":$display" XAUTHORITY="$auth" DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/session-bus"
  ;;
*) e2e_fail "unknown compositor $compositor" ;;
esac

export XDG_RUNTIME_DIR="$runtime" XDG_SESSION_TYPE=wayland
# A Wayland session as a user has it: the app must choose its backend itself.
[ "$compositor" = gnome ] || unset DISPLAY
unset QT_QPA_PLATFORM QT_WAYLAND_SHELL_INTEGRATION QT_QUICK_BACKEND
export E2E_TMP E2E_COMPOSITOR="$compositor" E2E_APP="$app" E2E_POINTER="$pointer" E2E_RECORDER="$recorder"
/usr/bin/python3 "$here/wayland.py" || e2e_fail "$compositor scenario"
