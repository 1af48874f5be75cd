// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// The top row of the notch: icon, title (open only), the gap over the hardware notch and the unread
// indicator. A click pins the inbox open; a double click collapses it.
Item {
    id: root

    property Inbox inbox
    property NotchGeometry geometry
    property color accent
    property color focusPink
    property bool reduceMotion

    // Menus of this row that are open (the window keeps taking clicks while one is).
    readonly property bool menuOpen: menuTracker.menuOpen
    signal menuBegan()
    signal menuEnded()

    // How long a first click waits for a second one before it counts as a single click.
    // Qt 6.4 describes Qt.styleHints to qmllint as a plain QObject.
    // qmllint disable type
    property int doubleClickInterval: Qt.styleHints.mouseDoubleClickInterval
    // qmllint enable type

    readonly property bool expanded: inbox ? inbox.view.expanded : false
    readonly property int totalUnread: inbox ? inbox.totalUnreadCount : 0
    // Without a tray the collapsed strip stays with nothing unread, so the app can be found at all.
    readonly property bool keepsStrip: geometry ? geometry.keepsStrip : false
    readonly property bool emptyStrip: !expanded && totalUnread === 0
    readonly property bool present: inbox !== undefined && inbox !== null && (expanded || totalUnread > 0 || keepsStrip)
    readonly property real rowHeight: !inbox ? 0
                                     : expanded ? inbox.view.topInset + 10
                                     : (totalUnread > 0 || inbox.view.hasNotch || keepsStrip) ? inbox.view.topInset : 0
    // The open layout (title, wide counts with "here" and "other") needs the open width. While the
    // surface widens on opening, the row keeps its collapsed layout until the surface has reached its
    // open width, so no frame squeezes the open row into the strip; on closing it turns at once.
    property bool layoutExpanded: false
    function updateLayout() {
        if (!expanded)
            layoutExpanded = false
        else if (!layoutExpanded && (!geometry || geometry.expanded && width >= geometry.presentedSize.width - 0.5))
            layoutExpanded = true
    }
    // The geometry may hear of the opening after this row does: it decides the open width.
    Connections {
        target: root.geometry
        function onPresentationChanged() { root.updateLayout() }
    }
    onExpandedChanged: updateLayout()
    onWidthChanged: updateLayout()
    onGeometryChanged: updateLayout()
    Component.onCompleted: updateLayout()

    readonly property real horizontalPadding: layoutExpanded ? 20 : 6
    readonly property real spacing: layoutExpanded ? 8 : 2

    anchors.fill: parent
    implicitHeight: present ? rowHeight : 0

    function pinAndOpen() {
        inbox.view.pinned = true
        inbox.open()
    }

    MenuTracker {
        id: menuTracker
        onMenuBegan: root.menuBegan()
        onMenuEnded: root.menuEnded()
    }

    Item {
        id: row
        objectName: "topRow"
        visible: root.present
        width: parent.width
        height: root.rowHeight

        Accessible.role: Accessible.Button
        Accessible.name: ListRules.rowAccessibleName(root.totalUnread)
        Accessible.description: "Click to keep open. Double-click to collapse."
        Accessible.onPressAction: root.pinAndOpen()

        // A double click must not also count as a single click, so the single click waits out the
        // double-click interval.
        Timer {
            id: singleClick
            interval: root.doubleClickInterval
            onTriggered: root.pinAndOpen()
        }

        MouseArea {
            id: gestures
            objectName: "rowGestures"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            onClicked: singleClick.restart()
            onDoubleClicked: {
                singleClick.stop()
                root.inbox.close()
            }
        }

        HoverHandler { id: rowHover }
        // Collapsed, it hangs below the strip; open, it sits in the row beside the title, where the
        // header below stays clear.
        NotchToolTip {
            id: rowTip
            objectName: "toolTip"
            target: gestures
            text: row.tip
            wanted: rowHover.hovered && !indicator.hovered && !menuTracker.menuOpen
            targetPressed: gestures.pressed
            delay: 800
            placement: root.layoutExpanded ? "at" : "below"
            atX: title.x + title.width + 10
            room: root.layoutExpanded ? indicator.x + indicator.labelX - atX - 10 : Infinity
        }
        // An error the strip had to cut short is read in full here.
        readonly property string tip: stripMessage.visible ? stripMessage.text
                                                           : "Click to keep open. Double-click to collapse."

        Image {
            id: icon
            objectName: "rowIcon"
            x: root.horizontalPadding
            anchors.verticalCenter: parent.verticalCenter
            width: root.layoutExpanded ? 20 : 14
            height: width
            sourceSize.width: 40
            sourceSize.height: 40
            source: "qrc:/tavrin/social-inbox.svg"
            fillMode: Image.PreserveAspectFit
            smooth: true
            opacity: root.layoutExpanded || (root.inbox && root.inbox.arrival) ? 1 : 0.7
            NotchFeedback on opacity { movement: false; reduceMotion: root.reduceMotion }
            Accessible.ignored: true
        }

        Text {
            id: title
            objectName: "rowTitle"
            anchors.left: icon.right
            anchors.leftMargin: root.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: "Tavrin"
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: "white"
            opacity: root.layoutExpanded ? 1 : 0
            visible: opacity > 0
            Behavior on opacity {
                enabled: !root.reduceMotion && !NotchKeyboardKey.active
                NumberAnimation {
                    duration: NotchMotion.entranceDuration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: NotchMotion.entranceCurve
                }
            }
            Accessible.ignored: true
        }

        // What the strip says while it shows no count: why there is nothing (an unreadable
        // configuration, a failed refresh). The list shows it in full with a way to retry.
        Text {
            id: stripMessage
            objectName: "stripMessage"
            anchors.left: icon.right
            anchors.leftMargin: 6
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            visible: root.emptyStrip && text !== ""
            text: root.geometry ? root.geometry.stripMessage : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 10
            font.weight: Font.Medium
            color: ListRules.orange
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }

        UnreadIndicator {
            id: indicator
            objectName: "unreadIndicator"
            anchors.right: parent.right
            anchors.rightMargin: root.horizontalPadding
            anchors.verticalCenter: parent.verticalCenter
            inbox: root.inbox
            focusPink: root.focusPink
            reduceMotion: root.reduceMotion
            expanded: root.layoutExpanded
            tracker: menuTracker
            // An empty strip has no count to show.
            visible: root.layoutExpanded || root.totalUnread > 0
        }
    }
}
