// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic

// A symbol in a 28 x 28 frame, with its tooltip doubling as the accessible name.
AbstractButton {
    id: button

    // Keyboard: a ring while Tab put the focus here; Return and Enter press it like Space.
    FocusRing { target: button }
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    property string symbol
    property real symbolSize: 13
    property color symbolColor: "white"
    property string tip

    implicitWidth: 28
    implicitHeight: 28
    padding: 0
    hoverEnabled: true

    // Where the tooltip opens (see NotchToolTip) and how wide it may be.
    property string tipPlacement: "below"
    property real tipRoom: Infinity
    readonly property alias toolTip: toolTip
    NotchToolTip {
        id: toolTip
        objectName: "toolTip"
        target: button
        text: button.tip
        wanted: button.hovered
        targetPressed: button.pressed
        placement: button.tipPlacement
        room: button.tipRoom
    }

    Accessible.role: Accessible.Button
    Accessible.name: tip
    Accessible.ignored: !visible
    Accessible.onPressAction: button.clicked()

    contentItem: Item {
        Glyph {
            anchors.centerIn: parent
            name: button.symbol
            size: button.symbolSize
            color: button.symbolColor
        }
    }
    background: Rectangle {
        radius: 8
        color: button.pressed ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
    }
}
