// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// One row of a conversation: who wrote it, their text, and the row's status while it is being sent
// or reviewed. A reply still being sent has no message yet, so a quiet circle holds the focus
// button's place.
Rectangle {
    id: row

    property Inbox inbox
    required property conversationReply reply
    property color focusPink
    property bool canResize: false

    implicitHeight: column.height + 20
    radius: 10
    color: Qt.rgba(1, 1, 1, 0.04)

    ReaderColors { id: colors }

    Column {
        id: column
        x: 10
        y: 10
        width: row.width - 20
        spacing: 8

        Item {
            width: parent.width
            height: 30

            Text {
                anchors.left: parent.left
                anchors.right: focusSlot.left
                anchors.verticalCenter: parent.verticalCenter
                text: row.reply ? row.reply.sender : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: "white"
            }

            Item {
                id: focusSlot
                anchors.right: parent.right
                width: 30
                height: 30

                FocusButton {
                    objectName: "rowFocusButton"
                    visible: row.reply ? row.reply.hasMessage : false
                    inbox: row.inbox
                    message: row.reply && row.reply.hasMessage ? row.reply.message : null
                    focusPink: row.focusPink
                }
                Rectangle {
                    objectName: "sendingPlaceholder"
                    visible: row.reply ? !row.reply.hasMessage : false
                    anchors.centerIn: parent
                    width: 7
                    height: 7
                    radius: 3.5
                    color: "transparent"
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.25)
                    Accessible.ignored: true
                }
            }
        }

        ReaderTextInteraction {
            width: parent.width
            canResize: row.canResize
            text: replyBody.plainText
            onToggleSize: row.inbox.toggleReaderSize()

            MessageMarkdown {
                id: replyBody
                width: parent.width
                inbox: row.inbox
                body: row.reply ? row.reply.body : ""
                fontSize: 13
                lineSpacing: 5
                textColor: Qt.rgba(1, 1, 1, 0.78)
            }
        }

        Text {
            objectName: "replyRowStatus"
            visible: text !== ""
            width: parent.width
            text: row.reply ? row.reply.status : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 10
            color: colors.grey
            Accessible.name: text
        }
    }
}
