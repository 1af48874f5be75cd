// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// A stand-in for the notch surface: black, top corners square, bottom corners round.
Item {
    id: preview
    readonly property var inbox: demoInbox
    readonly property bool expanded: inbox.view.expanded
    readonly property real surfaceWidth: expanded ? 440 : (inbox.totalUnreadCount > 0 ? inbox.view.notchWidth + 40 : inbox.view.notchWidth)
    readonly property real surfaceHeight: expanded ? inbox.view.topInset + 378 : inbox.view.topInset

    Rectangle {
        id: surface
        anchors.horizontalCenter: parent.horizontalCenter
        y: -radius
        width: preview.surfaceWidth
        height: preview.surfaceHeight + radius
        radius: preview.expanded ? 30 : 8
        color: "black"

        Item {
            y: surface.radius
            width: parent.width
            height: preview.expanded ? preview.inbox.view.topInset + 10 : preview.surfaceHeight
            TopRow {
                inbox: preview.inbox
                accent: Qt.rgba(0.75, 0.96, 0.48, 1)
                focusPink: Qt.rgba(237 / 255, 181 / 255, 194 / 255, 1)
            }
        }

        Item {
            visible: preview.expanded
            x: 20
            y: surface.radius + preview.inbox.view.topInset + 10
            width: 400
            height: 352
            clip: true
            InboxListContent {
                inbox: preview.inbox
                accent: Qt.rgba(0.75, 0.96, 0.48, 1)
                focusPink: Qt.rgba(237 / 255, 181 / 255, 194 / 255, 1)
            }
        }

        Rectangle {
            visible: preview.expanded
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6
            width: 32
            height: 3
            radius: 1.5
            color: Qt.rgba(1, 1, 1, 0.18)
        }
    }
}
