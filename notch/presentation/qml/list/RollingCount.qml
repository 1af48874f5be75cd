// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// A count whose change rolls the new number up from below (or cross-fades it under reduce motion).
Item {
    id: count

    property int value: 0
    property color color: "white"
    property bool reduceMotion: false
    property font font

    implicitWidth: Math.max(current.implicitWidth, roll.running || fade.running ? previous.implicitWidth : 0)
    implicitHeight: current.implicitHeight
    clip: true

    Accessible.ignored: true

    Text {
        id: previous
        anchors.right: parent.right
        font: count.font
        color: count.color
        textFormat: Text.PlainText
        opacity: 0
        // Out of sight between two changes, it is not redrawn for every frame of a colour change.
        visible: opacity > 0
    }

    Text {
        id: current
        objectName: "countText"
        anchors.right: parent.right
        text: String(count.value)
        font: count.font
        color: count.color
        textFormat: Text.PlainText
    }

    property string shown: String(value)
    onValueChanged: {
        const next = String(value)
        if (next === shown)
            return
        previous.text = shown
        shown = next
        roll.stop()
        fade.stop()
        if (NotchKeyboardKey.active) {
            previous.opacity = 0
            current.y = 0
            current.opacity = 1
        } else if (reduceMotion)
            fade.restart()
        else
            roll.restart()
    }

    ParallelAnimation {
        id: roll
        NumberAnimation {
            target: previous; property: "y"; from: 0; to: -count.height
            duration: NotchMotion.feedbackDuration
            easing.type: Easing.BezierSpline; easing.bezierCurve: NotchMotion.feedbackCurve
        }
        NumberAnimation {
            target: previous; property: "opacity"; from: 1; to: 0
            duration: NotchMotion.feedbackDuration
        }
        NumberAnimation {
            target: current; property: "y"; from: count.height; to: 0
            duration: NotchMotion.feedbackDuration
            easing.type: Easing.BezierSpline; easing.bezierCurve: NotchMotion.feedbackCurve
        }
    }

    ParallelAnimation {
        id: fade
        PropertyAction { target: previous; property: "y"; value: 0 }
        PropertyAction { target: current; property: "y"; value: 0 }
        NumberAnimation {
            target: previous; property: "opacity"; from: 1; to: 0
            duration: NotchMotion.feedbackDuration
        }
        NumberAnimation {
            target: current; property: "opacity"; from: 0; to: 1
            duration: NotchMotion.feedbackDuration
        }
    }
}
