// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// View tabs, then the label filter and the filter menu.
Row {
    id: bar

    property Inbox inbox
    property color focusPink
    property MenuTracker tracker: null
    readonly property bool personal: inbox ? inbox.filters.scope === "personal" : true

    spacing: 6

    function choose(filter) {
        if (inbox.filters.filter !== filter)
            inbox.filters.filter = filter
        inbox.filters.kind = ""
    }

    ViewTab {
        objectName: "tabInbox"
        anchors.verticalCenter: parent.verticalCenter
        text: "Inbox"
        selected: bar.inbox && bar.inbox.filters.filter === "all"
        onClicked: bar.choose("all")
    }
    ViewTab {
        objectName: "tabDirect"
        anchors.verticalCenter: parent.verticalCenter
        // Direct conversations live in team inboxes; the personal inbox has none to show.
        visible: !bar.personal
        text: bar.inbox ? ListRules.directTabTitle(bar.inbox.directUnreadCount) : ""
        selected: bar.inbox && bar.inbox.filters.filter === "direct"
        onClicked: bar.choose("direct")
    }
    ViewTab {
        objectName: "tabFocused"
        anchors.verticalCenter: parent.verticalCenter
        tint: bar.focusPink
        text: bar.inbox ? ListRules.focusedTabTitle(bar.inbox.focusedCount) : ""
        selected: bar.inbox && bar.inbox.filters.filter === "focused"
        onClicked: bar.choose("focused")
    }
    LabelFilter {
        id: labelFilter
        objectName: "labelFilter"
        anchors.verticalCenter: parent.verticalCenter
        inbox: bar.inbox
        tracker: bar.tracker
        tipOffset: filterMenu.width + bar.spacing
        tipRoom: bar.bounds ? bar.bounds.width - labelFilter.mapToItem(bar.bounds, labelFilter.width, 0).x - tipOffset - 6
                            : Infinity
    }
    // The list's content area: what the filter menu must stay inside.
    property Item bounds: null

    FilterMenu {
        id: filterMenu
        objectName: "filterButton"
        anchors.verticalCenter: parent.verticalCenter
        inbox: bar.inbox
        tracker: bar.tracker
        bounds: bar.bounds
    }
}
