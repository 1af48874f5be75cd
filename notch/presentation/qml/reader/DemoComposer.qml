// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import TavrinNotch

// Adds a reply to the demo conversation, locally: nothing is sent anywhere.
Rectangle {
    id: composer

    property Inbox inbox
    property var message
    property color focusPink

    readonly property string draft: inbox ? inbox.replies.directDraft : ""
    readonly property bool canAdd: ReaderSupport.canSend(draft)

    implicitHeight: Math.max(field.implicitHeight, addButton.implicitHeight) + 20
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.06)

    function add() {
        if (!canAdd)
            return
        inbox.addDemoReply(message, inbox.replies.directDraft)
        inbox.replies.directDraft = ""
    }

    TextField {
        id: field

        // Keyboard: a ring while Tab put the focus here.
        FocusRing { target: field }
        objectName: "demoReplyField"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 20 - addButton.width - 8
        placeholderText: "Reply locally…"
        placeholderTextColor: Qt.rgba(1, 1, 1, 0.35)
        text: composer.draft
        font.pixelSize: 12
        color: "white"
        padding: 0
        background: null
        Accessible.name: "Reply locally"
        Accessible.ignored: !visible
        onTextEdited: composer.inbox.replies.directDraft = text
        onAccepted: composer.add()
    }

    AbstractButton {
        id: addButton

        // Keyboard: a ring while Tab put the focus here; Return and Enter press it like Space.
        FocusRing { target: addButton }
        Keys.onReturnPressed: addButton.clicked()
        Keys.onEnterPressed: addButton.clicked()
        objectName: "addDemoReplyButton"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: "Add reply"
        padding: 0
        enabled: composer.canAdd
        opacity: enabled ? 1 : 0.4
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.ignored: !visible
        Accessible.onPressAction: composer.add()
        onClicked: composer.add()
        background: null
        contentItem: Text {
            text: addButton.text
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: composer.focusPink
        }
    }
}
