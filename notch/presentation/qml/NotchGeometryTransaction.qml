// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// Moves a geometry value (size, width, height, opacity of the content area) with the motion that the
// inbox chose for the change: none for "instant", under reduce motion, or while the change comes from the
// keyboard; otherwise the entrance or morph curve.
Behavior {
    id: transaction

    property string profile: "entrance"
    property bool reduceMotion: false

    enabled: NotchMotion.geometryAnimates(profile, reduceMotion) && !NotchKeyboardKey.active

    PropertyAnimation {
        duration: transaction.profile === "morph" ? NotchMotion.morphDuration : NotchMotion.entranceDuration
        easing.type: Easing.BezierSpline
        easing.bezierCurve: NotchMotion.geometryCurve(transaction.profile)
    }
}
