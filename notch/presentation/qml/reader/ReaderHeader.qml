// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import TavrinNotch

// Who wrote the open message, its label, the focus button and, when the message is long enough to
// have two sizes, the button that switches between them.
Item {
    id: header

    property Inbox inbox
    property var message
    property color focusPink

    readonly property bool personal: message ? message.scope === "personal" : true
    readonly property bool canResize: inbox ? inbox.canResizeReader : false
    readonly property bool tucked: inbox ? inbox.view.readerTucked : false
    // The reader's message is always of the current scope: a scope switch closes the reader.
    readonly property var scopeColors: inbox ? inbox.catalogue.scopeLabelColors : undefined

    implicitHeight: Math.max(avatar.height, names.height, 30)

    Avatar {
        id: avatar
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        initials: header.message ? header.message.initials : ""
        tint: header.message ? Qt.rgba(header.message.color.red, header.message.color.green, header.message.color.blue, 1) : "white"
    }

    Column {
        id: names
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.right: focus.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Text {
            width: parent.width
            text: header.message ? header.message.sender : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: "white"
            Accessible.name: text
        }
        LabelChip {
            objectName: "readerLabelChip"
            visible: header.personal && !!header.message && header.message.category !== ""
            label: header.message ? header.message.category : ""
            scopeColors: header.scopeColors
        }
        TeamLabelControl {
            objectName: "readerTeamLabel"
            visible: !header.personal
            inbox: header.inbox
            message: header.message
        }
    }

    FocusButton {
        id: focus
        objectName: "readerFocusButton"
        anchors.right: resize.visible ? resize.left : parent.right
        anchors.rightMargin: resize.visible ? 10 : 0
        anchors.verticalCenter: parent.verticalCenter
        inbox: header.inbox
        message: header.message
        focusPink: header.focusPink
        wide: true
    }

    AbstractButton {
        id: resize

        // Keyboard: a ring while Tab put the focus here; Return and Enter press it like Space.
        FocusRing { target: resize }
        Keys.onReturnPressed: resize.clicked()
        Keys.onEnterPressed: resize.clicked()
        objectName: "resizeButton"
        visible: header.canResize
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 30
        padding: 0
        hoverEnabled: true
        readonly property string tip: header.tucked ? "Expand message" : "Compact message"
        NotchToolTip {
            id: resizeTip
            objectName: "toolTip"
            target: resize
            text: resize.tip
            wanted: resize.hovered
            targetPressed: resize.pressed
            placement: "left"
            offset: focus.width + 10
        }
        Accessible.role: Accessible.Button
        Accessible.name: tip
        Accessible.onPressAction: resize.clicked()
        onClicked: header.inbox.toggleReaderSize()
        background: Rectangle {
            radius: 8
            color: resize.pressed ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
        }
        contentItem: Item {
            ReaderGlyph {
                anchors.centerIn: parent
                name: header.tucked ? "arrow.up.left.and.arrow.down.right" : "arrow.down.right.and.arrow.up.left"
                size: 12
                lineWidth: 1.7
                color: Qt.rgba(1, 1, 1, 0.6)
            }
        }
    }
}
