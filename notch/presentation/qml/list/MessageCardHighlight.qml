// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick

// The card's background: a pink wash for focused threads, a faint lift on hover and press.
Rectangle {
    property bool focused: false
    property color tint
    property bool hovered: false
    property bool pressed: false

    radius: 14
    color: focused ? Qt.rgba(tint.r, tint.g, tint.b, pressed ? 0.16 : hovered ? 0.13 : 0.1)
                   : Qt.rgba(1, 1, 1, pressed ? 0.08 : hovered ? 0.05 : 0.0)
    border.width: focused ? 1 : 0
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.28)
    Accessible.ignored: true
}
