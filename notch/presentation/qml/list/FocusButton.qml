// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import TavrinNotch

// Marks a message as context for the user's agent. Compact (30 x 30) in cards; `wide` adds the word.
AbstractButton {
    id: focusButton

    // Keyboard: a ring while Tab put the focus here; Return and Enter press it like Space.
    FocusRing { target: focusButton }
    Keys.onReturnPressed: focusButton.clicked()
    Keys.onEnterPressed: focusButton.clicked()

    property Inbox inbox
    // The message the button acts on (a card passes `cardFocusTarget`).
    property var message
    property color focusPink
    property bool wide: false

    readonly property bool isFocused: !!inbox && !!message && inbox.focusOrder.indexOf(message.id) >= 0
    readonly property bool allowed: inbox && message ? ListRules.canFocus(message, inbox.live) : false
    readonly property string tip: ListRules.focusTooltip(allowed, isFocused)

    implicitWidth: wide ? 84 : 30
    implicitHeight: 30
    leftPadding: wide ? 10 : 0
    rightPadding: wide ? 10 : 0
    enabled: allowed
    opacity: allowed ? 1 : 0.3
    hoverEnabled: true

    // Disabled controls get no hover events, so the approval tooltip follows a hover handler.
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.delay: 600
    ToolTip.text: tip

    Accessible.role: Accessible.Button
    Accessible.ignored: !visible
    Accessible.name: message ? ListRules.focusAccessibleName(isFocused, message.sender, message.subject) : ""
    // The focus state is the button's value; the tooltip follows it, since tooltips are not exported.
    Accessible.checkable: true
    Accessible.checked: isFocused
    Accessible.description: ListRules.focusAccessibleValue(isFocused) + ". " + tip
    Accessible.onPressAction: if (allowed) focusButton.clicked()

    onClicked: inbox.toggleFocus(message)

    background: Rectangle {
        radius: height / 2
        color: focusButton.wide ? Qt.rgba(1, 1, 1, focusButton.pressed ? 0.12 : 0.06)
                                : focusButton.pressed ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
    }

    // The control's parts are made at once on purpose: the rest of the control reads them by id.
    // qmllint disable deferred-property-id
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 6

            Item {
                id: artwork
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: 1.25
                    border.color: focusButton.isFocused
                                  ? Qt.rgba(focusButton.focusPink.r, focusButton.focusPink.g, focusButton.focusPink.b, 0.6)
                                  : Qt.rgba(1, 1, 1, 0.25)
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 7
                    height: 7
                    radius: 3.5
                    color: focusButton.isFocused ? focusButton.focusPink
                                                 : hover.hovered ? Qt.rgba(1, 1, 1, 0.45) : "transparent"
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: focusButton.wide
                text: focusButton.isFocused ? "Focused" : "Focus"
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: focusButton.isFocused ? focusButton.focusPink : Qt.rgba(1, 1, 1, 0.45)
            }
        }
    }
    // qmllint enable deferred-property-id
}
