// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// The small feedback animation (0.125 s). Use it on the property that changes:
//     NotchFeedback on opacity { movement: false; reduceMotion: root.reduceMotion }
// Feedback that moves something is instant under reduce motion; a fade or a colour change keeps
// animating. Changes made from the keyboard never animate.
Behavior {
    id: feedback

    property bool movement: false
    property bool reduceMotion: false

    enabled: NotchMotion.feedbackAnimates(movement, reduceMotion) && !NotchKeyboardKey.active

    PropertyAnimation {
        duration: NotchMotion.feedbackDuration
        easing.type: Easing.BezierSpline
        easing.bezierCurve: NotchMotion.feedbackCurve
    }
}
