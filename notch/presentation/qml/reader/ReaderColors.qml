// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick

// The platform's standard colours the reader uses, in their dark-appearance values.
QtObject {
    readonly property color grey: Qt.rgba(142 / 255, 142 / 255, 147 / 255, 1)
    readonly property color orange: Qt.rgba(1, 159 / 255, 10 / 255, 1)
    readonly property color link: Qt.rgba(0.94, 0.70, 0.77, 1)
    readonly property color secondary: Qt.rgba(235 / 255, 235 / 255, 245 / 255, 0.6)
}
