// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic

// One item of a notch menu: plain text, or a leading decoration (a swatch or a check mark) set
// through `leading`.
MenuItem {
    id: item

    property Component leading: null
    // In a menu where some items carry a mark (the current label's check), the others keep its room,
    // so every text starts at the same place.
    property real leadingRoom: 0

    implicitHeight: 26
    implicitWidth: leftPadding + row.implicitWidth + rightPadding + (subMenu ? 16 : 0)
    leftPadding: 10
    rightPadding: 10
    font.pixelSize: 13
    Accessible.onPressAction: item.triggered()

    // The control's parts are made at once on purpose: the rest of the control reads them by id.
    // qmllint disable deferred-property-id
    contentItem: Row {
        id: row
        spacing: 6
        // A positioner skips an empty item, so the room is an item of its own, a line high.
        Item {
            anchors.verticalCenter: parent.verticalCenter
            visible: mark.active || item.leadingRoom > 0
            width: Math.max(mark.active ? mark.implicitWidth : 0, item.leadingRoom)
            height: Math.max(mark.implicitHeight, 1)
            Loader {
                id: mark
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: item.leading
                active: item.leading !== null
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font: item.font
            color: item.enabled ? "white" : Qt.rgba(1, 1, 1, 0.35)
            elide: Text.ElideRight
        }
    }
    // qmllint enable deferred-property-id

    // A submenu opens to the right when the window has room for it there, else to the left (the menu
    // cascades that way); the chevron points where it will open.
    readonly property bool subMenuOpensLeft: {
        if (!subMenu || !item.menu || !item.menu.opened)
            return false
        const window = item.Window.window
        return !!window && item.mapToItem(null, item.width, 0).x + subMenu.width > window.width
    }
    arrow: Glyph {
        x: item.width - width - 8
        anchors.verticalCenter: parent.verticalCenter
        visible: item.subMenu !== null
        name: "chevron.down"
        rotation: item.subMenuOpensLeft ? 90 : -90
        size: 9
        color: Qt.rgba(1, 1, 1, 0.6)
    }

    indicator: null

    background: Rectangle {
        radius: 5
        color: item.highlighted ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
    }
}
