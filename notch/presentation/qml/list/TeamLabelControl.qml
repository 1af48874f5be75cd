// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import QtQml.Models
import TavrinNotch

// A team message's label: a menu that relabels it in demo mode, a fixed chip in live mode.
Item {
    id: control

    property Inbox inbox
    property var message
    property MenuTracker tracker: null
    readonly property bool live: inbox ? inbox.live : true
    readonly property string label: message ? message.category : ""
    readonly property var scopeColors: inbox ? inbox.catalogue.scopeLabelColors : undefined
    readonly property alias menu: labelMenu

    implicitWidth: live ? (chip.visible ? chip.implicitWidth : 0) : menuButton.implicitWidth
    implicitHeight: live ? (chip.visible ? chip.implicitHeight : 0) : menuButton.implicitHeight

    LabelChip {
        id: chip
        objectName: "teamLabelChip"
        visible: control.live && control.label !== ""
        label: control.label
        scopeColors: control.scopeColors
    }

    AbstractButton {
        id: menuButton

        // Keyboard: a ring while Tab put the focus here; Return and Enter press it like Space.
        FocusRing { target: menuButton }
        Keys.onReturnPressed: menuButton.clicked()
        Keys.onEnterPressed: menuButton.clicked()
        objectName: "teamLabelButton"
        visible: !control.live
        padding: 0
        hoverEnabled: true
        implicitWidth: face.implicitWidth
        implicitHeight: face.implicitHeight

        ToolTip.visible: hovered && !labelMenu.visible
        ToolTip.delay: 600
        ToolTip.text: "Change message label"

        Accessible.role: Accessible.ButtonMenu
        Accessible.ignored: !visible
        Accessible.name: control.message ? ListRules.teamLabelAccessibleName(control.message.subject, control.label) : ""
        Accessible.description: ToolTip.text
        Accessible.onPressAction: menuButton.clicked()

        onClicked: labelMenu.popup(menuButton, 0, menuButton.height + 2)

        background: null
        // The control's parts are made at once on purpose: the rest of the control reads them by id.
        // qmllint disable deferred-property-id
        contentItem: Rectangle {
            id: face
            implicitWidth: faceRow.implicitWidth + 12
            implicitHeight: faceRow.implicitHeight + 4
            radius: 4
            color: ListRules.labelColor(control.label, control.scopeColors)
            opacity: menuButton.pressed ? 0.8 : 1
            readonly property color ink: ListRules.labelTextColor(control.label, control.scopeColors)

            Row {
                id: faceRow
                anchors.centerIn: parent
                spacing: 4
                Glyph {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "tag"
                    size: 9
                    lineWidth: 1.8
                    color: face.ink
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: control.label
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: face.ink
                }
                Glyph {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.down"
                    size: 8
                    lineWidth: 2
                    color: face.ink
                }
            }
        }
        // qmllint enable deferred-property-id

        NotchMenu {
            id: labelMenu
            objectName: "teamLabelMenu"
            tracker: control.tracker
            // Qt 6.4 as Debian ships it describes no Instantiator type to qmllint, so it cannot check this block.
            // qmllint disable import type property signal unqualified
            Instantiator {
                model: control.inbox && !control.live ? ListRules.demoTeamLabels : []
                delegate: NotchMenuItem {
                    required property var modelData
                    text: modelData
                    leading: modelData === control.label ? checkComponent : null
                    leadingRoom: 11
                    onTriggered: control.inbox.setTeamLabel(modelData, control.message.id)
                }
                onObjectAdded: (index, object) => labelMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => labelMenu.removeItem(object)
            }
            // qmllint enable import type property signal unqualified
        }
    }

    Component {
        id: checkComponent
        Glyph { name: "checkmark"; size: 11; lineWidth: 1.8; color: "white" }
    }
}
