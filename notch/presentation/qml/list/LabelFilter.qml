// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import QtQml.Models
import TavrinNotch

// The label filter: the current label (coloured when one is chosen) opening the list of labels.
AbstractButton {
    id: labelFilter

    // Keyboard: a ring while Tab put the focus here; Return and Enter press it like Space.
    FocusRing { target: labelFilter }
    Keys.onReturnPressed: labelFilter.clicked()
    Keys.onEnterPressed: labelFilter.clicked()

    property Inbox inbox
    property MenuTracker tracker: null
    readonly property string current: inbox ? inbox.filters.label : "All labels"
    readonly property bool everyLabel: current === "All labels"
    readonly property var scopeColors: inbox ? inbox.catalogue.scopeLabelColors : undefined
    readonly property alias menu: labelMenu

    implicitWidth: Math.min(104, chip.implicitWidth)
    implicitHeight: Math.max(28, chip.implicitHeight)
    padding: 0
    hoverEnabled: true

    // The tooltip opens in the bar's free end, past the filter menu button that follows.
    property real tipOffset: 0
    property real tipRoom: Infinity
    readonly property alias toolTip: toolTip
    NotchToolTip {
        id: toolTip
        objectName: "toolTip"
        target: labelFilter
        text: ListRules.labelFilterTooltip(labelFilter.current)
        wanted: labelFilter.hovered && !labelMenu.visible
        targetPressed: labelFilter.pressed
        placement: "right"
        offset: labelFilter.tipOffset
        room: labelFilter.tipRoom
    }

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: ListRules.labelFilterAccessibleName(current)
    Accessible.description: toolTip.text
    Accessible.onPressAction: labelFilter.clicked()

    onClicked: labelMenu.popup(labelFilter, 0, labelFilter.height + 2)

    background: null
    // The control's parts are made at once on purpose: the rest of the control reads them by id.
    // qmllint disable deferred-property-id
    contentItem: Item {
        Rectangle {
            id: chip
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            readonly property real hPad: labelFilter.everyLabel ? 0 : 6
            readonly property real vPad: labelFilter.everyLabel ? 0 : 3
            implicitWidth: labelRow.implicitWidth + 2 * hPad
            implicitHeight: labelRow.implicitHeight + 2 * vPad
            width: Math.min(implicitWidth, labelFilter.width)
            height: implicitHeight
            radius: 4
            color: labelFilter.everyLabel ? "transparent" : ListRules.labelColor(labelFilter.current, labelFilter.scopeColors)

            Row {
                id: labelRow
                x: chip.hPad
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                readonly property color tint: labelFilter.everyLabel ? ListRules.gray : ListRules.labelTextColor(labelFilter.current, labelFilter.scopeColors)
                Text {
                    objectName: "labelFilterText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 104 - 2 * chip.hPad - 12)
                    text: labelFilter.current
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: labelRow.tint
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Glyph {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.down"
                    size: 8
                    lineWidth: 2
                    color: labelRow.tint
                }
            }
        }
    }
    // qmllint enable deferred-property-id

    NotchMenu {
        id: labelMenu
        objectName: "labelMenu"
        tracker: labelFilter.tracker

        NotchMenuItem {
            text: "All labels"
            onTriggered: labelFilter.inbox.filters.label = "All labels"
        }
        MenuSeparator {
            contentItem: Rectangle { implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.12) }
        }

        // Qt 6.4 as Debian ships it describes no Instantiator type to qmllint, so it cannot check this block.
        // qmllint disable import type property signal unqualified
        Instantiator {
            model: labelFilter.inbox ? labelFilter.inbox.labels : null
            delegate: NotchMenuItem {
                id: labelItem
                required property string label
                text: ListRules.labelMenuItemTitle(label, label === labelFilter.current)
                leading: Component {
                    LabelSwatch { label: labelItem.label; scopeColors: labelFilter.scopeColors }
                }
                onTriggered: labelFilter.inbox.filters.label = label
            }
            onObjectAdded: (index, object) => labelMenu.insertItem(index + 2, object)
            onObjectRemoved: (index, object) => labelMenu.removeItem(object)
        }
        // qmllint enable import type property signal unqualified
    }
}
