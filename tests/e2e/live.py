# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0

"""The app against the local service, in a temporary HOME signed in to it: the seeded inbox, an
arrival through a sync hint, reading, replying and focusing, each checked where it lands: on the
screen and at the service; and the focused message read back by an agent through mcp-bridge."""

import json
import os
import subprocess
import time

from notch_e2e import (App, Service, click_on, fail, key, move_to, run, sized, step, text_of, type_text,
                       wait_for_surface, wait_until)

LIST = (440, 402)


def card_for(app, message):
    return app.find(prefix=f"{message['sender']}, ", role="push button")


def scenario():
    service = Service(os.environ["E2E_SERVICE_URL"])
    app = App()
    account = service.snapshot()["account"]
    me = account["name"] if "name" in account else None

    step("starts collapsed; hovering the strip opens the list; a click keeps it open")
    wait_for_surface("the collapsed strip", lambda e: e[1] == 0 and e[3] == 24, timeout=15)
    move_to(960, 12)
    wait_for_surface("the list to open", sized(*LIST), timeout=3)
    click_on(app.wait(prefix="Tavrin, "), dx=-150)
    # The single click counts once the double-click interval (400 ms) has passed.
    time.sleep(0.7)

    step("the first snapshot shows the seeded inbox")
    snapshot = service.snapshot()
    personal = [m for m in snapshot["messages"] if m["scopeId"] == "personal"]
    threads = {}
    for m in personal:  # newest first
        threads.setdefault(m["conversationId"], []).append(m)
    for conversation, messages in threads.items():
        newest_other = next((m for m in messages if m["sender"] != me), messages[0])
        card = app.wait(prefix=f"{newest_other['sender']}, ")
        if newest_other["subject"] not in card.name:
            fail(f"the card of {conversation} reads {card.name!r}")
        if len(messages) > 1 and f"· {len(messages)} messages" not in card.name:
            fail(f"the card of {conversation} does not count its {len(messages)} messages: {card.name!r}")
    unread = sum(1 for m in snapshot["messages"] if m["unread"])
    app.wait(name=f"Tavrin, {unread} unread messages across inboxes")

    step("a message injected at the service shows within a second")
    before = time.time() * 1000
    injected = service.dev("POST", "/messages", {"sender": "Noor Haddad", "subject": "Lunch at noon",
                                                 "body": "Are you free for lunch at noon?"})["message"]
    shown_at = time.monotonic()
    card = wait_until("the injected message's card", lambda: card_for(app, injected), timeout=1.0, interval=0.02)
    print(f"   shown {1000 * (time.monotonic() - shown_at):.0f} ms after the service answered", flush=True)
    if injected["subject"] not in card.name or "Unopened message" not in card.name:
        fail(f"the new card reads {card.name!r}")
    if not [c for c in service.calls("snapshot") if c["at"] >= before]:
        fail("no snapshot was taken after the injection")

    step("opening it marks it read at the service")
    service.dev("DELETE", "/calls")
    click_on(card)
    app.wait(name=injected["subject"], role="heading")
    wait_until("the service to record it read", lambda: service.message(injected["id"])["unread"] is False, timeout=3)
    reads = [c["argv"] for c in service.calls("read")]
    if reads != [["read", "--provider", "x", "--message", injected["id"]]]:
        fail(f"the reads at the service were {reads}")

    step("a reply typed and sent with Ctrl-Return is created at the service and confirmed in the reader")
    field = app.wait(name="Reply", role="text")
    click_on(field)
    reply_text = "Yes, noon works"
    type_text(reply_text)
    wait_until("the typed draft", lambda: text_of(field) == reply_text, timeout=3)
    key("ctrl+Return")

    def created():
        return next((m for m in service.snapshot()["messages"]
                     if m["body"] == reply_text and m["replyTo"] == injected["messageId"]), None)
    sent = wait_until("the reply at the service", created, timeout=5)
    if sent["scopeId"] != "personal" or sent["conversationId"] != injected["conversationId"]:
        fail(f"the reply landed in {sent['scopeId']}/{sent['conversationId']}")
    # The confirmed row carries the message's own focus button (a pending row has none, see the team
    # reply below), and exactly one row shows the reply once the pending one is dropped.
    app.wait(name=f"Focus message from {sent['sender']}: {sent['subject']}", timeout=5)
    rows = lambda: sum(1 for n in app.names() if n == reply_text)
    original = sum(1 for n in app.names() if n == injected["body"])
    wait_until("one row for the reply", lambda: rows() == original, timeout=3)
    if text_of(field) != "":
        fail(f"the composer still holds {text_of(field)!r}")

    step("a message focused in the notch is what the agent reads through mcp-bridge")
    click_on(app.wait(name=f"Focus message from {injected['sender']}: {injected['subject']}"))
    app.wait(name=f"Unfocus message from {injected['sender']}: {injected['subject']}")
    wait_until("the service to record the focus", lambda: service.message(injected["id"])["focused"], timeout=3)
    asked = subprocess.run(["node", os.path.join(os.path.dirname(__file__), "ask-focused.mjs"), service.url,
                            os.environ["E2E_BRIDGE"], injected["id"]], capture_output=True, text=True, timeout=30)
    if asked.returncode != 0:
        fail(f"the agent could not ask: {asked.stderr.strip()}")
    answer = json.loads(asked.stdout)
    if not answer["focused"] or answer["focused"][0]["id"] != injected["id"]:
        fail(f"the agent's focused messages start with {answer['focused'][:1]}")
    if answer["read"]["body"] != injected["body"]:
        fail(f"the agent read {answer['read']!r}")

    step("a reply in a team that reviews replies shows pending, then as the message once the review passes")
    click_on(app.wait(name="Back to inbox"))
    click_on(app.wait(name="Personal inbox", role="push button"))
    click_on(app.wait(prefix="Harbor research · ", role="menu item"))
    app.wait(name="Harbor research", role="push button")
    notes = next(m for m in service.snapshot()["messages"] if m["scopeId"] == "team-harbor" and m["kind"] == "inbox")
    click_on(app.wait(prefix=f"{notes['sender']}, "))
    app.wait(name=notes["subject"], role="heading")
    field = app.wait(name="Reply", role="text")
    click_on(field)
    team_text = "Thanks, reading them now"
    type_text(team_text)
    wait_until("the typed draft", lambda: text_of(field) == team_text, timeout=3)
    key("ctrl+Return")
    held = wait_until("the reply held for review at the service",
                      lambda: next((r for r in service.dev("GET", "/state")["quarantined"] if r["body"] == team_text), None),
                      timeout=5)
    # Pending: the row shows the text and the verdict, and has no message of its own to focus yet.
    app.wait(name="Sent · awaiting review", timeout=5)
    app.wait(name=team_text)
    own_focus = f"Focus message from {held['sender']}: {held['subject']}"
    if app.find(name=own_focus) is not None:
        fail("the pending row already has a message to focus")
    service.dev("POST", "/review", {"id": held["id"]})
    app.wait(name=own_focus, timeout=5)
    app.wait_gone(name="Sent · awaiting review", timeout=3)
    original = sum(1 for n in app.names() if n == notes["body"])
    wait_until("one row for the reply", lambda: sum(1 for n in app.names() if n == team_text) == original, timeout=3)


if __name__ == "__main__":
    run(scenario)
