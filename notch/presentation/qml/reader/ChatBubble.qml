// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// One message of a direct conversation: the user's own on the right in pink, the other person's on
// the left.
Item {
    id: bubble

    property Inbox inbox
    property string text
    property bool outgoing: false
    property color focusPink
    property bool canResize: false

    implicitHeight: shape.height

    Rectangle {
        id: shape
        objectName: bubble.outgoing ? "outgoingBubble" : "incomingBubble"
        anchors.right: bubble.outgoing ? parent.right : undefined
        anchors.left: bubble.outgoing ? undefined : parent.left
        width: Math.min(bubble.width, interaction.naturalWidth + 24)
        height: interaction.height + 24
        radius: 14
        color: bubble.outgoing ? Qt.rgba(bubble.focusPink.r, bubble.focusPink.g, bubble.focusPink.b, 0.13)
                               : Qt.rgba(1, 1, 1, 0.06)

        ReaderTextInteraction {
            id: interaction
            // As wide as the text wants, up to the row's width.
            readonly property real naturalWidth: Math.min(bubble.width - 24, measure.advanceWidth + 2)
            x: 12
            y: 12
            width: shape.width - 24
            canResize: bubble.canResize
            text: bubbleBody.plainText
            onToggleSize: bubble.inbox.toggleReaderSize()

            MessageMarkdown {
                id: bubbleBody
                width: parent.width
                inbox: bubble.inbox
                body: bubble.text
                fontSize: 12
                lineSpacing: 4
                textColor: "white"
            }
        }
    }

    // The widest line of the text, so short messages get short bubbles.
    TextMetrics {
        id: measure
        font.pixelSize: 12
        text: {
            let widest = ""
            for (const line of bubble.text.split("\n"))
                if (line.length > widest.length)
                    widest = line
            return widest
        }
    }
}
