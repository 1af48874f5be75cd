// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// A 12 x 12 dot in the label's colour, shown beside the label in menus.
Item {
    property string label
    property var scopeColors

    implicitWidth: 12
    implicitHeight: 12
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: width / 2
        color: ListRules.labelColor(parent.label, parent.scopeColors)
    }
}
