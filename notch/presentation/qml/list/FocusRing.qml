// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick

// Where the keyboard is: a ring just outside a control that has focus from Tab or Shift+Tab (not from
// a click, which needs no ring). Put it inside the control and set `target`.
Rectangle {
    objectName: "focusRing"
    property Item target: parent
    property real inset: -2

    anchors.fill: parent
    anchors.margins: inset
    radius: 8
    color: "transparent"
    border.width: 2
    border.color: Qt.rgba(0.75, 0.96, 0.48, 0.95)
    // The target is any focusable control; one without visualFocus (a text field) reads as having no ring.
    // qmllint disable type
    visible: target !== null && target.visualFocus === true
    // qmllint enable type
    z: 100
}
