// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic

// A tooltip for a control of the notch, put where it covers nothing the user is reading: beside the
// control in its own row ("right", "left") or hanging below it ("below"), wrapped to `room` when space
// is short. It goes away when the control is pressed and comes back only after the pointer has left
// and returned, so it never describes a state the click just changed. Its text follows `text` live.
ToolTip {
    id: tip

    // The control described; the tooltip is positioned against it.
    property Item target: parent
    // Whether the control wants it shown (usually: hovered, and no menu of it open).
    property bool wanted: false
    property string placement: "below"
    // Widest the tooltip may be (its text wraps); by default as wide as it likes.
    property real room: Infinity
    // Shifts along the row, to step past neighbouring controls before the free space begins.
    property real offset: 0
    // For "at": where in the target's row the tooltip starts.
    property real atX: 0

    // Bound to the control's own pressed state.
    property bool targetPressed: false

    property bool dismissed: false
    onTargetPressedChanged: if (targetPressed) dismissed = true
    onWantedChanged: if (!wanted) dismissed = false

    visible: wanted && !dismissed && text !== ""
    delay: 600
    width: Math.min(implicitWidth, Math.max(room, 60))

    // Where it opens, against the target (a popup reports its x and y only while it shows).
    readonly property real openX: placement === "at" ? atX
                                : placement === "right" ? target.width + 6 + offset
                                : placement === "left" ? -width - 6 - offset
                                : (target.width - width) / 2
    readonly property real openY: placement === "below" ? target.height + 4
                                                        : Math.max((target.height - height) / 2, -target.y)
    x: openX
    y: openY

    padding: 4
    leftPadding: 6
    rightPadding: 6
    font.pixelSize: 11
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: tip.font
        color: "white"
    }
    // Drawn like the notch's menus: dark, rounded, with a faint edge.
    background: Rectangle {
        color: "#2a2a2c"
        radius: 6
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
}
