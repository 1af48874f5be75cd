// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQml

// Counts the menus of one view that are open, so the window around the notch can tell while a menu
// is tracking the pointer.
QtObject {
    property int openCount: 0
    readonly property bool menuOpen: openCount > 0

    signal menuBegan()
    signal menuEnded()

    function began() {
        openCount += 1
        if (openCount === 1)
            menuBegan()
    }

    function ended() {
        if (openCount === 0)
            return
        openCount -= 1
        if (openCount === 0)
            menuEnded()
    }
}
