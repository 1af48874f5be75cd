#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0
# Runs one whole-program scenario on a private X server and session bus.
#   run.sh demo   APP
#   run.sh live   APP BRIDGE   (under scripts/with-secret-service: the bridge keeps its credential there)
#   run.sh faults APP
#   run.sh xwayland APP CLICK_RECORDER   (the notch's XWayland form, on the private X server)
# E2E_KEEP=1 keeps the logs and screenshots in the printed directory.
set -euo pipefail
scenario=${1:?scenario}
app=${2:?path of tavrin-notch}
bridge=${3:-}
here=$(cd "$(dirname "$0")" && pwd -P)
root=$(cd "$here/../.." && pwd -P)
# shellcheck source=lib.sh
source "$here/lib.sh"
[ -n "${E2E_KEEP:-}" ] && echo "logs in $E2E_TMP"

[ -x "$app" ] || e2e_fail "$app is not built"
for tool in Xvfb xcompmgr xdpyinfo xdotool import dbus-daemon node setpriv /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || e2e_fail "$tool is missing (scripts/bootstrap installs it)"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || e2e_fail "python3-pyatspi is missing (scripts/bootstrap installs it)"
case "$scenario" in
demo | faults) ;;
xwayland) [ -x "$bridge" ] || e2e_fail "the click recorder is not built (got '$bridge')" ;;
live)
  [ -x "$bridge" ] || e2e_fail "mcp-bridge is not built (got '$bridge')"
  [ -n "${TAVRIN_TEST_KEYRING_PID:-}" ] || e2e_fail "run the live scenario under scripts/with-secret-service"
  export E2E_SHARED_BUS=1
  ;;
*) e2e_fail "unknown scenario $scenario" ;;
esac

e2e_start_display
e2e_start_bus

# The app as a screen reader sees it, with the window system a user has.
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
unset QT_QUICK_BACKEND

if [ "$scenario" = demo ]; then
  mkdir -p "$E2E_TMP/home"
  HOME="$E2E_TMP/home" e2e_spawn app "$app" --demo
  E2E_APP_PID=$E2E_LAST_PID
  export E2E_APP_PID E2E_TMP
  /usr/bin/python3 "$here/demo.py" || e2e_fail "demo scenario"
  # A clean start and a whole session of use print nothing on the terminal.
  [ ! -s "$E2E_TMP/app.log" ] || e2e_fail "the app printed on its terminal: $(head -c 400 "$E2E_TMP/app.log")"
  exit 0
fi

if [ "$scenario" = xwayland ]; then
  # GNOME draws a 32-pixel top bar over X windows and says so in the work area; a plain window below
  # the panel records the clicks it gets.
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 32, 1920, 1048"
  e2e_spawn recorder "$bridge"
  e2e_wait_for 10 "the window below" grep -q shown "$E2E_TMP/recorder.log"
  mkdir -p "$E2E_TMP/home"
  # A Wayland session whose compositor offers no layer shell (here: none at all), as under GNOME.
  HOME="$E2E_TMP/home" XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=tavrin-no-compositor e2e_spawn app "$app" --demo
  E2E_APP_PID=$E2E_LAST_PID
  export E2E_APP_PID E2E_TMP
  /usr/bin/python3 "$here/xwayland.py" || e2e_fail "xwayland scenario"
  exit 0
fi

# Live: the stand-in service on a free loopback port, a temporary HOME signed in to it.
home="$E2E_TMP/home"
mkdir -p "$home"
e2e_spawn service node "$root/service/server.mjs" --port 0
e2e_wait_for 15 "the service to listen" grep -q '"url"' "$E2E_TMP/service.log"
url=$(sed -n 's/.*"url":"\([^"]*\)".*/\1/p' "$E2E_TMP/service.log" | head -1)
node "$root/service/cli.mjs" connect --home "$home" --url "$url" >"$E2E_TMP/connect.log" 2>&1 ||
  e2e_fail "connect to $url"

HOME="$home" XDG_CONFIG_HOME="$home/.config" e2e_spawn app "$app"
E2E_APP_PID=$E2E_LAST_PID
export E2E_APP_PID E2E_TMP E2E_SERVICE_URL="$url" E2E_BRIDGE="$bridge" E2E_ROOT="$root"
/usr/bin/python3 "$here/$scenario.py" || e2e_fail "$scenario scenario"
