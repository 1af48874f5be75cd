// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick

// The sender's initials on a tinted rounded square in the message's colour.
Rectangle {
    property string initials
    property color tint

    implicitWidth: 36
    implicitHeight: 36
    radius: 12
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.15)
    Accessible.ignored: true

    Text {
        anchors.centerIn: parent
        text: parent.initials
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: parent.tint
    }
}
