#!/usr/bin/env bash
# Takes the list views' screenshots from the real app in demo mode on a private X server:
# the open list in both inboxes, the scope menu, an empty view and the collapsed strip.
# Usage: screenshots.sh [BUILD_DIR] [OUT_DIR]   (defaults: build/debug, docs/screenshots)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
root=$(cd "$here/../../../.." && pwd -P)
build=${1:-$root/build/debug}
out=${2:-$root/docs/screenshots}
# shellcheck source=/dev/null
source "$root/tests/e2e/lib.sh"

e2e_start_display
e2e_spawn app "$build/bin/tavrin-notch" --demo
sleep 2.5

# The open surface is 440 wide at the top centre of the 1920-wide screen.
left=740
crop() { import -window root -crop "560x440+$((left - 60))+0" +repage "$out/$1.png"; }
# A warped pointer makes no raw motion events, so nudge it after every jump.
at() { xdotool mousemove "$((left + $1))" "$2"; xdotool mousemove_relative 1 1; sleep 0.3; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.8; }

mkdir -p "$out"
crop list-personal
click 365 16            # unread indicator: the scope menu
crop scope-menu
click 300 50            # its first item, the team inbox with the most unread
crop list-team
click 153 98            # "Focused" tab of the team inbox
crop list-empty-focused
click 405 56            # collapse
at -400 600
xdotool mousemove_relative 5 5
sleep 1.5
import -window root -crop "320x50+800+0" +repage "$out/collapsed-strip.png"
echo "screenshots in $out"
