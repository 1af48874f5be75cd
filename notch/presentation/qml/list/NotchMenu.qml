// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic

// The dark menu every control of the notch opens. It reports opening and closing to `tracker`.
Menu {
    id: menu

    property MenuTracker tracker: null

    onOpened: if (tracker) tracker.began()
    onClosed: if (tracker) tracker.ended()

    padding: 5
    // As wide as the widest item: items added later (scopes, labels) and titles that change while the
    // menu exists keep their whole text.
    width: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item)
                widest = Math.max(widest, item.implicitWidth)
        }
        return Math.max(180, widest + leftPadding + rightPadding)
    }
    font.pixelSize: 13

    background: Rectangle {
        implicitWidth: 180
        color: "#2a2a2c"
        radius: 8
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }

    delegate: NotchMenuItem {}
}
