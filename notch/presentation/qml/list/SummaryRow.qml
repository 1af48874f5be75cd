// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// What narrows the list (unread, review, a conversation kind), and "Clear" to show everything again.
Item {
    id: summaryRow

    property Inbox inbox
    readonly property bool personal: inbox ? inbox.filters.scope === "personal" : true
    readonly property string summary: inbox ? ListRules.summary(inbox.filters.filter, inbox.filters.kind, personal) : ""

    visible: summary !== ""
    implicitHeight: visible ? Math.max(summaryText.implicitHeight, clear.implicitHeight) : 0

    Row {
        spacing: 8
        anchors.verticalCenter: parent.verticalCenter
        Text {
            id: summaryText
            objectName: "summaryText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, summaryRow.width - clear.width - 8)
            text: summaryRow.summary
            textFormat: Text.PlainText
            font.pixelSize: 10
            color: ListRules.gray
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }
        PlainButton {
            id: clear
            objectName: "clearButton"
            anchors.verticalCenter: parent.verticalCenter
            text: "Clear"
            font.pixelSize: 10
            onClicked: {
                summaryRow.inbox.filters.filter = "all"
                summaryRow.inbox.filters.kind = ""
                summaryRow.inbox.filters.label = "All labels"
            }
        }
    }
}
