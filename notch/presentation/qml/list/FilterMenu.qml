// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import TavrinNotch

// The filter menu: all, unread, the review view (demo), and the conversation kinds of team inboxes.
IconButton {
    id: filterButton

    property Inbox inbox
    property MenuTracker tracker: null
    readonly property bool personal: inbox ? inbox.filters.scope === "personal" : true
    readonly property bool narrowed: inbox ? ListRules.summary(inbox.filters.filter, inbox.filters.kind, personal) !== "" : false
    readonly property alias menu: filterMenu

    symbol: "line.3.horizontal.decrease"
    symbolColor: narrowed ? "white" : ListRules.gray
    tip: "Filter messages"
    tipPlacement: "right"
    tipRoom: bounds ? bounds.width - filterButton.mapToItem(bounds, filterButton.width, 0).x - 6 : Infinity
    Accessible.role: Accessible.ButtonMenu

    // The menu opens under the button, moved left as far as needed to end inside `bounds` (the list's
    // content area), never past the surface's edge.
    property Item bounds: null
    function menuX() {
        if (!bounds)
            return 0
        const overhang = filterButton.mapToItem(bounds, 0, 0).x + filterMenu.width - bounds.width
        return -Math.max(0, overhang)
    }
    onClicked: {
        syncItems()
        filterMenu.popup(filterButton, menuX(), filterButton.height + 4)
    }

    // The review view exists only in demo mode, the kinds only outside the personal inbox; the menu
    // gets exactly the items that apply each time it opens.
    function syncItems() {
        const wantReview = !inbox.live
        const hasReview = filterMenu.itemAt(2) === reviewItem
        if (wantReview && !hasReview)
            filterMenu.insertItem(2, reviewItem)
        else if (!wantReview && hasReview)
            filterMenu.takeItem(2)

        // The divider only separates the kinds from the views; it never ends the menu.
        const wantKinds = !personal
        const last = filterMenu.count - 1
        const hasKinds = last >= 0 && filterMenu.menuAt(last) === conversations
        if (wantKinds && !hasKinds) {
            filterMenu.addItem(divider)
            filterMenu.addMenu(conversations)
        } else if (!wantKinds && hasKinds) {
            filterMenu.takeMenu(last)
            filterMenu.takeItem(last - 1)
        }
    }

    property MenuSeparator divider: MenuSeparator {
        contentItem: Rectangle { implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.12) }
    }

    property NotchMenuItem reviewItem: NotchMenuItem {
        objectName: "reviewItem"
        text: filterButton.inbox ? ListRules.reviewItemTitle(filterButton.personal, filterButton.inbox.reviewCount) : ""
        onTriggered: filterButton.inbox.filters.filter = "review"
    }

    property NotchMenu conversations: NotchMenu {
        objectName: "conversationsMenu"
        title: "Conversations"
        tracker: filterButton.tracker
        NotchMenuItem {
            text: "All conversations"
            onTriggered: filterButton.inbox.filters.kind = ""
        }
        NotchMenuItem {
            text: "Shared inbox"
            onTriggered: {
                filterButton.inbox.filters.filter = "all"
                filterButton.inbox.filters.kind = "Shared inbox"
            }
        }
        NotchMenuItem {
            text: "Thread"
            onTriggered: {
                filterButton.inbox.filters.filter = "all"
                filterButton.inbox.filters.kind = "Thread"
            }
        }
    }

    NotchMenu {
        id: filterMenu
        objectName: "filterMenu"
        tracker: filterButton.tracker

        NotchMenuItem {
            text: "All messages"
            onTriggered: filterButton.inbox.filters.filter = "all"
        }
        NotchMenuItem {
            text: filterButton.inbox ? ListRules.unreadItemTitle(filterButton.inbox.unreadCount) : ""
            onTriggered: filterButton.inbox.filters.filter = "unread"
        }
    }
}
