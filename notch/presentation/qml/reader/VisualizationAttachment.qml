// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import TavrinNotch

// One visualization inline in the reader: its page in the sandboxed viewer, and under it a bar with
// the file's name and a button that saves the file itself (kept off the page and its scrollbars).
Item {
    id: frame

    // {name, type, data, html}
    property var attachment

    implicitHeight: 420
    height: 420

    readonly property real barHeight: 36

    Item {
        id: page
        objectName: "visualizationPage"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: parent.height - frame.barHeight

        VisualizationWebView {
            id: viewer
            objectName: "visualizationViewer"
            anchors.fill: parent
            html: frame.attachment ? frame.attachment.html : ""
        }
    }

    Text {
        anchors.centerIn: page
        visible: !viewer.available
        text: "This visualization can’t be shown here. Download it to open it in a browser."
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Qt.rgba(1, 1, 1, 0.45)
    }

    // Rounds the page's corners: the surface behind is black, so the corners are painted over in black.
    Shape {
        anchors.fill: page
        ShapePath {
            fillColor: "black"
            strokeColor: "transparent"
            fillRule: ShapePath.OddEvenFill
            PathSvg {
                path: {
                    const w = page.width, h = page.height, r = 10
                    return "M 0 0 L " + w + " 0 L " + w + " " + h + " L 0 " + h + " Z " +
                           "M " + r + " 0 L " + (w - r) + " 0 A " + r + " " + r + " 0 0 1 " + w + " " + r +
                           " L " + w + " " + (h - r) + " A " + r + " " + r + " 0 0 1 " + (w - r) + " " + h +
                           " L " + r + " " + h + " A " + r + " " + r + " 0 0 1 0 " + (h - r) +
                           " L 0 " + r + " A " + r + " " + r + " 0 0 1 " + r + " 0 Z"
                }
            }
        }
    }

    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: frame.barHeight

        Text {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.rightMargin: 36
            anchors.verticalCenter: parent.verticalCenter
            text: frame.attachment ? frame.attachment.name : ""
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.pixelSize: 11
            color: Qt.rgba(1, 1, 1, 0.45)
            Accessible.ignored: true
        }
    }

    AbstractButton {
        id: download

        // Keyboard: a ring while Tab put the focus here; Return and Enter press it like Space.
        FocusRing { target: download }
        Keys.onReturnPressed: download.clicked()
        Keys.onEnterPressed: download.clicked()
        objectName: "downloadVisualization"
        anchors.right: parent.right
        anchors.verticalCenter: bar.verticalCenter
        width: 28
        height: 28
        padding: 0
        hoverEnabled: true

        NotchToolTip {
            objectName: "toolTip"
            target: download
            text: "Download visualization"
            wanted: download.hovered
            targetPressed: download.pressed
            placement: "left"
        }
        Accessible.role: Accessible.Button
        Accessible.name: "Download visualization"
        Accessible.onPressAction: download.clicked()

        onClicked: ReaderSupport.saveVisualization(frame.attachment.name, frame.attachment.data, download)

        background: Rectangle {
            radius: 6
            color: Qt.rgba(0, 0, 0, download.pressed ? 0.4 : 0.25)
        }
        contentItem: Item {
            ReaderGlyph {
                anchors.centerIn: parent
                name: "arrow.down.to.line"
                size: 11
                color: Qt.rgba(1, 1, 1, download.hovered ? 0.8 : 0.55)
            }
        }
    }
}
