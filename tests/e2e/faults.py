# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0

"""Refresh failures as the user sees them: the service's tool fails (or answers garbage) on the next
snapshot, the list shows the error row, and "Retry" brings the inbox back.

A hung tool is ended by the app's 60 s watchdog, which nothing outside the app can shorten; that
case is covered by the live link's own tests and left out here."""

import os
import time

from notch_e2e import App, Service, click_on, fail, move_to, run, sized, step, wait_for_surface

LIST = (440, 402)

FAULTS = [
    # (what the service makes the next snapshot do, text the error row must contain)
    ({"mode": "exit", "status": 1, "text": "The inbox service is down for maintenance.\n"},
     "The inbox service is down for maintenance."),
    ({"mode": "non-json"}, None),
]


def error_message(app):
    """The text of the error row: the node just before its Retry button."""
    previous = None
    for name, node in app.shown():
        if name == "Retry" and node.getRoleName() == "push button":
            return previous
        previous = name
    return None


def scenario():
    service = Service(os.environ["E2E_SERVICE_URL"])
    app = App()

    step("open the live inbox and keep it open")
    wait_for_surface("the collapsed strip", lambda e: e[1] == 0 and e[3] == 24, timeout=15)
    move_to(960, 12)
    wait_for_surface("the list to open", sized(*LIST), timeout=3)
    click_on(app.wait(prefix="Tavrin, "), dx=-150)
    time.sleep(0.7)  # the single click counts once the double-click interval has passed
    app.wait(prefix="Mira Ostrova, ")
    if app.find(name="Retry") is not None:
        fail("the error row shows before anything failed")

    for n, (fault, expected) in enumerate(FAULTS):
        step(f"the next snapshot fails ({fault['mode']}): the error row shows")
        service.dev("POST", "/faults", {**fault, "command": "snapshot"})
        # A change at the service makes the app refresh through its sync hint.
        sender = f"Faulty Sender {n}"
        service.dev("POST", "/messages", {"sender": sender, "subject": f"Arrives after retry {n}", "body": "Hello"})
        retry = app.wait(name="Retry", role="push button", timeout=5)
        message = error_message(app)
        print(f"   error row: {message!r}", flush=True)
        if not message or (expected is not None and expected not in message):
            fail(f"the error row reads {message!r}")
        if app.find(prefix=f"{sender}, ") is not None:
            fail("the message of the failed snapshot shows")
        if service.dev("GET", "/state")["faults"]:
            fail("the fault was not taken by the app's snapshot")

        step("Retry brings the inbox back")
        service.dev("DELETE", "/calls")
        click_on(retry)
        app.wait(prefix=f"{sender}, ", timeout=5)
        app.wait_gone(name="Retry", timeout=3)
        if message in app.names():
            fail("the error text stays after a good refresh")
        if not service.calls("snapshot"):
            fail("Retry took no snapshot")


if __name__ == "__main__":
    run(scenario)
