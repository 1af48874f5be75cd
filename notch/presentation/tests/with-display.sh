#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0
# Runs one command on a private X server (no compositor), then stops the server.
# Usage: with-display.sh COMMAND [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
root=$(cd "$here/../../.." && pwd -P)
# shellcheck source=/dev/null
E2E_NO_COMPOSITOR=1 source "$root/tests/e2e/lib.sh"
e2e_start_display
status=0
"$@" || status=$?
exit "$status"
