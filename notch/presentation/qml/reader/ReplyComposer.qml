// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import TavrinNotch

// Answers a live message. The draft belongs to the thread, so it survives switching messages and
// comes back after a failed send.
Column {
    id: composer

    property Inbox inbox
    property var message
    property color focusPink

    // The composer answers the selected message.
    readonly property string threadKey: inbox && message ? inbox.selectedThreadKey : ""
    readonly property string draft: inbox && threadKey !== "" ? (inbox.replies.replyDrafts[threadKey] ?? "") : ""
    readonly property bool canSend: ReaderSupport.canSend(draft)

    spacing: 6

    function send() {
        if (!canSend)
            return
        const target = message
        Qt.callLater(() => composer.inbox.sendReply(target))
    }

    ReaderColors { id: colors }

    Rectangle {
        width: composer.width
        height: Math.max(field.height, sendButton.height) + 20
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.06)

        Flickable {
            id: fieldScroll
            objectName: "replyFieldScroll"
            x: 10
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            width: parent.width - 20 - sendButton.width - 8
            // One to five lines, then it scrolls.
            height: Math.min(field.implicitHeight, fieldMetrics.lineSpacing * 5 + field.topPadding + field.bottomPadding)
            contentHeight: field.implicitHeight
            contentWidth: width
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick

            TextArea.flickable: TextArea {
                id: field
                objectName: "replyField"
                placeholderText: "Reply…"
                placeholderTextColor: Qt.rgba(1, 1, 1, 0.35)
                text: composer.draft
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.pixelSize: 12
                color: "white"
                padding: 0
                background: null
                Accessible.name: "Reply"
                Accessible.ignored: !visible
                onTextChanged: if (composer.threadKey !== "" && text !== composer.draft)
                                   composer.inbox.replies.setReplyDraft(composer.threadKey, text)
                Keys.onPressed: event => {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                            && (event.modifiers & (Qt.ControlModifier | Qt.MetaModifier))) {
                        event.accepted = true
                        composer.send()
                    }
                }
            }
        }
        FontMetrics {
            id: fieldMetrics
            font.pixelSize: 12
        }

        AbstractButton {
            id: sendButton

            // Keyboard: a ring while Tab put the focus here; Return and Enter press it like Space.
            FocusRing { target: sendButton }
            Keys.onReturnPressed: sendButton.clicked()
            Keys.onEnterPressed: sendButton.clicked()
            objectName: "sendReplyButton"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            width: 22
            height: 22
            padding: 0
            enabled: composer.canSend
            opacity: enabled ? 1 : 0.4
            Accessible.role: Accessible.Button
            Accessible.name: "Send reply"
            Accessible.ignored: !visible
            Accessible.onPressAction: composer.send()
            onClicked: composer.send()
            background: null
            contentItem: Item {
                ReaderGlyph {
                    anchors.centerIn: parent
                    name: "arrow.up.circle.fill"
                    size: 20
                    color: composer.focusPink
                }
            }
        }
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Meta+Return", "Ctrl+Enter", "Meta+Enter"]
        enabled: composer.visible && composer.canSend
        onActivated: composer.send()
    }

    Text {
        objectName: "replyStatus"
        visible: text !== ""
        width: composer.width
        text: composer.inbox ? composer.inbox.replies.replyStatus : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 10
        color: colors.grey
    }

    // A send that failed puts the text back into the field; this says why, until the next send.
    Text {
        objectName: "replyError"
        visible: text !== ""
        width: composer.width
        text: composer.inbox ? composer.inbox.actionError : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 10
        color: colors.orange
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
