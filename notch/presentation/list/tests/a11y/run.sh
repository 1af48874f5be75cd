#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0
# Starts a private X server and accessibility bus, shows the list views and checks their
# accessibility tree. Usage: run.sh PREVIEW_BINARY   (run inside dbus-run-session)
set -euo pipefail
preview=$1
here=$(cd "$(dirname "$0")" && pwd -P)
root=$(cd "$here/../../../../.." && pwd -P)
# shellcheck source=/dev/null
E2E_NO_COMPOSITOR=1 source "$root/tests/e2e/lib.sh"

e2e_start_display
e2e_spawn atspi-bus /usr/libexec/at-spi-bus-launcher --launch-immediately
e2e_spawn atspi-registry /usr/libexec/at-spi2-registryd
sleep 0.5
QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb e2e_spawn preview "$preview"
/usr/bin/python3 "$here/check_tree.py" "$(basename "$preview")" || e2e_fail "accessibility check failed"
