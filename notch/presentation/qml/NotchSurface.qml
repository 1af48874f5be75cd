// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// The black surface: exact frame (a negative size draws as nothing), continuous corners (square at the
// top when it continues a hardware notch), the grabber and the shadow while open. Children go into the
// clipped content layer, aligned to the top.
Item {
    id: surface

    property size size: Qt.size(0, 0)
    property bool expanded: false
    property bool hasNotch: false
    // The corners and the shadow follow the same motion as the size.
    property string profile: "entrance"
    property bool reduceMotion: false
    default property alias content: layer.data

    width: Math.max(size.width, 0)
    height: Math.max(size.height, 0)

    NotchSurfaceShape {
        x: -shadowMargin
        y: 0
        surfaceSize: surface.size
        topRadius: surface.hasNotch ? 0 : 10
        bottomRadius: surface.expanded ? 30 : 8
        shadowOpacity: surface.expanded ? 0.28 : 0

        NotchGeometryTransaction on bottomRadius {
            profile: surface.profile
            reduceMotion: surface.reduceMotion
        }
        NotchGeometryTransaction on shadowOpacity {
            profile: surface.profile
            reduceMotion: surface.reduceMotion
        }
    }

    Item {
        id: layer
        anchors.fill: parent
        clip: true
    }

    Rectangle {
        visible: surface.expanded
        width: 32
        height: 3
        radius: 1.5
        color: Qt.rgba(1, 1, 1, 0.18)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
    }
}
