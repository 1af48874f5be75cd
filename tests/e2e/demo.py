# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0

"""The demo app as a person meets it: open at the top centre, pinned, closed with Escape, opened by
hovering the strip, a card opening the reader, and the launch arrival lighting the strip pink."""

import time

from notch_e2e import (App, Shot, black_extent, click_on, fail, hold, key, move_to, near, run, sized, step,
                       text_colour, wait_for_surface, wait_until)

SCREEN_W = 1920
LIST = (440, 402)  # 400 x 352 of content, 20 of margin each side, 24 of top inset + 26
STRIP = (180, 24)  # 140 of notch width plus 40 for the unread count, 24 of top inset


def centred_at_top(extent):
    x, y, w, _ = extent
    return y == 0 and near(x + w / 2, SCREEN_W / 2, 1)


def count_colour(extent):
    """The colour of the unread count at the trailing end of the collapsed strip."""
    x, y, w, h = extent
    return text_colour(Shot().bright_pixels((x + w - 26, y + 2, 22, h - 4)))


def total_unread(app):
    row = app.find(prefix="Tavrin, ")
    if row is None:
        return None
    return int(row.name.split()[1])


def scenario():
    app = App()

    step("starts open, 440 x 402, at the top centre")
    extent = wait_for_surface("the open surface", sized(*LIST), timeout=15)
    if not centred_at_top(extent):
        fail(f"the surface is at {extent}, not hanging from the top centre")
    app.wait(name="Personal inbox", role="push button")

    step("moving the pointer in and away does not close it: the demo starts pinned")
    move_to(960, 200, steps=2)
    move_to(960, 700, steps=2)
    # After so short a stay an unpinned notch closes 0.12 s after the pointer leaves.
    hold("the pinned notch closed when the pointer left", lambda: (lambda e: e and sized(*LIST)(e))(black_extent()), 0.6)

    step("Escape closes it")
    # The panel takes the keyboard once the user clicks the notch (it does not at launch).
    row = app.wait(prefix="Tavrin, ")
    click_on(row, dx=-150)  # on the title, clear of the unread menu
    # A single click on the row counts once the double-click interval (400 ms) has passed.
    time.sleep(0.7)
    key("Escape")
    strip = wait_for_surface("the collapsed strip", sized(*STRIP))
    if not centred_at_top(strip):
        fail(f"the strip is at {strip}, not at the top centre")

    step("the arrival 3 s after launch lights the strip pink, for a while")
    # The count rolls from the scope's to the total when the strip closes: wait until it settles.
    before = wait_until("a readable count on the strip", lambda: count_colour(strip), timeout=5)
    unread_before = total_unread(app)
    pink = lambda: count_colour(strip) == "pink"
    white = lambda: count_colour(strip) == "white"
    print(f"   the count is {before}", flush=True)
    if before == "white":
        wait_until("the count to turn pink", pink, timeout=8)
        wait_until("one more unread message", lambda: total_unread(app) == unread_before + 1, timeout=6)
    elif before == "pink":
        # Started slowly: the arrival was already showing; it must end.
        wait_until("the count to turn white again", white, timeout=6)
    else:
        fail("the count of the strip is neither white nor pink")

    step("hovering the strip opens it")
    move_to(960, 12)
    wait_for_surface("the list to open under the pointer", sized(*LIST), timeout=3)
    card = app.wait(prefix="Irene Vale, ")

    step("a card click opens the reader")
    subject = "A little direction for the launch"
    if subject not in card.name:
        fail(f"the first card reads {card.name!r}")
    click_on(card)
    app.wait(name="Back to inbox")
    app.wait(name=subject, role="heading")
    app.wait_gone(prefix="Tomas Reed, ")
    # This message is long: the reader grows wider and taller than the list.
    wait_for_surface("the reader size", lambda e: e[2] > LIST[0] and e[3] > LIST[1], timeout=3)


if __name__ == "__main__":
    run(scenario)
