// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// The refresh failure, with a way to try again.
Item {
    id: errorRow

    property Inbox inbox
    readonly property string message: inbox && inbox.connectionError ? inbox.connectionError : ""

    visible: message !== ""
    implicitHeight: visible ? Math.max(errorText.implicitHeight, retry.implicitHeight) + 6 : 0

    Text {
        id: errorText
        objectName: "errorText"
        anchors.left: parent.left
        anchors.right: retry.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: errorRow.message
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: ListRules.orange
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !visible
    }

    PlainButton {
        id: retry
        objectName: "retryButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: "Retry"
        font.pixelSize: 11
        onClicked: errorRow.inbox.refresh()
    }
}
