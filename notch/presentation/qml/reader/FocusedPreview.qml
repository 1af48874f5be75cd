// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import TavrinNotch

// The short form of a message while the reader is tucked: its subject and the first three lines.
Item {
    id: preview

    property Inbox inbox
    property var message

    readonly property bool teamDirect: message ? message.scope !== "personal" && message.kind === "Direct" : false

    signal expand()

    Column {
        id: stack
        objectName: "previewStack"
        width: preview.width
        spacing: 7

        Accessible.role: Accessible.Button
        Accessible.name: "Expand message"
        Accessible.description: preview.message ? preview.message.subject : ""
        Accessible.onPressAction: preview.inbox.toggleReaderSize()

        Text {
            width: parent.width
            text: preview.message ? preview.message.subject : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: "white"
        }

        // At most three whole lines. Rich text ignores a line limit, so the excerpt is cut to the height
        // the same text style takes for exactly three lines: every line but the last is a full line
        // height, the last only as tall as its glyphs, so a sum of line heights would slice or gap.
        Item {
            id: excerptFrame
            objectName: "previewExcerpt"
            readonly property real lineHeight: metrics.lineSpacing + 5
            readonly property real maximumHeight: Math.ceil(threeLines.implicitHeight)
            readonly property bool cut: excerpt.implicitHeight > maximumHeight + 0.5
            readonly property alias text: excerpt.text
            width: parent.width
            height: Math.min(excerpt.implicitHeight, maximumHeight)
            clip: true

            Text {
                id: excerpt
                width: parent.width
                text: preview.message ? ReaderSupport.excerptRichText(preview.message.body) : ""
                textFormat: Text.RichText
                wrapMode: Text.Wrap
                font.pixelSize: preview.teamDirect ? 12 : 13
                lineHeightMode: Text.FixedHeight
                lineHeight: excerptFrame.lineHeight
                color: Qt.rgba(1, 1, 1, 0.72)
                linkColor: Qt.rgba(0.94, 0.70, 0.77, 1)
                onLinkActivated: link => ReaderSupport.openLink(link)
                Accessible.name: preview.message ? ReaderSupport.excerptPlainText(preview.message.body) : ""
            }
            Text {
                id: threeLines
                visible: false
                text: "x<br>x<br>x"
                textFormat: Text.RichText
                font: excerpt.font
                lineHeightMode: Text.FixedHeight
                lineHeight: excerptFrame.lineHeight
            }
            FontMetrics {
                id: metrics
                font: excerpt.font
            }
        }

        TapHandler {
            onDoubleTapped: preview.inbox.toggleReaderSize()
        }
        HoverHandler { id: hover }
        ToolTip.visible: hover.hovered
        ToolTip.delay: 800
        ToolTip.text: "Double-click text to expand"
    }
}
