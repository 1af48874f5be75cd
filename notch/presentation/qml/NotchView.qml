// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// Root of the notch window: the surface at the top centre, the top row, and the content of the current
// phase. The content views are separate files loaded into slots; each gets the same five properties.
Item {
    id: root

    property Inbox inbox: null
    property NotchGeometry geometry: null
    property color accent: Qt.rgba(0.75, 0.96, 0.48, 1)
    property color focusPink: Qt.rgba(237 / 255, 181 / 255, 194 / 255, 1)
    property bool reduceMotion: false

    // Every value of the surface's animated size, frame by frame.
    signal presentedSizeReported(size size)
    // A menu of one of the views opened (true) or the last open one closed (false). Hover and outside
    // clicks freeze while one is open, and the window keeps taking clicks.
    signal popupTrackingChanged(bool open)

    property int openMenus: 0
    function menuBegan() {
        openMenus += 1;
        if (openMenus === 1)
            popupTrackingChanged(true);
    }
    function menuEnded() {
        if (openMenus === 0)
            return;
        openMenus -= 1;
        if (openMenus === 0)
            popupTrackingChanged(false);
    }

    readonly property bool expanded: geometry ? geometry.expanded : false
    readonly property string phase: geometry ? geometry.phase : "collapsed"
    readonly property string profile: geometry ? geometry.profile : "entrance"
    readonly property real topInset: geometry ? geometry.topInset : 0
    // What the content area shows: the current phase while open, the last open one while it fades out.
    property string contentPhase: "list"
    onPhaseChanged: if (phase !== "collapsed") contentPhase = phase
    Component.onCompleted: if (phase !== "collapsed") contentPhase = phase

    // The presentation size; the transaction turns each change into the animated value below.
    property size presentedSize: geometry ? geometry.presentedSize : Qt.size(0, 0)
    NotchGeometryTransaction on presentedSize {
        profile: root.profile
        reduceMotion: root.reduceMotion
    }

    implicitWidth: 720
    implicitHeight: 720

    function bindSlot(item) {
        item.inbox = Qt.binding(() => root.inbox);
        item.geometry = Qt.binding(() => root.geometry);
        item.accent = Qt.binding(() => root.accent);
        item.focusPink = Qt.binding(() => root.focusPink);
        item.reduceMotion = Qt.binding(() => root.reduceMotion);
        // Views with menus say when one opens and closes.
        if (item.menuBegan !== undefined && item.menuEnded !== undefined) {
            item.menuBegan.connect(root.menuBegan);
            item.menuEnded.connect(root.menuEnded);
        }
    }

    Item {
        id: outerFrame
        width: 680
        height: 660
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0

        NotchSurface {
            id: surface
            anchors.horizontalCenter: parent.horizontalCenter
            y: 0
            size: root.presentedSize
            expanded: root.expanded
            hasNotch: root.geometry ? root.geometry.hasNotch : false
            profile: root.profile
            reduceMotion: root.reduceMotion

            Item {
                id: topRowSlot
                width: parent.width
                height: root.expanded ? root.topInset + 10 : parent.height

                Loader {
                    objectName: "topRowSlot"
                    anchors.fill: parent
                    source: NotchViewSlots.available(Qt.resolvedUrl("list/TopRow.qml"))
                    onLoaded: root.bindSlot(item)
                }
            }

            Item {
                id: contentArea
                x: 20
                y: root.topInset + 10
                clip: true
                visible: opacity > 0
                opacity: root.expanded ? 1 : 0
                width: root.geometry ? root.geometry.contentWidth : 0
                height: root.geometry ? root.geometry.contentHeight : 0

                NotchGeometryTransaction on opacity {
                    profile: root.profile
                    reduceMotion: root.reduceMotion
                }
                NotchGeometryTransaction on width {
                    profile: root.profile
                    reduceMotion: root.reduceMotion
                }
                NotchGeometryTransaction on height {
                    profile: root.profile
                    reduceMotion: root.reduceMotion
                }

                Loader {
                    id: listSlot
                    objectName: "listSlot"
                    anchors.fill: parent
                    visible: root.contentPhase === "list"
                    source: NotchViewSlots.available(Qt.resolvedUrl("list/InboxListContent.qml"))
                    onLoaded: root.bindSlot(item)
                }

                // The reader loads the first time a message opens and then stays, keeping its state.
                Loader {
                    id: readerSlot
                    objectName: "readerSlot"
                    property bool wanted: false
                    readonly property bool showing: root.contentPhase === "reader" || root.contentPhase === "preview"
                    onShowingChanged: if (showing) wanted = true
                    Component.onCompleted: if (showing) wanted = true
                    active: wanted
                    anchors.fill: parent
                    visible: showing
                    source: NotchViewSlots.available(Qt.resolvedUrl("reader/ReaderContent.qml"))
                    onLoaded: root.bindSlot(item)
                }
            }
        }
    }

    PresentedSizeReporter {
        size: root.presentedSize
        onPresentedSizeChanged: size => root.presentedSizeReported(size)
    }

    // The same signals for the application shell, which connects to them by type.
    NotchViewEvents {
        id: events
    }
    onPresentedSizeReported: size => events.presentedSizeReported(size)
    onPopupTrackingChanged: open => events.popupTrackingChanged(open)

    // Escape closes at once: the change is marked as coming from the keyboard, so nothing animates. While
    // a menu of the views is open, Escape is the menu's: it closes that menu and nothing else.
    Shortcut {
        // Qt 6.4 as Debian ships it describes no StandardKey enumeration to qmllint.
        // qmllint disable unqualified
        sequences: [StandardKey.Cancel]
        // qmllint enable unqualified
        enabled: root.expanded && root.inbox !== null && root.openMenus === 0
        onActivated: {
            NotchKeyboardKey.begin();
            root.inbox.close();
            NotchKeyboardKey.end();
        }
    }
}
