# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0

"""The notch's XWayland form (a Wayland session without layer shell, as under GNOME), on the private X
server: an unmanaged window hanging right under the top bar, taking clicks only on the surface, going
by its own pointer events."""

import os
import subprocess
import time

from notch_e2e import Failure, black_extent, fail, near, run, step, wait_for_surface, wait_until

SCREEN_W = 1920
BAR = 32
# How long a wait for the app may take: it slows down a lot on a loaded machine, and a wait for a
# condition ends as soon as it holds.
SLOW = 30


def presses():
    with open(os.path.join(os.environ["E2E_TMP"], "recorder.log")) as f:
        return [line.split()[1:] for line in f if line.startswith("press")]


def warp(x, y):
    # A jump: the panel's own enter and leave events must see it (raw motion would not).
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)


def click_at(x, y):
    warp(x, y)
    time.sleep(0.1)
    subprocess.run(["xdotool", "click", "1"], check=True)
    time.sleep(0.2)


def scenario():
    step("the open notch hangs under the top bar, centred, as an unmanaged window")
    opened = wait_for_surface("the open notch under the bar",
                              lambda e: e[1] == BAR and e[2] == 440 and e[3] == 402, 2 * SLOW)
    if not near(opened[0] + opened[2] / 2, SCREEN_W / 2, 1):
        fail(f"the notch is at {opened}, not centred")
    tree = subprocess.run(["xwininfo", "-root", "-tree"], check=True, capture_output=True, text=True).stdout
    ids = [line.split()[0] for line in tree.splitlines() if '"Tavrin Notch": ("tavrin-notch"' in line]
    if not ids:
        fail("no notch window on the X server")
    info = subprocess.run(["xwininfo", "-id", ids[0]], check=True, capture_output=True, text=True).stdout
    if "Override Redirect State: yes" not in info:
        fail("the notch window is managed by the window manager")
    # GNOME lets clicks through an X window only outside its bounds: once the surface settled, the
    # window covers just the surface and the hover margins (6 px open) on its sides and bottom.
    def window_rect():
        out = subprocess.run(["xwininfo", "-id", ids[0]], check=True, capture_output=True, text=True).stdout
        value = {k: int(line.split(":")[1]) for line in out.splitlines()
                 for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
                 if line.strip().startswith(k + ":")}
        return (value["Absolute upper-left X"], value["Absolute upper-left Y"], value["Width"], value["Height"])
    x, y, w, h = opened
    fitted = (x - 6, y, w + 12, h + 6)
    wait_until(f"the notch window to fit the open surface ({fitted})", lambda: window_rect() == fitted, SLOW)

    step("clicks on the surface stay in it; beside and below it they reach the window below")
    x, y, w, h = opened
    # Clicks on X windows are seen on XWayland too: the first one outside closes the open notch.
    cases = [("on the surface", x + w // 2, y + h - 25, False),
             ("left of the surface", x - 30, y + 100, True),
             ("below the surface", x + w // 2, y + h + 40, True)]
    for what, px, py, reaches in cases:
        click_at(px, py)

        def pressed():
            # The window below covers the screen from its top-left corner, so it reports screen positions.
            return [px, py] in [[int(v) for v in p] for p in presses()]
        # A click meant for the window below may be slow to arrive; one that must not arrive had its
        # moment in click_at.
        got = pressed()
        if reaches and not got:
            try:
                got = wait_until("the click to reach the window below", pressed, SLOW)
            except Failure:
                got = False
        if got != reaches:
            fail(f"a click {what} ({px}, {py}) {'did not reach' if reaches else 'reached'} the window below "
                 f"(it saw {presses()})")

    step("the click outside closed it; hover opens it; a jump out closes it")
    collapsed = wait_for_surface("the notch to close", lambda e: e[1] == BAR and e[3] < 60, SLOW)
    cx, cy, cw, ch = collapsed
    wait_until("the notch window to fit the collapsed surface",
               lambda: abs(window_rect()[2] - cw - 6) <= 1 and window_rect()[3] == ch + 3, SLOW)
    warp(900, 900)
    # The demo's arrival holds the notch open from 3 s to 7 s after launch.
    time.sleep(max(0.0, 7.5 - (time.monotonic() - START)))
    cx, cy, cw, ch = black_extent() or collapsed
    warp(cx + cw // 2, cy + ch // 2)
    wait_for_surface("hover to open the notch", lambda e: e[3] > 200, SLOW)
    warp(900, 900)
    wait_for_surface("the jump out to close the notch", lambda e: e[3] < 60, SLOW)


START = time.monotonic()
run(scenario)
