// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import QtQml.Models
import TavrinNotch

// The unread counts at the right of the top row; a button that opens the scope menu.
AbstractButton {
    id: unreadIndicator

    // Keyboard: a ring while Tab put the focus here; Return and Enter press it like Space.
    FocusRing { target: unreadIndicator }
    Keys.onReturnPressed: unreadIndicator.clicked()
    Keys.onEnterPressed: unreadIndicator.clicked()

    property Inbox inbox
    property color focusPink
    property bool reduceMotion
    property bool expanded
    property MenuTracker tracker: null

    readonly property int unread: inbox ? inbox.unreadCount : 0
    readonly property int total: inbox ? inbox.totalUnreadCount : 0
    readonly property int other: total - unread
    readonly property bool arrival: inbox ? inbox.arrival : false
    readonly property alias menu: scopeMenu
    // Where the counts begin inside the indicator: what is left of them in the row is free.
    readonly property real labelX: label.x

    implicitWidth: expanded ? 112 : 16
    implicitHeight: 24
    padding: 0
    hoverEnabled: true

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: inbox ? ListRules.indicatorAccessibleName(unread, inbox.scopeName, total) : ""
    Accessible.description: tip.text
    Accessible.onPressAction: unreadIndicator.clicked()

    onClicked: scopeMenu.popup(unreadIndicator, unreadIndicator.width - scopeMenu.width, unreadIndicator.height + 4)

    background: null

    // The control's parts are made at once on purpose: the rest of the control reads them by id.
    // qmllint disable deferred-property-id
    contentItem: Item {
        Row {
            id: label
            objectName: "indicatorLabel"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            property font labelFont: Qt.font({ pixelSize: 10, weight: Font.Medium })

            RollingCount {
                objectName: "indicatorCount"
                anchors.verticalCenter: parent.verticalCenter
                value: unreadIndicator.expanded ? unreadIndicator.unread : unreadIndicator.total
                font: label.labelFont
                reduceMotion: unreadIndicator.reduceMotion
                color: unreadIndicator.arrival ? Qt.rgba(unreadIndicator.focusPink.r, unreadIndicator.focusPink.g,
                                                   unreadIndicator.focusPink.b, 0.85)
                                         : Qt.rgba(1, 1, 1, 0.85)
                NotchFeedback on color { movement: false; reduceMotion: unreadIndicator.reduceMotion }
            }
            Text {
                objectName: "indicatorHere"
                anchors.verticalCenter: parent.verticalCenter
                visible: unreadIndicator.expanded
                text: "here"
                textFormat: Text.PlainText
                font: label.labelFont
                color: Qt.rgba(1, 1, 1, 0.45)
            }
            Text {
                objectName: "indicatorDot"
                anchors.verticalCenter: parent.verticalCenter
                visible: unreadIndicator.expanded && unreadIndicator.other >= 1
                text: "\u00B7"
                textFormat: Text.PlainText
                font: label.labelFont
                color: Qt.rgba(1, 1, 1, 0.3)
            }
            Text {
                objectName: "indicatorOther"
                anchors.verticalCenter: parent.verticalCenter
                visible: unreadIndicator.expanded && unreadIndicator.other >= 1
                text: String(unreadIndicator.other)
                textFormat: Text.PlainText
                font: label.labelFont
                color: Qt.rgba(unreadIndicator.focusPink.r, unreadIndicator.focusPink.g, unreadIndicator.focusPink.b, 0.85)
            }
            Text {
                objectName: "indicatorOtherWord"
                anchors.verticalCenter: parent.verticalCenter
                visible: unreadIndicator.expanded && unreadIndicator.other >= 1
                text: "other"
                textFormat: Text.PlainText
                font: label.labelFont
                color: Qt.rgba(1, 1, 1, 0.45)
            }
        }
    }
    // qmllint enable deferred-property-id

    // Open, the counts end the top row at the surface's right edge, with the search and collapse buttons
    // right below: the tip opens to their left, in the row over the notch's gap, where it hides nothing.
    // The collapsed strip is too narrow for that, so there it hangs below, within the strip's width.
    ToolTip {
        id: tip
        objectName: "indicatorTip"
        text: "Unread messages by inbox"
        visible: unreadIndicator.hovered && !scopeMenu.visible
        delay: 600
        x: unreadIndicator.expanded ? label.x - implicitWidth - 6 : unreadIndicator.width - implicitWidth
        y: unreadIndicator.expanded ? (unreadIndicator.height - implicitHeight) / 2 : unreadIndicator.height + 4
    }

    NotchMenu {
        id: scopeMenu
        objectName: "scopeMenu"
        tracker: unreadIndicator.tracker

        // Qt 6.4 as Debian ships it describes no Instantiator type to qmllint, so it cannot check this block.
        // qmllint disable import type property signal unqualified
        Instantiator {
            model: unreadIndicator.inbox ? unreadIndicator.inbox.sortedScopes : null
            delegate: NotchMenuItem {
                required property string scope
                required property string title
                required property int unreadCount
                text: ListRules.scopeMenuTitle(title, unreadCount, scope === unreadIndicator.inbox.filters.scope)
                onTriggered: {
                    unreadIndicator.inbox.switchScope(scope)
                    unreadIndicator.inbox.view.pinned = true
                    unreadIndicator.inbox.open()
                }
            }
            onObjectAdded: (index, object) => scopeMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => scopeMenu.removeItem(object)
        }
        // qmllint enable import type property signal unqualified
    }
}
