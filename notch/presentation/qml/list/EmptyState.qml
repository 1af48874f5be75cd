// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// Why the list is empty: still connecting, unavailable, nothing matching, or nothing in this view.
Item {
    id: empty

    property Inbox inbox
    property color accent
    property color focusPink
    readonly property bool focusedView: inbox ? inbox.filters.filter === "focused" : false
    readonly property string title: inbox ? ListRules.emptyTitle(inbox.loading, !!inbox.connectionError, inbox.filters.query,
                                                                 inbox.filters.label, inbox.filters.filter) : ""
    readonly property string subtitle: inbox ? ListRules.emptySubtitle(inbox.filters.filter) : ""

    implicitHeight: column.implicitHeight + 2 * 42

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width
        spacing: 8

        Glyph {
            anchors.horizontalCenter: parent.horizontalCenter
            name: empty.focusedView ? "circle" : "checkmark.circle"
            size: 27
            lineWidth: 1.4
            color: empty.focusedView ? empty.focusPink : empty.accent
        }
        Text {
            objectName: "emptyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.title
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.Medium
            color: "white"
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }
        Text {
            objectName: "emptySubtitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.subtitle
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: ListRules.gray
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }
    }
}
