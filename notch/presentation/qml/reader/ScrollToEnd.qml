// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick

// Scrolls a Flickable to its end, and keeps it there while the rows that caused the scroll are still
// being laid out (a new row's height arrives a frame or two after its count).
QtObject {
    id: follower

    property Flickable flickable
    property bool following: false

    function scroll() {
        following = true
        settle.restart()
        pin()
    }
    function pin() {
        if (flickable)
            flickable.contentY = Math.max(0, flickable.contentHeight - flickable.height)
    }

    property Connections watcher: Connections {
        target: follower.flickable
        function onContentHeightChanged() { if (follower.following) follower.pin() }
        function onHeightChanged() { if (follower.following) follower.pin() }
    }
    property Timer settle: Timer {
        interval: 300
        onTriggered: {
            follower.pin()
            follower.following = false
        }
    }
}
