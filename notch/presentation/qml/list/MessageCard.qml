// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import TavrinNotch

// One message in the list: avatar, sender, subject and metadata; the team label control under it
// outside the personal inbox; the focus button at the trailing edge.
Item {
    id: card

    property Inbox inbox
    property MenuTracker tracker: null
    property color focusPink

    // The row of the visible list: the message and what the card shows of its thread.
    required property message message
    required property bool anyUnread
    required property bool cardFocused
    required property int memberCount
    required property string latestSubject
    required property message focusTarget
    required property int index

    readonly property bool personal: inbox ? inbox.filters.scope === "personal" : true
    readonly property string subject: message.kind === "Direct" && memberCount > 0 ? latestSubject : message.subject
    // The metadata's counts follow a middle dot whenever something stands before them.
    readonly property string dot: personal || message.kind !== "Shared inbox" ? "\u00B7 " : ""
    readonly property bool showMembers: !!inbox && inbox.live && memberCount > 1
    readonly property int replyCount: message.replies.length
    readonly property var scopeColors: inbox ? inbox.catalogue.scopeLabelColors : undefined

    implicitHeight: Math.max(column.implicitHeight, focusButton.implicitHeight)

    // Up and Down move the keyboard from card to card, keeping the focused card in view.
    function focusRow() { rowButton.forceActiveFocus(Qt.TabFocusReason) }
    function moveKeyboard(step) {
        const view = card.ListView.view
        const target = card.index + step
        if (!view || target < 0 || target >= view.count)
            return
        view.currentIndex = target
        view.positionViewAtIndex(target, ListView.Contain)
        const next = view.itemAtIndex(target)
        // The list's items are its cards; qmllint sees only the Item that itemAtIndex returns.
        // qmllint disable type
        if (next)
            next.focusRow()
        // qmllint enable type
    }

    // What a screen reader says for the row: the visible texts in reading order.
    function spokenSummary(message, unread, subject, metadataTexts) {
        const parts = [message ? message.sender : ""]
        if (unread)
            parts.push("Unopened message")
        parts.push(subject)
        return parts.concat(metadataTexts).join(", ")
    }

    MessageCardHighlight {
        anchors.fill: parent
        focused: card.cardFocused
        tint: card.focusPink
        hovered: rowButton.hovered || focusHover.hovered
        pressed: rowButton.pressed
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: focusButton.left
        anchors.verticalCenter: parent.verticalCenter

        AbstractButton {
            id: rowButton

            // Keyboard: a ring while Tab put the focus here; Return and Enter press it like Space.
            FocusRing { target: rowButton }
            Keys.onReturnPressed: rowButton.clicked()
            Keys.onEnterPressed: rowButton.clicked()
            Keys.onUpPressed: card.moveKeyboard(-1)
            Keys.onDownPressed: card.moveKeyboard(1)
            objectName: "rowButton"
            width: parent.width
            padding: 11
            hoverEnabled: true

            Accessible.role: Accessible.Button
            Accessible.name: card.spokenSummary(card.message, card.anyUnread, card.subject, metadata.spoken)
            Accessible.onPressAction: rowButton.clicked()

            onClicked: card.inbox.select(card.message)

            background: null
            // The control's parts are made at once on purpose: the rest of the control reads them by id.
            // qmllint disable deferred-property-id
            contentItem: Row {
                spacing: 11

                Avatar {
                    initials: card.message ? card.message.initials : ""
                    tint: card.message ? Qt.rgba(card.message.color.red, card.message.color.green, card.message.color.blue, 1) : "white"
                }

                Column {
                    width: rowButton.availableWidth - 36 - 11
                    spacing: 5

                    Row {
                        spacing: 6
                        width: parent.width
                        Text {
                            objectName: "senderText"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 6 : 0))
                            text: card.message ? card.message.sender : ""
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: "white"
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Rectangle {
                            id: badge
                            objectName: "newBadge"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: card.anyUnread
                            width: badgeText.implicitWidth + 10
                            height: badgeText.implicitHeight + 4
                            radius: 4
                            color: Qt.rgba(1, 1, 1, 0.07)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: "Unopened message"
                            Accessible.ignored: !visible
                            Text {
                                id: badgeText
                                anchors.centerIn: parent
                                text: "New"
                                textFormat: Text.PlainText
                                font.pixelSize: 9
                                font.weight: Font.Medium
                                color: Qt.rgba(1, 1, 1, 0.6)
                            }
                        }
                    }

                    Text {
                        objectName: "subjectText"
                        width: parent.width
                        text: card.subject
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Qt.rgba(1, 1, 1, 0.75)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    Row {
                        id: metadata
                        objectName: "metadataRow"
                        readonly property var pieces: [labelChip, conversationText, memberText, replyText, reviewText]
                        readonly property var spoken: pieces.filter(piece => piece.shown).map(piece => piece.text)
                        // A line with nothing on it takes no room.
                        visible: spoken.length > 0
                        spacing: 5
                        width: parent.width
                        clip: true

                        LabelChip {
                            id: labelChip
                            objectName: "labelChip"
                            anchors.verticalCenter: parent.verticalCenter
                            readonly property bool shown: !!(card.personal && card.message && card.message.category !== "")
                            visible: shown
                            label: card.message ? card.message.category : ""
                            scopeColors: card.scopeColors
                            readonly property string text: label
                        }
                        MetaText {
                            id: conversationText
                            objectName: "conversationText"
                            readonly property bool shown: !!(!card.personal && card.message && card.message.kind !== "Shared inbox")
                            visible: shown
                            text: card.message ? card.message.conversation : ""
                        }
                        MetaText {
                            id: memberText
                            objectName: "memberText"
                            readonly property bool shown: !!(card.showMembers)
                            visible: shown
                            text: card.dot + ListRules.memberCountText(card.memberCount)
                        }
                        MetaText {
                            id: replyText
                            objectName: "replyText"
                            readonly property bool shown: !!(card.replyCount > 0)
                            visible: shown
                            text: card.dot + ListRules.replyCountText(card.replyCount)
                        }
                        MetaText {
                            id: reviewText
                            objectName: "reviewText"
                            readonly property bool shown: !!(card.message ? !card.message.released : false)
                            visible: shown
                            text: "\u00B7 Review"
                            color: ListRules.orange
                        }
                    }
                }
            }
            // qmllint enable deferred-property-id
        }

        Item {
            visible: !card.personal
            width: parent.width
            height: visible ? teamLabel.implicitHeight + 10 : 0
            TeamLabelControl {
                id: teamLabel
                objectName: "teamLabel"
                x: 58
                width: implicitWidth
                height: implicitHeight
                inbox: card.inbox
                message: card.message
                tracker: card.tracker
            }
        }
    }

    FocusButton {
        id: focusButton
        objectName: "focusButton"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        inbox: card.inbox
        message: card.focusTarget
        focusPink: card.focusPink
        HoverHandler { id: focusHover }
    }
}
