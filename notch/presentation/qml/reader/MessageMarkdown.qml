// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import TavrinNotch

// A message body laid out as its blocks (paragraphs, headings, items, quotes, code) and then its
// attachments. The blocks' rich text is built by the markup layer from escaped message text; nothing
// else is ever shown as rich text.
Column {
    id: markdown

    property Inbox inbox
    property string body
    property real fontSize: 13
    property real lineSpacing: 5
    property color textColor: Qt.rgba(1, 1, 1, 0.78)
    property bool showBlocks: true
    property bool showAttachments: true

    readonly property var content: ReaderSupport.content(inbox, body)
    // The text as the blocks show it (markers kept, markup and attachment data left out): what
    // "Copy text" copies.
    readonly property string plainText: {
        const parts = []
        for (const block of content.blocks)
            parts.push(block.kind === "item" ? block.marker + " " + block.plainText : block.plainText)
        return parts.join("\n\n")
    }
    readonly property real lineHeight: metrics.lineSpacing + lineSpacing

    spacing: 8

    ReaderColors { id: colors }
    FontMetrics {
        id: metrics
        font.pixelSize: markdown.fontSize
    }

    // Qt 6.4's qmllint does not follow the document's ids into a delegate or an inline component (bound\ncomponents come with Qt 6.5); they resolve at run time as they always have.
    // qmllint disable unqualified
    component StyledLine: Text {
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        font.pixelSize: markdown.fontSize
        color: markdown.textColor
        linkColor: colors.link
        lineHeightMode: Text.FixedHeight
        lineHeight: markdown.lineHeight
        onLinkActivated: link => ReaderSupport.openLink(link)

        HoverHandler {
            cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }
    // qmllint enable unqualified

    // Qt 6.4's qmllint does not follow the document's ids into a delegate or an inline component (bound\ncomponents come with Qt 6.5); they resolve at run time as they always have.
    // qmllint disable unqualified
    Repeater {
        model: markdown.showBlocks ? markdown.content.blocks : []

        delegate: Loader {
            required property var modelData
            width: markdown.width
            sourceComponent: {
                switch (modelData.kind) {
                case "heading": return heading
                case "item": return item
                case "quote": return quote
                case "code": return code
                default: return paragraph
                }
            }

            Component {
                id: paragraph
                StyledLine {
                    width: markdown.width
                    text: modelData.richText
                    Accessible.name: modelData.plainText
                }
            }
            Component {
                id: heading
                StyledLine {
                    width: markdown.width
                    text: modelData.richText
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: modelData.plainText
                }
            }
            Component {
                id: item
                Row {
                    width: markdown.width
                    spacing: 6
                    // Same first-line height as the rich text beside it, so both sit on one baseline.
                    Text {
                        id: marker
                        text: modelData.marker
                        textFormat: Text.PlainText
                        font.pixelSize: markdown.fontSize
                        color: markdown.textColor
                    }
                    StyledLine {
                        width: markdown.width - marker.width - parent.spacing
                        text: modelData.richText
                        Accessible.name: modelData.marker + " " + modelData.plainText
                    }
                }
            }
            Component {
                id: quote
                Row {
                    width: markdown.width
                    spacing: 10
                    Rectangle {
                        width: 2
                        height: quoteText.height
                        color: Qt.rgba(1, 1, 1, 0.2)
                    }
                    StyledLine {
                        id: quoteText
                        width: markdown.width - 12
                        text: modelData.richText
                        color: colors.secondary
                        Accessible.name: modelData.plainText
                    }
                }
            }
            Component {
                id: code
                Rectangle {
                    width: markdown.width
                    height: codeView.height
                    radius: 8
                    color: Qt.rgba(1, 1, 1, 0.05)

                    Flickable {
                        id: codeView
                        width: parent.width
                        height: codeText.height + (codeBar.visible ? 4 : 0)
                        contentWidth: codeText.width
                        contentHeight: codeText.height
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        ScrollBar.horizontal: ScrollBar {
                            id: codeBar
                            policy: codeView.contentWidth > codeView.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                        }

                        Text {
                            id: codeText
                            padding: 8
                            text: modelData.plainText
                            textFormat: Text.PlainText
                            font.family: "DejaVu Sans Mono"
                            font.pixelSize: markdown.fontSize - 1
                            color: markdown.textColor
                            Accessible.name: modelData.plainText
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified

    // Qt 6.4's qmllint does not follow the document's ids into a delegate or an inline component (bound\ncomponents come with Qt 6.5); they resolve at run time as they always have.
    // qmllint disable unqualified
    Repeater {
        model: markdown.showAttachments ? markdown.content.attachments : []
        delegate: VisualizationAttachment {
            required property var modelData
            width: markdown.width
            attachment: modelData
        }
    }
    // qmllint enable unqualified
}
