// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls
import QtTest
import TavrinNotch
import ListTest

Item {
    id: host
    width: 400
    height: 352

    readonly property color pink: Qt.rgba(237 / 255, 181 / 255, 194 / 255, 1)

    Component {
        id: contentComponent
        InboxListContent {
            focusPink: host.pink
            accent: Qt.rgba(0.75, 0.96, 0.48, 1)
        }
    }

    TestCase {
        name: "InboxListContent"
        when: windowShown

        function makeContent(inbox) {
            const content = createTemporaryObject(contentComponent, host, { inbox: inbox })
            verify(content)
            return content
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, "no item named " + name)
            return found
        }

        // The cards on screen, in list order.
        function cards(content) {
            const list = child(content, "messageList")
            list.forceLayout()
            const result = []
            for (let i = 0; i < list.count; ++i) {
                const card = list.itemAtIndex(i)
                if (card)
                    result.push(card)
            }
            return result
        }

        function cardFor(content, subject) {
            for (const card of cards(content)) {
                if (card.subject === subject)
                    return card
            }
            fail("no card for " + subject)
        }

        function menuTexts(menu) {
            const texts = []
            for (let i = 0; i < menu.count; ++i) {
                const item = menu.itemAt(i)
                if (item.subMenu)
                    texts.push("submenu " + item.subMenu.title)
                else if (item.text !== undefined)
                    texts.push(item.text)
                else
                    texts.push("-")
            }
            return texts
        }

        function openMenu(button) {
            button.clicked()
            tryCompare(button.menu, "opened", true)
            return button.menu
        }

        function test_tabsAndFilterMenuPerScope() {
            const inbox = Fixture.demoInbox()
            const content = makeContent(inbox)
            const tabDirect = child(content, "tabDirect")
            const filterButton = child(content, "filterButton")

            // Personal: no direct conversations, so no "DMs" tab and no kinds.
            verify(!tabDirect.visible)
            let menu = openMenu(filterButton)
            compare(menuTexts(menu), ["All messages", "Unread (2)", "Spam (1)"])
            menu.close()
            tryCompare(menu, "visible", false)

            inbox.switchScope("demo-team-launch")
            verify(tabDirect.visible)
            compare(tabDirect.text, "DMs")
            menu = openMenu(filterButton)
            compare(menuTexts(menu), ["All messages", "Unread (2)", "Needs review (1)", "-", "submenu Conversations"])
            // The menu ends inside the list's area, even with the team tabs and a long label before it
            // (the window here is no wider than the list; the panel's is, and would not keep it inside).
            inbox.filters.label = "Introductions & opportunities"
            tryVerify(() => filterButton.mapToItem(content, 0, 0).x + menu.width > content.width) // it would stick out
            const menuLeft = filterButton.mapToItem(content, filterButton.menuX(), 0).x
            verify(menuLeft >= 0 && menuLeft + menu.width <= content.width,
                   "menu spans " + menuLeft + " to " + (menuLeft + menu.width) + " of " + content.width)
            inbox.filters.label = "All labels"
            // The submenu opens where its chevron points.
            const kindsItem = menu.itemAt(4)
            const kinds = kindsItem.subMenu
            kindsItem.triggered()
            tryCompare(kinds, "opened", true)
            const opensLeft = kinds.contentItem.mapToItem(null, 0, 0).x < kindsItem.mapToItem(null, 0, 0).x
            compare(kindsItem.subMenuOpensLeft, opensLeft)
            compare(kindsItem.arrow.rotation, opensLeft ? 90 : -90)
            compare(menuTexts(kinds), ["All conversations", "Shared inbox", "Thread"])
            kinds.itemAt(2).triggered()
            compare(inbox.filters.kind, "Thread")
            compare(child(content, "summaryText").text, "Thread")
            tryCompare(menu, "visible", false)

            // A tab clears the kind; the direct tab lists the direct conversation.
            tabDirect.clicked()
            compare(inbox.filters.filter, "direct")
            compare(inbox.filters.kind, "")
            compare(cards(content).map(c => c.subject), ["Can you review the release notes?"])

            // Back in the personal inbox the kinds are gone again.
            inbox.switchScope("personal")
            menu = openMenu(filterButton)
            compare(menuTexts(menu), ["All messages", "Unread (2)", "Spam (1)"])
            menu.close()
        }

        function test_liveFilterMenuHasNoReviewItem() {
            const inbox = Fixture.liveInbox()
            const content = makeContent(inbox)
            const menu = openMenu(child(content, "filterButton"))
            compare(menuTexts(menu), ["All messages", "Unread (0)"])
            menu.close()
        }

        function test_focusedTabCountsTheCurrentScope() {
            const inbox = Fixture.demoInbox()
            const content = makeContent(inbox)
            const tab = child(content, "tabFocused")
            compare(tab.text, "Focused 0")

            const card = cardFor(content, "The new build is ready to try")
            const button = child(card, "focusButton")
            compare(button.Accessible.name, "Focus message from Priya Nand: The new build is ready to try")
            compare(button.tip, "Focus for agent context")
            button.clicked()
            compare(tab.text, "Focused 1")
            const focusedCard = cardFor(content, "The new build is ready to try")
            verify(focusedCard.cardFocused)
            compare(cards(content)[0], focusedCard) // focused threads come first
            const focusedButton = child(focusedCard, "focusButton")
            compare(focusedButton.Accessible.name, "Unfocus message from Priya Nand: The new build is ready to try")
            compare(focusedButton.tip, "Remove from focused messages")
            compare(focusedButton.Accessible.description, "Focused. Remove from focused messages")

            inbox.switchScope("demo-team-launch")
            compare(tab.text, "Focused 0")
            tab.clicked()
            compare(inbox.filters.filter, "focused")
            compare(child(content, "emptyTitle").text, "No focused messages")
            compare(child(content, "emptySubtitle").text, "Choose messages to keep as context for your agent.")
        }

        function test_emptyStates_data() {
            return [
                { tag: "loading", live: true, loading: true, error: "", query: "", title: "Connecting to Tavrin\u2026" },
                { tag: "error", live: true, loading: false, error: "The tool exited with status 2.", query: "",
                  title: "Inbox unavailable" },
                { tag: "search", live: false, loading: false, error: "", query: "no such words",
                  title: "No matching messages" },
            ]
        }

        function test_emptyStates(data) {
            const inbox = data.live ? Fixture.liveInbox() : Fixture.demoInbox()
            if (data.live) {
                Fixture.setLoading(inbox, data.loading)
                Fixture.setConnectionError(inbox, data.error)
            }
            inbox.filters.query = data.query
            const content = makeContent(inbox)
            compare(cards(content).length, 0)
            compare(child(content, "emptyTitle").text, data.title)
            compare(child(content, "emptySubtitle").text, "Try another view, label, or search.")
            const errorRow = child(content, "errorRow")
            compare(errorRow.visible, data.error !== "")
            if (data.error !== "") {
                compare(child(content, "errorText").text, data.error)
                compare(child(content, "retryButton").text, "Retry")
            }
            if (data.query !== "")
                verify(content.searchVisible) // an applied query keeps the search open
        }

        function test_reviewCardCannotBeFocused() {
            const inbox = Fixture.demoInbox()
            const content = makeContent(inbox)
            inbox.filters.filter = "review"
            compare(child(content, "summaryText").text, "Spam")
            const card = cardFor(content, "An introduction from the design community")
            compare(child(card, "reviewText").text, "\u00B7 Review")
            verify(child(card, "reviewText").visible)
            const button = child(card, "focusButton")
            verify(!button.enabled)
            compare(button.opacity, 0.3)
            compare(button.tip, "Owner approval is required before agent focus")
            compare(button.Accessible.description, "Not focused. Owner approval is required before agent focus")
        }

        function test_cardMetadata() {
            const inbox = Fixture.demoInbox()
            const content = makeContent(inbox)

            const unread = cardFor(content, "A little direction for the launch")
            verify(child(unread, "newBadge").visible)
            compare(child(unread, "labelChip").label, "Feedback & ideas")
            verify(child(unread, "labelChip").visible)
            verify(!child(cardFor(content, "The new build is ready to try"), "newBadge").visible)

            inbox.switchScope("demo-team-launch")
            const shared = cardFor(content, "Launch checklist \u2014 ready for review")
            verify(!child(shared, "labelChip").visible)
            verify(!child(shared, "conversationText").visible) // a shared-inbox message names no conversation
            compare(child(shared, "replyText").text, "2 replies")
            const thread = cardFor(content, "A quieter first-run experience")
            verify(child(thread, "conversationText").visible)
            compare(child(thread, "conversationText").text, "Onboarding")
            compare(child(thread, "replyText").text, "\u00B7 1 reply")
            verify(!child(thread, "reviewText").visible)
        }

        function test_searchOpensFocusesAndClears() {
            const inbox = Fixture.demoInbox()
            const content = makeContent(inbox)
            const button = child(content, "searchButton")
            const field = child(content, "searchField")
            compare(button.tip, "Search messages")

            mouseClick(button)
            verify(content.searchVisible)
            verify(inbox.view.expanded)
            verify(!inbox.view.pinned)
            tryVerify(() => field.activeFocus)
            compare(button.tip, "Close search")
            keyClick("c"); keyClick("o"); keyClick("f")
            compare(inbox.filters.query, "cof")
            compare(cards(content).map(c => c.subject), ["Coffee next week?"])

            mouseClick(button)
            verify(!content.searchVisible)
            compare(inbox.filters.query, "")
            verify(!field.activeFocus)
            compare(cards(content).length, 3)
        }

        function test_labelFilterSummaryAndClear() {
            const inbox = Fixture.demoInbox()
            const content = makeContent(inbox)
            const labelFilter = child(content, "labelFilter")
            compare(labelFilter.Accessible.name, "Message labels: All labels")

            let menu = openMenu(labelFilter)
            compare(menuTexts(menu), ["All labels", "-", "Feedback & ideas", "Introductions & opportunities",
                                      "Needs response", "Updates & context"])
            menu.itemAt(4).triggered()
            compare(inbox.filters.label, "Needs response")
            compare(labelFilter.Accessible.name, "Message labels: Needs response")
            compare(labelFilter.toolTip.text, "Filter by label: Needs response")
            compare(cards(content).map(c => c.subject), ["Coffee next week?"])
            tryCompare(menu, "visible", false)
            menu = openMenu(labelFilter)
            compare(menu.itemAt(4).text, "Needs response \u2713")
            menu.close()

            inbox.filters.filter = "unread"
            const summaryRow = child(content, "summaryRow")
            verify(summaryRow.visible)
            compare(child(content, "summaryText").text, "Unread")
            child(content, "clearButton").clicked()
            compare(inbox.filters.filter, "all")
            compare(inbox.filters.kind, "")
            compare(inbox.filters.label, "All labels")
            verify(!summaryRow.visible)
        }

        function test_teamLabelMenuRelabelsInDemo() {
            const inbox = Fixture.demoInbox()
            inbox.switchScope("demo-team-launch")
            const content = makeContent(inbox)
            const card = cardFor(content, "Launch checklist \u2014 ready for review")
            const control = child(card, "teamLabelButton")
            verify(control.visible)
            compare(control.Accessible.name, "Change label for Launch checklist \u2014 ready for review: Launch")
            control.clicked()
            const labelMenu = child(card, "teamLabel").menu
            tryCompare(labelMenu, "opened", true)
            compare(menuTexts(labelMenu), ["Launch", "Design", "Release", "Feedback"])
            verify(labelMenu.itemAt(0).leading !== null) // the current label carries the check mark
            verify(labelMenu.itemAt(1).leading === null)
            // Every label's text starts at the same place, checked or not.
            const textX = i => labelMenu.itemAt(i).contentItem.children[1].mapToItem(labelMenu.contentItem, 0, 0).x
            compare(textX(0), textX(1))
            compare(textX(0), textX(3))
            labelMenu.itemAt(1).triggered()
            const relabelled = cardFor(content, "Launch checklist \u2014 ready for review")
            compare(child(relabelled, "teamLabel").label, "Design")
            compare(inbox.visible.at(0).category, "Design")
        }
    
        // Tab and Shift+Tab walk the controls with a ring on the focused one (none for a click's
        // focus); Return presses; Up and Down move between cards.
        // The filter bar's tooltips open in its free end, past every control, inside the list's width.
        function test_filterTipsInTheFreeEnd() {
            const inbox = Fixture.demoInbox()
            const content = makeContent(inbox)
            const filterButton = child(content, "filterButton")
            for (const control of [child(content, "labelFilter"), filterButton]) {
                const tip = control.toolTip
                const left = control.mapToItem(content, tip.openX, 0).x
                verify(left >= filterButton.mapToItem(content, filterButton.width, 0).x, control.objectName)
                verify(left + tip.width <= content.width, control.objectName + " ends at " + (left + tip.width))
            }
        }

        function test_keyboard() {
            const inbox = Fixture.demoInbox()
            const content = makeContent(inbox)
            const ring = item => child(item, "focusRing").visible
            const inboxTab = child(content, "tabInbox")
            const directTab = child(content, "tabDirect")
            const focusedTab = child(content, "tabFocused")

            inboxTab.forceActiveFocus(Qt.TabFocusReason)
            verify(ring(inboxTab))
            verify(!directTab.visible) // the personal inbox has no DMs tab: Tab passes it by
            keyClick(Qt.Key_Tab)
            verify(focusedTab.activeFocus)
            verify(ring(focusedTab))
            verify(!ring(inboxTab))
            keyClick(Qt.Key_Tab)
            verify(child(content, "labelFilter").activeFocus)
            keyClick(Qt.Key_Tab)
            verify(child(content, "filterButton").activeFocus)
            keyClick(Qt.Key_Backtab)
            verify(child(content, "labelFilter").activeFocus)

            focusedTab.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(inbox.filters.filter, "focused")
            keyClick(Qt.Key_Space)
            inboxTab.forceActiveFocus(Qt.MouseFocusReason)
            verify(!ring(inboxTab)) // a click needs no ring
            keyClick(Qt.Key_Enter)
            compare(inbox.filters.filter, "all")

            const rows = cards(content)
            verify(rows.length >= 2)
            const first = child(rows[0], "rowButton")
            const second = child(rows[1], "rowButton")
            first.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Down)
            verify(second.activeFocus)
            verify(ring(second))
            keyClick(Qt.Key_Up)
            verify(first.activeFocus)
            keyClick(Qt.Key_Up) // already the first: stays
            verify(first.activeFocus)
            keyClick(Qt.Key_Return)
            compare(inbox.selectedID, rows[0].message.id)
        }

        // The cards the list has made, by the id of the message each shows.
        function cardsByID(list) {
            const found = {}
            const items = list.contentItem.children
            for (let i = 0; i < items.length; ++i) {
                const item = items[i]
                if (item.objectName !== "emptyState" && item.message !== undefined && item.visible)
                    found[item.message.id] = item
            }
            return found
        }

        // A user reading down a long live inbox keeps their place while others write, read and focus.
        function test_liveListKeepsItsPlace() {
            const inbox = Fixture.liveInboxWith(200)
            const content = makeContent(inbox)
            const list = child(content, "messageList")
            compare(list.count, 200)
            list.contentY = 400
            waitForRendering(list)
            const top = () => list.itemAt(10, list.contentY + 1)
            const reading = top()
            verify(reading)
            list.currentIndex = list.indexAt(10, list.contentY + 1)
            const before = cardsByID(list)
            let shownIDs = Object.keys(before)
            verify(shownIDs.length >= 3, shownIDs.length)
            const kept = (what, except) => {
                const now = cardsByID(list)
                for (const id of shownIDs) {
                    if (id !== except)
                        verify(now[id] === before[id], what + ": the card of " + id + " was made again")
                }
                verify(top() === reading, what + ": the row at the top changed")
                verify(list.currentItem === reading, what + ": the current card changed")
            }

            Fixture.arrive(inbox)
            waitForRendering(list)
            compare(list.count, 201)
            kept("arrival")

            // Focusing a card on screen moves it to the top of the list; every other card stays.
            const middle = list.itemAt(10, list.contentY + list.height / 2)
            verify(middle && middle !== reading)
            const focusedID = middle.message.id
            inbox.toggleFocus(middle.message)
            waitForRendering(list)
            compare(inbox.visible.at(0).id, focusedID)
            kept("focus", focusedID)
            shownIDs = shownIDs.filter(id => id !== focusedID)

            const unread = Object.values(cardsByID(list)).find(card => card.anyUnread && card !== reading)
            verify(unread, "an unread card on screen")
            inbox.select(unread.message)
            waitForRendering(list)
            verify(!unread.anyUnread)
            verify(!child(unread, "newBadge").visible)
            kept("read mark")

            Fixture.refreshUnchanged(inbox)
            waitForRendering(list)
            kept("unchanged refresh")
        }

        function test_liveCards() {
            const inbox = Fixture.liveInbox()
            Fixture.setLoading(inbox, false)
            // A personal thread of two messages without a label, and a team message with one.
            Fixture.addLiveMessage(inbox, { subject: "Plans", conversationID: "c1", serverMessageID: "m1", sentAt: 1 })
            Fixture.addLiveMessage(inbox, { subject: "Re: Plans", conversationID: "c1", serverMessageID: "m2",
                                            replyTo: "m1", sentAt: 2 })
            Fixture.addLiveMessage(inbox, { subject: "Launch notes", scope: "team-1", category: "Launch",
                                            conversation: "Shared inbox" })
            const content = makeContent(inbox)

            compare(cards(content).length, 1) // one row per thread
            const thread = cards(content)[0]
            verify(!child(thread, "labelChip").visible)
            compare(child(thread, "memberText").text, "\u00B7 2 messages")
            verify(child(thread, "focusButton").enabled)

            inbox.switchScope("team-1")
            const team = cardFor(content, "Launch notes")
            verify(!child(team, "teamLabelButton").visible) // labels are not changed here in live mode
            verify(child(team, "teamLabelChip").visible)
            compare(child(team, "teamLabelChip").label, "Launch")
            verify(!child(team, "memberText").visible)

            // A dark service colour gets white text; the light palette keeps black.
            const chipText = () => child(team, "teamLabelChip").children[0].color
            compare(chipText(), Qt.color("black"))
            Fixture.setLabelColors(inbox, "team-1", { "Launch": "#3E63DD" })
            compare(child(team, "teamLabelChip").color, Qt.color("#3e63dd"))
            compare(chipText(), Qt.color("white"))
        }
    }
}
