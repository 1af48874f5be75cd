# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0

"""What a user of the notch sees and does, from outside the app: screenshots of the X server, the
pointer and keyboard through xdotool (relative moves only: a warp makes no raw pointer events), and
the accessibility tree over AT-SPI, the way a screen reader reads it. Runs under /usr/bin/python3
(pyatspi comes from Debian)."""

import json
import os
import subprocess
import sys
import time
import urllib.request

import pyatspi

class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


def step(text):
    print(f"-- {text}", flush=True)


def wait_until(what, predicate, timeout=5.0, interval=0.05):
    """Polls until predicate() returns something truthy; returns it."""
    end = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = predicate()
        except Failure:
            last = None
        if last:
            return last
        if time.monotonic() >= end:
            fail(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def hold(what, predicate, seconds):
    """Checks that predicate() stays true for the whole period."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not predicate():
            fail(what)
        time.sleep(0.05)


# --- screen ---------------------------------------------------------------------------------

# Prints the whole screen as a binary PPM; a Wayland run sets its compositor's tool here.
SCREENSHOT = ["import", "-window", "root", "-depth", "8", "ppm:-"]


def screenshot_ppm():
    return subprocess.run(SCREENSHOT, check=True, capture_output=True).stdout


class Shot:
    """One screenshot of the root window, as RGB rows."""

    def __init__(self):
        ppm = screenshot_ppm()
        # P6 header: magic, width, height, maxval, each followed by whitespace.
        fields, pos = [], 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not ppm[pos:pos + 1].isspace():
                pos += 1
            fields.append(ppm[start:pos])
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[pos + 1:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def black_extent(self, limit=8, rows=730):
        """Bounding box (x, y, w, h) of the near-black pixels: the notch surface. Its shadow is only
        28 % black and blurred, so it never counts. The panel is 720 high, so only the top rows."""
        dark = bytes(0 if v <= limit else 1 for v in range(256))
        w = self.width
        min_x, min_y, max_x, max_y = w, self.height, -1, -1
        for y in range(min(rows, self.height)):
            row = self.data[y * w * 3:(y + 1) * w * 3]
            # A pixel is black when all three channels are: OR the per-channel maps together.
            combined = (int.from_bytes(row[0::3].translate(dark), "big")
                        | int.from_bytes(row[1::3].translate(dark), "big")
                        | int.from_bytes(row[2::3].translate(dark), "big")).to_bytes(w, "big")
            first = combined.find(0)
            if first < 0:
                continue
            min_x, max_x = min(min_x, first), max(max_x, combined.rfind(0))
            min_y, max_y = min(min_y, y), y
        if max_x < 0:
            return None
        return (min_x, min_y, max_x - min_x + 1, max_y - min_y + 1)

    def bright_pixels(self, box, floor=130):
        x0, y0, w, h = box
        result = []
        for y in range(max(0, y0), min(self.height, y0 + h)):
            for x in range(max(0, x0), min(self.width, x0 + w)):
                p = self.pixel(x, y)
                if max(p) >= floor:
                    result.append(p)
        return result


def black_extent():
    return Shot().black_extent()


def wait_for_surface(what, test, timeout=5.0):
    """Waits until the surface's extent passes test(extent); returns the extent."""
    def check():
        extent = black_extent()
        return extent if extent is not None and test(extent) else None
    return wait_until(what, check, timeout)


def sized(width, height, tolerance=2):
    return lambda e: near(e[2], width, tolerance) and near(e[3], height, tolerance)


def text_colour(pixels):
    """Says "pink" or "white" for the text pixels of a small label, else None. The glyph cores decide:
    white text at 85 % is an even grey (about 202), the focus pink at 85 % is about (188, 145, 155);
    sub-pixel fringes are red or blue, never both above green, so they count as neither."""
    pink = sum(1 for r, g, b in pixels if r - g >= 25 and b - g >= 5)
    white = sum(1 for r, g, b in pixels if min(r, g, b) >= 170 and max(r, g, b) - min(r, g, b) <= 15)
    if pink > white:
        return "pink"
    if white > 0 and pink == 0:
        return "white"
    return None


def near(a, b, tolerance=2):
    return abs(a - b) <= tolerance


# --- pointer and keyboard -------------------------------------------------------------------

def pointer():
    out = subprocess.run(["xdotool", "getmouselocation", "--shell"], check=True, capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"])


def move_to(x, y, steps=4):
    """Moves like a hand does, in a few relative steps, so the app sees real motion events."""
    for i in range(steps):
        cx, cy = pointer()
        remaining = steps - i
        dx, dy = (x - cx) // remaining if remaining > 1 else x - cx, (y - cy) // remaining if remaining > 1 else y - cy
        if dx or dy:
            subprocess.run(["xdotool", "mousemove_relative", "--", str(dx), str(dy)], check=True)
        time.sleep(0.02)
    if pointer() != (x, y):
        fail(f"the pointer is at {pointer()}, not at {(x, y)}")


def click(button=1):
    subprocess.run(["xdotool", "click", str(button)], check=True)


def key(*names):
    subprocess.run(["xdotool", "key", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)


# --- accessibility tree ---------------------------------------------------------------------

class App:
    def __init__(self, name="tavrin-notch", timeout=20.0):
        def found():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.name == name:
                    return app
            return None
        self.root = wait_until(f"{name} on the accessibility bus", found, timeout, 0.2)

    def nodes(self):
        stack = [self.root]
        while stack:
            node = stack.pop()
            if node is None:
                continue
            yield node
            try:
                count = node.childCount
            except Exception:
                continue
            for i in reversed(range(count)):
                stack.append(node.getChildAtIndex(i))

    def shown(self):
        """Every named node that is showing, in tree order: (name, node)."""
        result = []
        for node in self.nodes():
            try:
                if node.name and node.getState().contains(pyatspi.STATE_SHOWING):
                    result.append((node.name, node))
            except Exception:
                pass
        return result

    def names(self):
        return [name for name, _ in self.shown()]

    def find(self, name=None, prefix=None, role=None):
        for n, node in self.shown():
            if (name is not None and n == name) or (prefix is not None and n.startswith(prefix)):
                if role is None or node.getRoleName() == role:
                    return node
        return None

    def wait(self, name=None, prefix=None, role=None, timeout=5.0):
        label = name if name is not None else prefix + "..."
        return wait_until(f"{label!r} to show", lambda: self.find(name, prefix, role), timeout)

    def wait_gone(self, name=None, prefix=None, timeout=5.0):
        label = name if name is not None else prefix + "..."
        wait_until(f"{label!r} to go away", lambda: self.find(name, prefix) is None, timeout)


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def centre(node):
    x, y, w, h = extents(node)
    return x + w // 2, y + h // 2


def click_on(node, dx=0, dy=0):
    x, y = centre(node)
    move_to(x + dx, y + dy)
    time.sleep(0.05)
    click()


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


# --- the local service ----------------------------------------------------------------------

class Service:
    def __init__(self, url):
        self.url = url.rstrip("/")

    def dev(self, method, route, body=None):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.url + "/dev" + route, data=data, method=method,
                                     headers={"content-type": "application/json"})
        with urllib.request.urlopen(req, timeout=10) as res:
            return json.loads(res.read() or b"null")

    def snapshot(self):
        return self.dev("GET", "/state")["snapshot"]

    def message(self, ident):
        for m in self.snapshot()["messages"]:
            if m["id"] == ident:
                return m
        return None

    def calls(self, command=None):
        calls = self.dev("GET", "/calls")["calls"]
        return [c for c in calls if command is None or c["command"] == command]


def run(scenario):
    """Runs a scenario function and turns a failure into a clear message and status 1."""
    try:
        scenario()
    except Failure as e:
        print(f"FAIL: {e}", file=sys.stderr, flush=True)
        keep = os.environ.get("E2E_TMP")
        if keep:
            try:
                with open(f"{keep}/failure.ppm", "wb") as f:
                    f.write(screenshot_ppm())
            except (OSError, subprocess.CalledProcessError):
                pass
        sys.exit(1)
    print("ok", flush=True)
