// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import TavrinNotch

// One view tab of the filter bar: a capsule that is filled with its tint while selected.
AbstractButton {
    id: tab

    // Keyboard: a ring while Tab put the focus here; Return and Enter press it like Space.
    FocusRing { target: tab; radius: height / 2 }
    Keys.onReturnPressed: tab.clicked()
    Keys.onEnterPressed: tab.clicked()

    property color tint: "white"
    property bool selected: false

    leftPadding: 8
    rightPadding: 8
    topPadding: 6
    bottomPadding: 6
    hoverEnabled: true
    font.pixelSize: 11
    font.weight: Font.Medium

    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Accessible.ignored: !visible
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: tab.clicked()

    contentItem: Text {
        text: tab.text
        textFormat: Text.PlainText
        font: tab.font
        color: tab.selected ? tab.tint : ListRules.gray
    }

    background: Rectangle {
        radius: height / 2
        color: tab.selected ? Qt.rgba(tab.tint.r, tab.tint.g, tab.tint.b, 0.1)
                            : tab.hovered ? Qt.rgba(1, 1, 1, 0.04) : "transparent"
    }
}
