# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0

"""The notch in a Wayland session, seen from outside: screenshots from the compositor, a virtual
pointer, a window below the notch that reports the presses and the keyboard focus it gets, and the
compositor's own view of its windows. One table of cases; each compositor says how it does each
thing."""

import json
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import notch_e2e as e2e  # noqa: E402
from notch_e2e import fail, hold, step, wait_until  # noqa: E402

TMP = os.environ["E2E_TMP"]
SCREEN_W, SCREEN_H = 1920, 1080
CENTRE_X = SCREEN_W // 2
# Where the pointer rests away from the notch.
AWAY = (300, 950)
POINTER = None
# How long a wait for the app or the compositor may take: both slow down a lot on a loaded machine, and
# a wait for a condition ends as soon as it holds, so a wide limit costs nothing when things are fast.
SLOW = 30


class VirtualInput:
    """Sway's virtual pointer and keyboard: one command a line, answered once the compositor handled it."""

    def __init__(self):
        self.proc = subprocess.Popen([os.environ["E2E_POINTER"], str(SCREEN_W), str(SCREEN_H)],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip() == "ok"

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(5)


class Pointer:
    """The pointer and keyboard of the desktop's input device: "move X Y", "click BUTTON", "key NAME"."""

    def __init__(self, device):
        self.device = device
        self.x, self.y = AWAY
        self.send(f"move {self.x} {self.y}")

    def send(self, command):
        if not self.device.send(command):
            fail(f"the virtual pointer did not take '{command}'")

    def move(self, x, y, steps=4):
        """Glides there in a few steps, as a hand does; steps=1 jumps."""
        x0, y0 = self.x, self.y
        for i in range(1, steps + 1):
            self.send(f"move {round(x0 + (x - x0) * i / steps)} {round(y0 + (y - y0) * i / steps)}")
            time.sleep(0.01)
        self.x, self.y = x, y

    def click(self, button="left"):
        self.send(f"click {button}")

    def close(self):
        self.device.close()


class Recorder:
    """The window below: a plain Wayland window that reports presses and focus on its output."""

    def __init__(self, platform="wayland"):
        env = dict(os.environ, QT_QPA_PLATFORM=platform, QT_WAYLAND_SHELL_INTEGRATION="xdg-shell")
        self.platform = platform
        self.proc = subprocess.Popen([os.environ["E2E_RECORDER"]], stdout=subprocess.PIPE, text=True,
                                     env=env, stderr=open(f"{TMP}/recorder-{platform}.log", "w"))
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        wait_until("the window below to show", lambda: "shown" in self.snapshot(), SLOW)

    def _read(self):
        for line in self.proc.stdout:
            with self.lock:
                self.lines.append(line.strip())

    def snapshot(self):
        with self.lock:
            return list(self.lines)

    def mark(self):
        return len(self.snapshot())

    def since(self, mark):
        return self.snapshot()[mark:]

    def stop(self):
        self.proc.terminate()
        self.proc.wait(5)


class Sway:
    name = "sway"
    # Where the notch hangs: the output's top edge (the layer surface sits above everything).
    top = 0
    # The windows below the notch that clicks must reach.
    below = ["wayland"]
    # A layer surface hands the keyboard back when the pointer leaves it.
    keyboard_back_on_leave = True

    def __init__(self):
        e2e.SCREENSHOT = ["grim", "-t", "ppm", "-"]

    @staticmethod
    def input():
        return VirtualInput()

    @staticmethod
    def clean(shot, pointer):
        """The headless output draws the cursor into the picture: its square is blanked. (Hiding the
        cursor is no way out: sway then takes the pointer focus from the surface under it.)"""
        if pointer is None:
            return
        data = bytearray(shot.data)
        x0 = max(0, pointer.x - 4)
        n = min(36, shot.width - x0)
        for row in range(max(0, pointer.y - 4), min(shot.height, pointer.y + 32)):
            start = (row * shot.width + x0) * 3
            data[start:start + 3 * n] = b"\xff" * (3 * n)
        shot.data = bytes(data)

    def take_keyboard_back(self, pointer):
        pass

    def at_work(self):
        """The desktop shows the window below, and it holds the keyboard."""
        return self.focused_window() == "click-recorder"

    @staticmethod
    def msg(*args):
        out = subprocess.run(["swaymsg", "-r", *args], check=True, capture_output=True, text=True).stdout
        return json.loads(out) if out.strip() else None

    def focused_window(self):
        """The name of the window holding the keyboard, or None (a layer surface or nothing)."""
        def walk(node):
            if node.get("focused") and node.get("type") in ("con", "floating_con"):
                return node.get("name")
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = walk(child)
                if found:
                    return found
            return None
        return walk(self.msg("-t", "get_tree"))

    def app_windows(self):
        """Names of the windows the compositor manages (a layer surface is not one)."""
        names = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                names.append(node.get("name"))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.msg("-t", "get_tree"))
        return names

    def workspace(self, name):
        self.msg(f"workspace {name}")


class Gnome:
    """GNOME Shell answers its screenshot and window lists only to the callers it trusts (the desktop
    portal, its screenshot tool), so this connection takes their names on the run's private bus. Pointer
    and keyboard come from a remote desktop session. The notch runs on XWayland there."""
    name = "gnome"
    below = ["wayland", "xcb"]
    # An unmanaged X window keeps the keyboard until the user clicks elsewhere, as on X11.
    keyboard_back_on_leave = False
    BUTTONS = {"left": 0x110, "right": 0x111, "middle": 0x112}
    KEYS = {"escape": 0xff1b, "super": 0xffeb, "page_down": 0xff56, "page_up": 0xff55}

    def __init__(self):
        import gi
        gi.require_version("GdkPixbuf", "2.0")
        from gi.repository import GdkPixbuf, Gio, GLib
        self.GLib, self.GdkPixbuf = GLib, GdkPixbuf
        self.bus = Gio.DBusConnection.new_for_address_sync(
            os.environ["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        for trusted in ("org.gnome.Screenshot", "org.freedesktop.impl.portal.desktop.gnome"):
            self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                      GLib.Variant("(su)", (trusted, 4)))
        self.session = self.call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                 "org.gnome.Mutter.RemoteDesktop", "CreateSession")[0]
        self.remote("Start")
        self.at = None
        self.workspace_index = 1
        e2e.screenshot_ppm = self.screenshot_ppm
        self.top = 0

    def call(self, dest, path, iface, method, args=None):
        from gi.repository import Gio
        return self.bus.call_sync(dest, path, iface, method, args, None, Gio.DBusCallFlags.NONE, 10000,
                                  None).unpack()

    def remote(self, method, signature=None, *args):
        return self.call("org.gnome.Mutter.RemoteDesktop", self.session,
                         "org.gnome.Mutter.RemoteDesktop.Session", method,
                         self.GLib.Variant(signature, args) if signature else None)

    def key(self, name, down):
        self.remote("NotifyKeyboardKeysym", "(ub)", self.KEYS[name], down)

    def input(self):
        return self

    def send(self, command):
        """The pointer moves by relative steps (absolute ones need a screen cast): first into the
        bottom left corner, away from the top left hot corner, then from where it is."""
        what, *args = command.split()
        if what == "move":
            x, y = int(args[0]), int(args[1])
            if self.at is None:
                self.remote("NotifyPointerMotionRelative", "(dd)", -10000.0, 0.0)
                self.remote("NotifyPointerMotionRelative", "(dd)", 0.0, 10000.0)
                self.at = (0, SCREEN_H - 1)
            self.remote("NotifyPointerMotionRelative", "(dd)", float(x - self.at[0]), float(y - self.at[1]))
            self.at = (x, y)
        elif what == "click":
            self.remote("NotifyPointerButton", "(ib)", self.BUTTONS[args[0]], True)
            self.remote("NotifyPointerButton", "(ib)", self.BUTTONS[args[0]], False)
        elif what == "key":
            self.key(args[0], True)
            self.key(args[0], False)
        else:
            return False
        # The shell has handled everything sent before it answers this.
        self.windows()
        return True

    def close(self):
        self.remote("Stop")

    def screenshot_ppm(self):
        path = f"{TMP}/screenshot.png"
        self.call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
                  "ScreenshotArea", self.GLib.Variant("(iiiibs)", (0, 0, SCREEN_W, 800, False, path)))
        image = self.GdkPixbuf.Pixbuf.new_from_file(path)
        w, h, n = image.get_width(), image.get_height(), image.get_n_channels()
        if image.get_rowstride() != w * n:
            fail("unexpected screenshot layout")
        raw = image.get_pixels()
        rgb = bytearray(w * h * 3)
        for channel in range(3):
            rgb[channel::3] = raw[channel::n]
        return b"P6\n%d %d\n255\n" % (w, h) + bytes(rgb)

    def clean(self, shot, pointer):
        """The black top bar is not the notch."""
        data = bytearray(shot.data)
        data[:self.top * shot.width * 3] = b"\xff" * (self.top * shot.width * 3)
        shot.data = bytes(data)

    def windows(self):
        return self.call("org.gnome.Shell.Introspect", "/org/gnome/Shell/Introspect",
                         "org.gnome.Shell.Introspect", "GetWindows")[0]

    def focused_window(self):
        """The title of the managed window holding the keyboard, or None (the unmanaged notch or nothing)."""
        for window in self.windows().values():
            if window.get("has-focus"):
                return window.get("title")
        return None

    def app_windows(self):
        return [window.get("title") for window in self.windows().values()]

    def take_keyboard_back(self, pointer):
        """A click on the window below gives it the keyboard back."""
        pointer.move(*AWAY, steps=1)
        pointer.click()

    def at_work(self):
        """The session starts in the overview, which holds the keyboard: Escape leaves it."""
        if self.focused_window() != "click-recorder":
            self.send("key escape")
            return False
        # The top bar is black: the notch hangs from its lower edge, and rows above it are no notch.
        shot = e2e.Shot()
        self.top = 0
        while self.top < 100 and max(shot.pixel(SCREEN_W * 3 // 4, self.top)) <= 8:
            self.top += 1
        return True

    def workspace(self, name):
        """Through the desktop's own shortcuts: Super+Page Down and Up."""
        target = int(name)
        while self.workspace_index != target:
            step_key = "page_down" if target > self.workspace_index else "page_up"
            self.key("super", True)
            self.key(step_key, True)
            self.key(step_key, False)
            self.key("super", False)
            self.workspace_index += 1 if target > self.workspace_index else -1
        self.windows()


COMPOSITORS = {"sway": Sway, "gnome": Gnome}
DESK = None


def surface():
    """The black surface's extent in a screenshot, without what the desktop itself draws there."""
    shot = e2e.Shot()
    DESK.clean(shot, POINTER)
    return shot.black_extent()


def wait_for_surface(what, test, timeout=SLOW):
    def check():
        extent = surface()
        return extent if extent is not None and test(extent) else None
    return wait_until(what, check, timeout)


def settled(what, test, timeout=SLOW):
    """The surface's extent once it passes test and has stopped animating (two shots agree)."""
    last = [None]

    def check():
        extent = surface()
        same = extent is not None and extent == last[0] and test(extent)
        last[0] = extent
        return extent if same else None
    try:
        return wait_until(what, check, timeout)
    except e2e.Failure:
        with open(f"{TMP}/unsettled.ppm", "wb") as f:
            f.write(e2e.screenshot_ppm())
        fail(f"timed out waiting for {what}; last seen at {last[0]}")


def centred_at_top(extent):
    x, y, w, _ = extent
    return y == DESK.top and abs((x + w / 2) - CENTRE_X) <= 2


def main():
    global POINTER, DESK
    desk = DESK = COMPOSITORS[os.environ["E2E_COMPOSITOR"]]()
    pointer = POINTER = Pointer(desk.input())
    below = Recorder()
    wait_until("the window below to hold the keyboard", desk.at_work, SLOW, 0.3)

    step("the notch appears at the top centre, open (demo), without taking the keyboard")
    mark = below.mark()
    launched = time.monotonic()
    app = subprocess.Popen([os.environ["E2E_APP"], "--demo"], stdout=open(f"{TMP}/app.log", "w"),
                           stderr=subprocess.STDOUT,
                           env=dict(os.environ, QTWEBENGINE_DISABLE_SANDBOX="1") if os.geteuid() == 0 else None)
    try:
        opened = settled("the open notch at the top centre",
                         lambda e: e[2] > 300 and e[3] > 200 and centred_at_top(e), 2 * SLOW)
        hold(f"the window below keeps the keyboard (held by {desk.focused_window()!r}; it saw {below.since(mark)})",
             lambda: desk.focused_window() == "click-recorder", 0.5)
        if "focus out" in below.since(mark):
            fail("showing the notch took the keyboard from the window below")
        if "Tavrin Notch" in desk.app_windows():
            fail("the notch is an ordinary window of the desktop")

        x, y, w, h = opened

        def open_pinned():
            """Hover opens the notch, a click on its top row pins it: it stays open once the pointer left."""
            pointer.move(CENTRE_X, y + 10, steps=6)
            settled("hover to open the notch", lambda e: e[3] > 200, SLOW)
            pointer.move(x + 30, y + 12, steps=2)
            pointer.click()
            # The top row waits out a double click before it pins (its timer fires late on a busy machine).
            time.sleep(1.5)
            pointer.move(*AWAY, steps=1)
            if settled("the pinned notch to stay open", lambda e: True, SLOW) != opened:
                fail(f"the pinned notch did not stay open when the pointer left it (it is at {surface()})")
        step("clicks outside the drawn surface reach the window below, clicks on it do not")
        cases = [
            ("panel area left of the surface", x - 40, y + 100, True),
            ("panel area right of the surface", x + w + 40, y + 100, True),
            ("panel area below the surface", CENTRE_X, y + h + 60, True),
            # Below the last row: a click there changes nothing in the notch (the top row pins or
            # collapses, the rows open messages).
            ("on the surface", CENTRE_X, y + h - 25, False),
        ]
        for platform in desk.below:
            # Wayland windows first; an X window then covers it (XWayland passes clicks between its
            # own windows by itself, Wayland windows get them only from the desktop).
            target = below if platform == "wayland" else Recorder(platform)
            ordered = cases
            if target is not below:
                wait_until("the X window below to take the keyboard", lambda: "focus in" in target.snapshot(), SLOW)
                # The notch sees clicks on X windows, as on X11: the first one outside closes it, so
                # the click on the surface comes first. The demo's message (3 s to 7 s after launch)
                # has closed it meanwhile.
                time.sleep(max(0.0, launched + 7.5 - time.monotonic()))
                open_pinned()
                ordered = sorted(cases, key=lambda case: case[3])
            for what, px, py, reaches in ordered:
                mark = target.mark()
                pointer.move(px, py)
                pointer.click()

                def pressed():
                    return any(line.startswith("press") for line in target.since(mark))
                # A click meant for the window below may be slow to arrive; one that must not arrive
                # is given a moment to show up.
                if reaches:
                    try:
                        got = wait_until("the click to reach the window below", pressed, SLOW)
                    except e2e.Failure:
                        got = False
                else:
                    time.sleep(0.5)
                    got = pressed()
                if got != reaches:
                    fail(f"a click {what} ({px}, {py}) {'did not reach' if reaches else 'reached'} "
                         f"the {platform} window below (the notch was at {opened}, is at {surface()})")
            if target is not below:
                settled("the click on the X window to close the notch", lambda e: e[3] < 60, SLOW)
                target.stop()
                wait_until("the window below to get the keyboard back",
                           lambda: desk.focused_window() == "click-recorder", SLOW)
                desk.take_keyboard_back(pointer)
                wait_until("the window below to get the keyboard back",
                           lambda: desk.focused_window() == "click-recorder", SLOW)
                open_pinned()
        step("a click into the notch gives it the keyboard")
        pointer.move(CENTRE_X + 60, y + h - 25)
        pointer.click()
        wait_until("the notch to hold the keyboard", lambda: desk.focused_window() is None, SLOW)
        if desk.keyboard_back_on_leave:
            step("leaving the pinned notch gives the keyboard back")
            pointer.move(*AWAY)
            wait_until("the window below to get the keyboard back",
                       lambda: desk.focused_window() == "click-recorder", SLOW)
            if surface() != opened:
                fail("leaving the pinned notch changed it")
        else:
            step("losing the keyboard to the window below closes the pinned notch")
            desk.take_keyboard_back(pointer)
            wait_until("the window below to get the keyboard back",
                       lambda: desk.focused_window() == "click-recorder", SLOW)
            settled("the notch to close", lambda e: e[3] < 60, SLOW)
            pointer.move(CENTRE_X, y + 10, steps=6)
            settled("hover to open the notch", lambda e: e[3] > 200, SLOW)
        step("typed into the notch, Escape closes it")
        pointer.move(CENTRE_X + 60, y + h - 25)
        pointer.click()
        wait_until("the notch to hold the keyboard", lambda: desk.focused_window() is None, SLOW)
        pointer.send("key escape")
        collapsed = settled("Escape to close the notch", lambda e: e[2] < 300 and e[3] < 60, SLOW)
        if not centred_at_top(collapsed):
            fail(f"the collapsed notch is at {collapsed}, not at the top centre")
        desk.take_keyboard_back(pointer)
        wait_until("the window below to get the keyboard back",
                   lambda: desk.focused_window() == "click-recorder", SLOW)

        # The demo's message arrives 3 s after launch and holds the notch open for 4 s: hover closes
        # nothing meanwhile.
        time.sleep(max(0.0, launched + 7.5 - time.monotonic()))
        step("hover opens, without taking the keyboard")
        cx, cy, cw, ch = collapsed
        pointer.move(CENTRE_X, cy + ch // 2, steps=8)
        reopened = settled("hover to open the notch", lambda e: e[3] > 200, SLOW)
        if desk.focused_window() != "click-recorder":
            fail("opening by hover took the keyboard")
        step("a jump out of the open notch closes it and hands the keyboard back")
        pointer.move(CENTRE_X + 60, reopened[1] + reopened[3] - 25, steps=2)
        pointer.click()
        wait_until("the notch to hold the keyboard", lambda: desk.focused_window() is None, SLOW)
        pointer.move(*AWAY, steps=1)
        wait_for_surface("the notch to close after the jump out", lambda e: e[3] < 60, SLOW)
        desk.take_keyboard_back(pointer)
        wait_until("the window below to get the keyboard back",
                   lambda: desk.focused_window() == "click-recorder", SLOW)

        step("the menu is a popup of the notch")
        mark = below.mark()
        pointer.move(CENTRE_X, cy + ch // 2, steps=6)
        settled("hover to open the notch", lambda e: e[3] > 200, SLOW)
        pointer.move(CENTRE_X - reopened[2] // 2 + 30, reopened[1] + 12, steps=2)
        before = e2e.Shot()
        pointer.click("right")
        def menu_shown():
            shot = e2e.Shot()
            # The menu is drawn in the window colour of the dark palette, not the surface's black.
            px, py = pointer.x + 20, pointer.y + 12
            return shot.pixel(px, py) != before.pixel(px, py)
        wait_until("the menu to show", menu_shown, SLOW)
        if any(line.startswith("press") for line in below.since(mark)):
            fail("the right click for the menu reached the window below")
        pointer.move(*AWAY, steps=2)
        pointer.click()
        wait_until("a click elsewhere to dismiss the menu", lambda: not menu_shown(), SLOW)

        step("visible on every workspace")
        desk.workspace("2")
        time.sleep(0.3)
        if surface() is None:
            fail("the notch is not shown on another workspace")
        desk.workspace("1")
    finally:
        app.terminate()
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()
        below.stop()
        pointer.close()


e2e.run(main)
