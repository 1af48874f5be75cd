// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// The content of the reader and preview phases: the header with the way back, then the open
// message's header and the body that fits the reader's state.
Item {
    id: root

    property Inbox inbox
    property NotchGeometry geometry
    property color accent
    property color focusPink
    property bool reduceMotion

    anchors.fill: parent

    readonly property var message: inbox ? inbox.selected : null
    readonly property bool hasMessage: message !== null && message !== undefined
    readonly property string bodyKind: hasMessage ? ReaderSupport.body(inbox.view.readerTucked, message) : ""
    readonly property real contentWidth: geometry ? geometry.contentWidth : width
    readonly property real contentHeight: geometry ? geometry.contentHeight : height

    ListHeader {
        id: header
        objectName: "readerListHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        inbox: root.inbox
        reduceMotion: root.reduceMotion
    }

    Column {
        id: selectedReader
        objectName: "selectedReader"
        visible: root.hasMessage
        anchors.left: parent.left
        anchors.top: header.bottom
        width: root.contentWidth
        spacing: 8

        // A new message fades in.
        readonly property string messageID: root.hasMessage ? root.message.id : ""
        onMessageIDChanged: if (messageID !== "") fadeIn.restart()
        NumberAnimation {
            id: fadeIn
            target: selectedReader
            property: "opacity"
            from: 0
            to: 1
            duration: 280
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.32, 0.72, 0, 1, 1, 1]
        }

        ReaderHeader {
            width: parent.width
            inbox: root.inbox
            message: root.message
            focusPink: root.focusPink
        }

        Item {
            id: body
            objectName: "readerBody"
            width: root.contentWidth
            height: Math.max(root.contentHeight - 95, 0)
            clip: true

            Loader {
                anchors.fill: parent
                active: root.hasMessage
                sourceComponent: root.bodyKind === "preview" ? preview
                               : root.bodyKind === "conversation" ? conversation : detail
            }
        }
    }

    // Qt 6.4's qmllint does not follow the document's ids into a delegate or an inline component (bound\ncomponents come with Qt 6.5); they resolve at run time as they always have.
    // qmllint disable unqualified
    Component {
        id: preview
        FocusedPreview {
            objectName: "focusedPreview"
            inbox: root.inbox
            message: root.message
        }
    }
    // qmllint enable unqualified
    // Qt 6.4's qmllint does not follow the document's ids into a delegate or an inline component (bound\ncomponents come with Qt 6.5); they resolve at run time as they always have.
    // qmllint disable unqualified
    Component {
        id: detail
        MessageDetail {
            objectName: "messageDetail"
            inbox: root.inbox
            message: root.message
            focusPink: root.focusPink
        }
    }
    // qmllint enable unqualified
    // Qt 6.4's qmllint does not follow the document's ids into a delegate or an inline component (bound\ncomponents come with Qt 6.5); they resolve at run time as they always have.
    // qmllint disable unqualified
    Component {
        id: conversation
        DirectConversation {
            objectName: "directConversation"
            inbox: root.inbox
            message: root.message
            focusPink: root.focusPink
        }
    }
    // qmllint enable unqualified
}
