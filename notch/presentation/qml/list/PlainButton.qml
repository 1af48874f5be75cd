// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic

// A borderless text button ("Retry", "Clear").
AbstractButton {
    id: button

    // Keyboard: a ring while Tab put the focus here; Return and Enter press it like Space.
    FocusRing { target: button }
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    hoverEnabled: true
    padding: 2
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.ignored: !visible
    Accessible.onPressAction: button.clicked()

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.pressed ? Qt.rgba(1, 1, 1, 0.6) : button.hovered ? "white" : Qt.rgba(1, 1, 1, 0.85)
    }
    background: null
}
