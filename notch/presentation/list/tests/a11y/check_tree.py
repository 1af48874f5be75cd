# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0

"""What a screen-reader user gets from the list views: reads the accessibility tree of the preview
window over AT-SPI, checks names, descriptions and actions, and drives controls by their Press action."""

import subprocess
import sys
import time

import pyatspi


def find_app(name, timeout=10.0):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    sys.exit(f"FAIL: application {name} never reached the accessibility bus")


def nodes(root):
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        yield node
        for i in range(node.childCount):
            stack.append(node.getChildAtIndex(i))


def shown(root):
    """Names and descriptions of every showing node."""
    result = {}
    for node in nodes(root):
        try:
            if node.name and node.getState().contains(pyatspi.STATE_SHOWING):
                result[node.name] = node
        except Exception:
            pass
    return result


def expect(cond, message):
    if not cond:
        sys.exit("FAIL: " + message)


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            return
    sys.exit(f"FAIL: {node.name} has no Press action")


def wait_for(app, name, present=True, timeout=5.0):
    end = time.time() + timeout
    while time.time() < end:
        if (name in shown(app)) == present:
            return shown(app)
        time.sleep(0.1)
    sys.exit(f"FAIL: {name!r} {'never appeared' if present else 'never went away'}")


app = find_app(sys.argv[1])
tree = wait_for(app, "Collapse inbox")

for name, description in [
    ("Tavrin, 4 unread messages across inboxes", "Click to keep open. Double-click to collapse."),
    ("2 unread Personal inbox, 2 in other inboxes", "Unread messages by inbox"),
    ("Personal inbox", "Switch personal or team inbox"),
    ("Message labels: All labels", "Filter by label: All labels"),
    ("Focus message from Tomas Reed: Coffee next week?", "Not focused. Focus for agent context"),
]:
    expect(name in tree, f"{name!r} is not in the tree")
    expect(tree[name].description == description, f"{name!r} reads {tree[name].description!r}")

for name in ["Search messages", "Collapse inbox", "Filter messages", "Inbox", "Focused 0",
             "Tomas Reed, Unopened message, Coffee next week?, Needs response", "Unopened message"]:
    expect(name in tree, f"{name!r} is not in the tree")
# Controls of other scopes and phases stay out of the way.
for name in ["DMs", "Retry", "Clear", "Change label for Coffee next week?: Needs response", "You're all caught up"]:
    expect(name not in tree, f"hidden {name!r} is in the tree")

# Press actions do what a click does.
press(tree["Search messages"])
wait_for(app, "Close search")
press(shown(app)["Close search"])
wait_for(app, "Search messages")

press(tree["Focus message from Tomas Reed: Coffee next week?"])
tree = wait_for(app, "Unfocus message from Tomas Reed: Coffee next week?")
expect(tree["Unfocus message from Tomas Reed: Coffee next week?"].description.startswith("Focused."),
       "the focus button does not report its state")
wait_for(app, "Focused 1")

press(shown(app)["Focused 1"])
wait_for(app, "Inbox")
press(shown(app)["Inbox"])

# The keyboard reaches every control in reading order: Tab forward, Shift+Tab back.
def focused(app):
    for node in nodes(app):
        try:
            if node.getState().contains(pyatspi.STATE_FOCUSED) and node.name:
                return node.name
        except Exception:
            pass
    return None


def key(name):
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
    time.sleep(0.25)


# Keyboard input goes to the window under the pointer (no window manager here).
subprocess.run(["xdotool", "mousemove", "280", "470"], check=True)
order = []
for _ in range(9):
    key("Tab")
    order.append(focused(app))
print("Tab order:", order)
expected = ["2 unread Personal inbox, 2 in other inboxes", "Personal inbox", "Search messages", "Collapse inbox",
            "Inbox", "Focused 1", "Message labels: All labels", "Filter messages"]
start = order.index(expected[0]) if expected[0] in order else -1
expect(start >= 0 and order[start:start + len(expected)] == expected, f"Tab goes {order}")
after = order[start + len(expected)] if start + len(expected) < len(order) else None
# Then the cards, the focused one first (it was focused above).
expect(after is not None and after.startswith("Tomas Reed, "), f"after the filters Tab goes to {after!r}")
key("shift+Tab")
expect(focused(app) == "Filter messages", f"Shift+Tab goes to {focused(app)!r}")
# Return presses the focused control: the filter menu opens.
key("Return")
wait_for(app, "All messages")
key("Escape")

print("accessibility tree ok")
