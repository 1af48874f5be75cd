#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0
# Takes the list views' screenshots from the real app in demo mode on a private X server:
# the open list in both inboxes, the scope menu, an empty view and the collapsed strip; with
# --reader also a message and the visualization reader.
# Usage: screenshots.sh [--scale S] [--reader] [BUILD_DIR] [OUT_DIR]
#   (defaults: scale 1, build/debug, docs/screenshots). At scale S the app runs with QT_SCALE_FACTOR=S
#   on the same 1920x1080 screen, so it has 1920/S x 1080/S points, and the shots are S times as large.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
root=$(cd "$here/../../../.." && pwd -P)
scale=1
reader=
while [ $# -gt 0 ]; do
  case $1 in
    --scale) scale=$2; shift 2 ;;
    --reader) reader=1; shift ;;
    *) break ;;
  esac
done
build=${1:-$root/build/debug}
out=${2:-$root/docs/screenshots}
# shellcheck source=/dev/null
source "$root/tests/e2e/lib.sh"

# Points to screen pixels, rounded.
px() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s + 0.5 }'; }
# The open list is 440 points wide at the top centre of the screen.
left=$(awk -v s="$scale" 'BEGIN { printf "%.2f", (1920 / s - 440) / 2 }')
high=$(awk -v s="$scale" 'BEGIN { printf "%d", 1080 / s }')
# A region given in points, from the left edge of the open list: x, y, width, height.
shot() { import -window root -crop "$(px "$4")x$(px "$5")+$(px "$(awk -v l="$left" -v x="$2" 'BEGIN { print l + x }')")+$(px "$3")" +repage "$out/$1.png"; }
crop() { shot "$1" -60 0 560 440; }
# A warped pointer makes no raw motion events, so nudge it after every jump.
at() {
  xdotool mousemove "$(px "$(awk -v l="$left" -v x="$1" 'BEGIN { print l + x }')")" "$(px "$2")"
  xdotool mousemove_relative 1 1
  sleep 0.3
}
click() { at "$1" "$2"; xdotool click 1; sleep 0.8; }

mkdir -p "$out"
e2e_start_display
QT_SCALE_FACTOR=$scale e2e_spawn app "$build/bin/tavrin-notch" --demo
app=$E2E_LAST_PID
sleep 2.5

crop list-personal
click 365 16            # unread indicator: the scope menu
crop scope-menu
click 300 50            # its first item, the team inbox with the most unread
crop list-team
click 153 98            # "Focused" tab of the team inbox
crop list-empty-focused
click 405 56            # collapse
xdotool mousemove 20 "$(px $((high - 40)))"   # away from the surface
xdotool mousemove_relative 5 5
sleep 1.5
shot collapsed-strip 60 0 320 50

if [ -n "$reader" ]; then
  kill "$app"
  QT_SCALE_FACTOR=$scale e2e_spawn app "$build/bin/tavrin-notch" --demo
  app=$E2E_LAST_PID
  sleep 2.5
  click 200 150         # the first message of the personal inbox
  sleep 0.5
  shot reader-detail -170 0 780 "$((high < 720 ? high : 720))"
  kill "$app"
  # As root (containers, CI) the web engine runs only with its sandbox off; never for a normal user.
  if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
  QT_SCALE_FACTOR=$scale e2e_spawn app "$build/bin/tavrin-notch" --demo --visualization-demo
  sleep 5               # the web engine starts with the first visualization
  shot reader-visualization -170 0 780 "$((high < 720 ? high : 720))"
fi
echo "screenshots in $out"
