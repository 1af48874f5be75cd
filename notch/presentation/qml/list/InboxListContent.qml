// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// The list phase: header, error row, filter bar and summary, then the cards or the empty state.
Item {
    id: root

    property Inbox inbox
    property NotchGeometry geometry
    property color accent
    property color focusPink
    property bool reduceMotion

    // Menus of this view that are open (the window keeps taking clicks while one is).
    readonly property bool menuOpen: menuTracker.menuOpen
    signal menuBegan()
    signal menuEnded()

    readonly property alias searchVisible: header.searchVisible
    readonly property alias searchFocused: header.searchFocused
    readonly property int visibleCount: list.count

    anchors.fill: parent

    MenuTracker {
        id: menuTracker
        onMenuBegan: root.menuBegan()
        onMenuEnded: root.menuEnded()
    }

    ListHeader {
        id: header
        objectName: "listHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        inbox: root.inbox
        reduceMotion: root.reduceMotion
        tracker: menuTracker
    }

    Column {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        spacing: 6

        ErrorRow {
            objectName: "errorRow"
            width: parent.width
            inbox: root.inbox
        }
        FilterBar {
            objectName: "filterBar"
            bounds: root
            inbox: root.inbox
            focusPink: root.focusPink
            tracker: menuTracker
        }
        SummaryRow {
            objectName: "summaryRow"
            width: parent.width
            inbox: root.inbox
        }
    }

    // Closed, the notch shows nothing of the list: its cards hold still (no card is built or updated
    // for an arrival or a refresh) and take every change at once when it opens.
    HeldListModel {
        id: shownMessages
        source: root.inbox ? root.inbox.visible : null
        holding: !(root.inbox && root.inbox.view.expanded) && !root.visible
    }

    ListView {
        id: list
        objectName: "messageList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: topBar.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        clip: true
        spacing: 5
        boundsBehavior: Flickable.StopAtBounds
        model: shownMessages
        reuseItems: false

        // Rows come and go one by one, so the list keeps its place and its cards through live updates.
        // Qt 6.4's qmllint does not follow the document's ids into a delegate or an inline component (bound\ncomponents come with Qt 6.5); they resolve at run time as they always have.
        // qmllint disable unqualified
        delegate: MessageCard {
            width: ListView.view.width
            inbox: root.inbox
            focusPink: root.focusPink
            tracker: menuTracker
        }
        // qmllint enable unqualified

        EmptyState {
            objectName: "emptyState"
            visible: list.count === 0
            width: list.width
            inbox: root.inbox
            accent: root.accent
            focusPink: root.focusPink
        }
    }
}
