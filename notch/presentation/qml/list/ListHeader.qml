// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQml.Models
import TavrinNotch

// The header of the open notch: the inbox title (a scope menu, or the way back while a message is
// open), the search control and the collapse button.
Item {
    id: header

    property Inbox inbox
    property bool reduceMotion
    property MenuTracker tracker: null

    // Search stays open for as long as a query is applied, also across a reload of this view.
    property bool searchVisible: inbox ? inbox.filters.query !== "" : false
    readonly property bool searchFocused: field.activeFocus
    readonly property bool messageSelected: inbox ? inbox.selectedID !== "" : false
    readonly property alias titleMenu: scopeMenu

    implicitHeight: layout.implicitHeight + 9 + 14

    function toggleSearch() {
        searchVisible = !searchVisible
        if (searchVisible) {
            inbox.open()
            field.forceActiveFocus()
        } else {
            inbox.filters.query = ""
            field.focus = false
        }
    }

    RowLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 9
        spacing: 8

        // Title block: the same label either opens the scope menu or goes back to the list.
        AbstractButton {
            id: titleButton

            // Keyboard: a ring while Tab put the focus here; Return and Enter press it like Space.
            FocusRing { target: titleButton }
            Keys.onReturnPressed: titleButton.clicked()
            Keys.onEnterPressed: titleButton.clicked()
            objectName: header.messageSelected ? "backButton" : "titleButton"
            Layout.fillWidth: false
            Layout.maximumWidth: header.width - 28 - 8 - (searchGroup.visible ? searchGroup.width + 8 : 0) - 4 - 8
            implicitWidth: titleRow.implicitWidth
            implicitHeight: 28
            padding: 0
            hoverEnabled: true

            readonly property string tip: header.messageSelected ? "Back to inbox" : "Switch personal or team inbox"
            // Beside the title, in the header's free middle (above it is the top row, below the tabs).
            NotchToolTip {
                objectName: "toolTip"
                target: titleButton
                text: titleButton.tip
                wanted: titleButton.hovered && !scopeMenu.visible
                targetPressed: titleButton.pressed
                placement: "right"
                room: (searchGroup.visible ? searchGroup.x : collapseButton.x) - titleButton.x - titleButton.width - 12
            }

            Accessible.role: header.messageSelected ? Accessible.Button : Accessible.ButtonMenu
            Accessible.name: header.messageSelected ? "Back to inbox" : (header.inbox ? header.inbox.scopeName : "")
            Accessible.description: tip
            Accessible.onPressAction: titleButton.clicked()

            onClicked: {
                if (header.messageSelected)
                    header.inbox.selectedID = ""
                else
                    scopeMenu.popup(titleButton, 0, titleButton.height + 4)
            }

            background: null
            // The control's parts are made at once on purpose: the rest of the control reads them by id.
            // qmllint disable deferred-property-id
            contentItem: Item {
                Row {
                    id: titleRow
                    spacing: 6
                    anchors.verticalCenter: parent.verticalCenter
                    Item {
                        width: 24
                        height: 28
                        Glyph {
                            objectName: "titleChevron"
                            anchors.centerIn: parent
                            name: "chevron.down"
                            size: 13
                            lineWidth: 1.8
                            color: "white"
                            rotation: header.messageSelected ? 90 : 0
                            NotchFeedback on rotation { movement: true; reduceMotion: header.reduceMotion }
                        }
                    }
                    Text {
                        objectName: "titleText"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, titleButton.Layout.maximumWidth - 30)
                        text: header.inbox ? header.inbox.scopeName : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 19
                        font.weight: Font.DemiBold
                        font.letterSpacing: -0.5
                        color: "white"
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
            // qmllint enable deferred-property-id

            NotchMenu {
                id: scopeMenu
                objectName: "titleMenu"
                tracker: header.tracker
                // Qt 6.4 as Debian ships it describes no Instantiator type to qmllint, so it cannot check this block.
                // qmllint disable import type property signal unqualified
                Instantiator {
                    model: header.inbox ? header.inbox.sortedScopes : null
                    delegate: NotchMenuItem {
                        required property string scope
                        required property string title
                        required property int unreadCount
                        text: ListRules.titleMenuTitle(title, unreadCount)
                        onTriggered: header.inbox.switchScope(scope)
                    }
                    onObjectAdded: (index, object) => scopeMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => scopeMenu.removeItem(object)
                }
                // qmllint enable import type property signal unqualified
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 4
        }

        Rectangle {
            id: searchGroup
            objectName: "searchGroup"
            visible: !header.messageSelected
            implicitWidth: searchButton.width + fieldFrame.width
            implicitHeight: 28
            radius: 8
            color: header.searchVisible ? Qt.rgba(1, 1, 1, 0.06) : "transparent"

            IconButton {
                id: searchButton
                objectName: "searchButton"
                symbol: "magnifyingglass"
                symbolColor: header.searchVisible ? "white" : ListRules.gray
                tip: header.searchVisible ? "Close search" : "Search messages"
                onClicked: header.toggleSearch()
            }

            Item {
                id: fieldFrame
                objectName: "searchFrame"
                x: searchButton.width
                height: 28
                width: header.searchVisible ? 124 : 0
                clip: true
                opacity: header.searchVisible ? 1 : 0
                NotchFeedback on width { movement: true; reduceMotion: header.reduceMotion }
                NotchFeedback on opacity { movement: false; reduceMotion: header.reduceMotion }

                TextField {
                    id: field

                    // Keyboard: a ring while Tab put the focus here.
                    FocusRing { target: field }
                    objectName: "searchField"
                    width: 116
                    height: 28
                    enabled: header.searchVisible
                    // Hidden, it is no stop for Tab.
                    activeFocusOnTab: header.searchVisible
                    visible: header.searchVisible || fieldFrame.width > 0
                    Accessible.ignored: !header.searchVisible
                    Accessible.name: "Search messages"
                    placeholderText: "Search messages"
                    placeholderTextColor: ListRules.gray
                    color: "white"
                    font.pixelSize: 12
                    leftPadding: 0
                    rightPadding: 0
                    selectByMouse: true
                    background: null
                    text: header.inbox ? header.inbox.filters.query : ""
                    onTextEdited: header.inbox.filters.query = text
                }
            }
        }

        IconButton {
            id: collapseButton
            objectName: "collapseButton"
            symbol: "chevron.up"
            tip: "Collapse inbox"
            onClicked: header.inbox.close()
        }
    }
}
