// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtTest
import TavrinNotch
import ListTest

Item {
    id: host
    width: 440
    height: 60

    readonly property color pink: Qt.rgba(237 / 255, 181 / 255, 194 / 255, 1)

    Component {
        id: frameComponent
        Item { height: 60 }
    }

    Component {
        id: rowComponent
        TopRow {
            focusPink: host.pink
            accent: Qt.rgba(0.75, 0.96, 0.48, 1)
            doubleClickInterval: 120
        }
    }

    TestCase {
        name: "TopRow"
        when: windowShown

        function makeRow(inbox) {
            const row = createTemporaryObject(rowComponent, host, { inbox: inbox })
            verify(row)
            return row
        }

        // Text keeps 8-bit colours, so compare as "#aarrggbb".
        function sameColor(a, b) { return String(a) === String(b) }

        function indicatorOf(row) { return findChild(row, "unreadIndicator") }
        function shown(row, name) {
            const item = findChild(row, name)
            return item !== null && item.visible
        }

        function test_indicatorCollapsedAndExpanded() {
            const inbox = Fixture.demoInbox()
            const row = makeRow(inbox)
            const indicator = indicatorOf(row)

            // Collapsed: the total over every inbox, alone in a 16-wide frame.
            compare(findChild(row, "countText").text, "4")
            compare(indicator.width, 16)
            verify(!shown(row, "indicatorHere"))
            verify(!shown(row, "indicatorOther"))
            verify(!shown(row, "rowTitle"))

            // Expanded on the personal inbox: 2 here, 2 in the other inbox, in pink.
            inbox.open()
            compare(indicator.width, 112)
            tryCompare(findChild(row, "countText"), "text", "2")
            verify(shown(row, "indicatorHere"))
            verify(shown(row, "indicatorDot"))
            compare(findChild(row, "indicatorOther").text, "2")
            verify(sameColor(findChild(row, "indicatorOther").color, Qt.rgba(host.pink.r, host.pink.g, host.pink.b, 0.85)))
            tryVerify(() => shown(row, "rowTitle"))
            compare(indicator.Accessible.name, "2 unread Personal inbox, 2 in other inboxes")

            // Every unread message in the current inbox: no dot, no "other".
            const listed = []
            for (let i = 0; i < inbox.visible.count; ++i)
                listed.push(inbox.visible.at(i))
            for (const message of listed)
                inbox.select(message)
            inbox.selectedID = ""
            inbox.switchScope("demo-team-launch")
            compare(inbox.totalUnreadCount, 2)
            tryCompare(findChild(row, "countText"), "text", "2")
            verify(shown(row, "indicatorHere"))
            verify(!shown(row, "indicatorDot"))
            verify(!shown(row, "indicatorOtherWord"))
            compare(indicator.Accessible.name, "2 unread Launch crew, 0 in other inboxes")
            compare(findChild(row, "topRow").Accessible.name, "Tavrin, 2 unread messages across inboxes")
        }

        function test_scopeMenuOrderAndCheckMark() {
            const inbox = Fixture.demoInbox()
            const row = makeRow(inbox)
            const indicator = indicatorOf(row)
            let began = 0
            row.menuBegan.connect(() => began += 1)

            indicator.clicked()
            const menu = indicator.menu
            tryCompare(menu, "opened", true)
            verify(row.menuOpen)
            compare(began, 1)
            // Equal counts sort by name.
            compare(menu.count, 2)
            compare(menu.itemAt(0).text, "Launch crew \u00B7 2 unread")
            compare(menu.itemAt(1).text, "Personal inbox \u00B7 2 unread \u2713")

            menu.itemAt(0).triggered()
            tryCompare(menu, "visible", false)
            verify(!row.menuOpen)
            compare(inbox.filters.scope, "demo-team-launch")
            verify(inbox.view.pinned)
            verify(inbox.view.expanded)

            // Reading a personal message moves the team inbox ahead for good and the check mark follows.
            inbox.switchScope("personal")
            inbox.select(inbox.visible.at(0))
            indicator.clicked()
            tryCompare(menu, "opened", true)
            compare(menu.itemAt(0).text, "Launch crew \u00B7 2 unread")
            compare(menu.itemAt(1).text, "Personal inbox \u00B7 1 unread \u2713")
            menu.close()
        }

        function test_singleClickPinsDoubleClickCollapses() {
            const inbox = Fixture.demoInbox()
            const row = makeRow(inbox)
            const area = findChild(row, "topRow")

            mouseClick(area, 40, area.height / 2)
            verify(!inbox.view.expanded) // waits out the double-click interval
            tryCompare(inbox.view, "expanded", true)
            verify(inbox.view.pinned)

            mouseDoubleClickSequence(area, 40, area.height / 2)
            compare(inbox.view.expanded, false)
            compare(inbox.view.pinned, false)
            wait(row.doubleClickInterval * 2)
            compare(inbox.view.expanded, false) // the double click was not also a single click
        }

        function test_arrivalTurnsTheCountPink() {
            const inbox = Fixture.demoInbox()
            Fixture.setArrivalPeriod(inbox, 400)
            const row = makeRow(inbox)
            const icon = findChild(row, "rowIcon")
            tryCompare(icon, "opacity", 0.7)
            inbox.simulate("demo-team-launch")
            compare(findChild(row, "countText").text, "5")
            tryVerify(() => sameColor(findChild(row, "countText").color,
                                      Qt.rgba(host.pink.r, host.pink.g, host.pink.b, 0.85)))
            tryCompare(icon, "opacity", 1)
            // The count turns white again when the arrival period ends.
            tryVerify(() => sameColor(findChild(row, "countText").color, Qt.rgba(1, 1, 1, 0.85)))
        }

        function test_rowAbsentWhenCollapsedWithNothingUnread() {
            const inbox = Fixture.liveInbox()
            const row = makeRow(inbox)
            compare(row.implicitHeight, 0)
            verify(!findChild(row, "topRow").visible)
            inbox.open()
            compare(row.implicitHeight, inbox.view.topInset + 10)
            verify(findChild(row, "topRow").visible)
        }

        function test_stripStaysWithoutTrayAndShowsTheError() {
            const inbox = Fixture.liveInbox()
            inbox.view.topInset = 24
            inbox.view.notchWidth = 140
            const row = createTemporaryObject(rowComponent, host, { inbox: inbox,
                                                                    geometry: Fixture.geometryFor(inbox, true) })
            // Nothing unread: the strip is there to be found, with the icon and no count.
            compare(row.implicitHeight, 24)
            verify(findChild(row, "topRow").visible)
            verify(shown(row, "rowIcon"))
            verify(!shown(row, "unreadIndicator"))
            verify(!shown(row, "stripMessage"))

            const error = "Could not read the Tavrin configuration file /home/u/.config/tavrin/notch.json: No such file or directory."
            Fixture.setConnectionError(inbox, error)
            verify(shown(row, "stripMessage"))
            compare(findChild(row, "stripMessage").text, error)
            compare(findChild(row, "stripMessage").color, ListRules.orange)
            compare(findChild(row, "topRow").tip, error)

            // Open, the list has the error row; the strip's message goes.
            inbox.open()
            verify(!shown(row, "stripMessage"))
            verify(shown(row, "unreadIndicator"))
            compare(findChild(row, "topRow").tip, "Click to keep open. Double-click to collapse.")
        }

        // Collapsed, the row's tooltip hangs below the strip; open, it sits in the row between the
        // title and the counts, clear of the header below.
        function test_rowTipCoversNothing() {
            const inbox = Fixture.demoInbox()
            inbox.view.topInset = 24
            const row = makeRow(inbox)
            const tip = findChild(row, "toolTip")
            const bar = findChild(row, "topRow")
            compare(tip.openY, bar.height + 4)
            inbox.open()
            const title = findChild(row, "rowTitle")
            const counts = findChild(row, "indicatorLabel")
            tryCompare(row, "implicitHeight", 34)
            verify(tip.openX >= title.mapToItem(bar, title.width, 0).x)
            verify(tip.openX + tip.width <= counts.mapToItem(bar, 0, 0).x, tip.openX + tip.width + " over the counts")
            verify(tip.openY >= 0 && tip.openY + tip.height <= bar.height + 9, "below the row: " + (tip.openY + tip.height))
        }

        // While the surface widens on opening, the row keeps its collapsed layout; the open one comes
        // when the surface has its open width. No frame shows the open row squeezed into the strip.
        function test_openLayoutWaitsForTheOpenWidth() {
            const inbox = Fixture.demoInbox()
            inbox.view.topInset = 24
            inbox.view.notchWidth = 140
            const frame = createTemporaryObject(frameComponent, host, { width: 180 })
            const row = createTemporaryObject(rowComponent, frame, { inbox: inbox,
                                                                     geometry: Fixture.geometryFor(inbox, false) })
            const indicator = indicatorOf(row)
            inbox.open()
            verify(!row.layoutExpanded)
            compare(indicator.width, 16)
            verify(!shown(row, "indicatorHere"))
            verify(!shown(row, "rowTitle"))
            frame.width = 300 // mid-animation
            verify(!row.layoutExpanded)
            frame.width = 440 // the list's open width
            verify(row.layoutExpanded)
            compare(indicator.width, 112)
            verify(shown(row, "indicatorHere"))
            // Closing turns the layout at once, whatever the width.
            inbox.close()
            verify(!row.layoutExpanded)
            compare(indicator.width, 16)
        }

        function test_reduceMotionCrossFadesTheCount() {
            const inbox = Fixture.demoInbox()
            const row = makeRow(inbox)
            const count = findChild(row, "countText")

            inbox.simulate("personal")
            verify(count.y > 0) // rolls up from below
            tryCompare(count, "y", 0)

            row.reduceMotion = true
            inbox.simulate("personal")
            compare(count.y, 0)
            verify(count.opacity < 1) // fades in where it stands
            tryCompare(count, "opacity", 1)
        }
    }
}
