// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// A label as a small coloured tag: black or white text on the label's colour, whichever reads better.
Rectangle {
    id: chip

    property string label
    // The current scope's label colours (`inbox.catalogue.scopeLabelColors`).
    property var scopeColors

    implicitWidth: text.implicitWidth + 12
    implicitHeight: text.implicitHeight + 4
    radius: 4
    color: ListRules.labelColor(label, scopeColors)

    Accessible.role: Accessible.StaticText
    Accessible.name: label
    Accessible.ignored: !visible

    Text {
        id: text
        anchors.centerIn: parent
        text: chip.label
        textFormat: Text.PlainText
        font.pixelSize: 10
        font.weight: Font.Medium
        color: ListRules.labelTextColor(chip.label, chip.scopeColors)
    }
}
