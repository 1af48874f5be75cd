// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// A team direct conversation as chat: the thread's rows (live) or the message as a bubble (demo), the
// replies as bubbles, and the composer underneath. It sits at the bottom, where the newest text is.
Column {
    id: conversation

    property Inbox inbox
    property var message
    property color focusPink

    readonly property bool live: inbox ? inbox.live : false
    readonly property bool canResize: inbox ? inbox.canResizeReader : false
    // Every row of the selected message's thread, the message included.
    readonly property ReplyRowModel rows: live && message ? inbox.conversationRows : null
    readonly property int pendingCount: inbox ? inbox.replies.pendingReplies.length : 0
    readonly property int replyCount: message ? message.replies.length : 0

    spacing: 12

    onPendingCountChanged: scrollToEnd()
    onReplyCountChanged: scrollToEnd()

    function scrollToEnd() { toEnd.scroll() }

    ScrollToEnd {
        id: toEnd
        flickable: scroll
    }

    ReaderColors { id: colors }

    Flickable {
        id: scroll
        objectName: "conversationScroll"
        width: conversation.width
        height: Math.max(0, conversation.height - composerArea.height - conversation.spacing)
        contentWidth: width
        contentHeight: stage.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        // Starts at the end.
        Component.onCompleted: toEnd.scroll()

        Item {
            id: stage
            width: scroll.width
            height: Math.max(stack.height, scroll.height)

            Column {
                id: stack
                width: parent.width
                y: stage.height - height
                spacing: 10

                Text {
                    width: parent.width
                    topPadding: 4
                    bottomPadding: 4
                    horizontalAlignment: Text.AlignHCenter
                    text: conversation.message ? conversation.message.subject : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: colors.grey
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                // Qt 6.4's qmllint does not follow the document's ids into a delegate or an inline component (bound\ncomponents come with Qt 6.5); they resolve at run time as they always have.
                // qmllint disable unqualified
                Repeater {
                    model: conversation.rows
                    delegate: ConversationReplyRow {
                        width: stack.width
                        inbox: conversation.inbox
                        focusPink: conversation.focusPink
                        canResize: conversation.canResize
                    }
                }
                // qmllint enable unqualified

                ChatBubble {
                    visible: !conversation.live
                    width: stack.width
                    inbox: conversation.inbox
                    text: conversation.message && !conversation.live ? conversation.message.body : ""
                    outgoing: false
                    focusPink: conversation.focusPink
                    canResize: conversation.canResize
                }

                // Qt 6.4's qmllint does not follow the document's ids into a delegate or an inline component (bound\ncomponents come with Qt 6.5); they resolve at run time as they always have.
                // qmllint disable unqualified
                Repeater {
                    model: conversation.message ? conversation.message.replies : []
                    delegate: ChatBubble {
                        required property var modelData
                        width: stack.width
                        inbox: conversation.inbox
                        text: modelData.body
                        outgoing: ReaderSupport.outgoing(modelData.sender)
                        focusPink: conversation.focusPink
                        canResize: conversation.canResize
                    }
                }
                // qmllint enable unqualified

                AccessNotice {
                    visible: conversation.message ? !conversation.message.released : false
                    text: "Your agent can’t read this conversation"
                }

                Item {
                    objectName: "conversation-end"
                    width: 1
                    height: 1
                }
            }
        }
    }

    Column {
        id: composerArea
        width: conversation.width
        spacing: 6

        ReplyComposer {
            visible: conversation.live
            width: parent.width
            inbox: conversation.inbox
            message: conversation.message
            focusPink: conversation.focusPink
        }
        DemoComposer {
            visible: !conversation.live
            width: parent.width
            inbox: conversation.inbox
            message: conversation.message
            focusPink: conversation.focusPink
        }
        Text {
            visible: !conversation.live
            text: "Demo only · Replies aren’t sent"
            textFormat: Text.PlainText
            font.pixelSize: 9
            color: colors.grey
        }
    }
}
