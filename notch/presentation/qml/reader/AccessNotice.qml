// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick

// "Your agent can’t read this": the lock label of a message that still waits for its owner's review.
Row {
    id: notice

    property string text

    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.ignored: !visible

    ReaderColors { id: colors }

    ReaderGlyph {
        anchors.verticalCenter: parent.verticalCenter
        name: "lock.shield"
        size: 11
        lineWidth: 1.3
        color: colors.orange
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: notice.text
        textFormat: Text.PlainText
        font.pixelSize: 10
        color: colors.orange
    }
}
