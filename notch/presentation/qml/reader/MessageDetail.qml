// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// The full reading view: access notices, the subject, the rendered body with its attachments, the
// thread's replies, and in the live inbox the composer.
Column {
    id: detail

    property Inbox inbox
    property var message
    property color focusPink

    readonly property bool live: inbox ? inbox.live : false
    readonly property bool released: message ? message.released : true
    readonly property bool canResize: inbox ? inbox.canResizeReader : false
    // The rows under the selected message, without the message itself.
    readonly property ReplyRowModel rows: live && message ? inbox.readerRows : null
    readonly property int pendingCount: inbox ? inbox.replies.pendingReplies.length : 0

    spacing: 10

    onPendingCountChanged: toEnd.scroll()

    ScrollToEnd {
        id: toEnd
        flickable: scroll
    }

    ReaderColors { id: colors }

    Flickable {
        id: scroll
        objectName: "detailScroll"
        width: detail.width
        height: Math.max(0, detail.height - (composer.visible ? composer.height + detail.spacing : 0))
        contentWidth: width
        contentHeight: stack.height + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick

        Column {
            id: stack
            y: 8
            width: scroll.width
            spacing: 8

            AccessNotice {
                objectName: "lockLabel"
                visible: !detail.released
                text: "Your agent can’t read this"
            }

            PlainButton {
                objectName: "openInTavrin"
                visible: detail.live
                text: "Open in Tavrin"
                font.pixelSize: 11
                Accessible.ignored: !visible
                contentItem: Text {
                    text: "Open in Tavrin"
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: detail.focusPink
                }
                onClicked: detail.inbox.openWorkspace(detail.message)
            }

            Text {
                objectName: "detailSubject"
                width: stack.width
                text: detail.message ? detail.message.subject : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: "white"
                Accessible.role: Accessible.Heading
                Accessible.name: text
                TapHandler {
                    onDoubleTapped: detail.inbox.toggleReaderSize()
                }
            }

            ReaderTextInteraction {
                width: stack.width
                canResize: detail.canResize
                text: body.plainText
                onToggleSize: detail.inbox.toggleReaderSize()

                MessageMarkdown {
                    id: body
                    width: parent.width
                    inbox: detail.inbox
                    body: detail.message ? detail.message.body : ""
                    fontSize: 13
                    lineSpacing: 5
                    textColor: Qt.rgba(1, 1, 1, 0.78)
                    showBlocks: true
                    showAttachments: false
                }
            }

            // The attachments follow the text, outside its double click, tooltip and copy menu.
            MessageMarkdown {
                width: stack.width
                visible: content.attachments.length > 0
                inbox: detail.inbox
                body: detail.message ? detail.message.body : ""
                showBlocks: false
            }

            Rectangle {
                objectName: "approvalNotice"
                visible: !detail.released
                width: stack.width
                height: noticeText.height + 20
                radius: 8
                color: Qt.rgba(colors.orange.r, colors.orange.g, colors.orange.b, 0.07)
                Text {
                    id: noticeText
                    x: 10
                    y: 10
                    width: parent.width - 20
                    text: "Waiting for owner approval. Review and access controls will open in Tavrin when connected."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 11
                    color: colors.orange
                    Accessible.name: text
                    Accessible.ignored: !visible
                }
            }

            // Qt 6.4's qmllint does not follow the document's ids into a delegate or an inline component (bound\ncomponents come with Qt 6.5); they resolve at run time as they always have.
            // qmllint disable unqualified
            Repeater {
                model: detail.rows
                delegate: ConversationReplyRow {
                    width: stack.width
                    inbox: detail.inbox
                    focusPink: detail.focusPink
                    canResize: detail.canResize
                }
            }
            // qmllint enable unqualified

            // Qt 6.4's qmllint does not follow the document's ids into a delegate or an inline component (bound\ncomponents come with Qt 6.5); they resolve at run time as they always have.
            // qmllint disable unqualified
            Repeater {
                model: detail.message ? detail.message.replies : []
                delegate: Rectangle {
                    required property var modelData
                    objectName: "demoReplyCard"
                    width: stack.width
                    height: card.height + 20
                    radius: 10
                    color: Qt.rgba(1, 1, 1, 0.04)
                    Column {
                        id: card
                        x: 10
                        y: 10
                        width: parent.width - 20
                        spacing: 6
                        Text {
                            text: modelData.sender
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                        MessageMarkdown {
                            width: parent.width
                            inbox: detail.inbox
                            body: modelData.body
                            fontSize: 12
                            lineSpacing: 4
                            textColor: Qt.rgba(1, 1, 1, 0.75)
                        }
                    }
                }
            }
            // qmllint enable unqualified

            Item {
                objectName: "thread-end"
                width: 1
                height: 1
            }
        }
    }

    ReplyComposer {
        id: composer
        visible: detail.live
        width: detail.width
        inbox: detail.inbox
        message: detail.message
        focusPink: detail.focusPink
    }
}
