// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import TavrinNotch

// The two interactions of a message's text: a double click switches the reader between its compact
// and expanded size (only when the reader can change size for this message), and a context menu
// copies the text. Wraps its content; clicks on links still reach the links.
Item {
    id: interaction

    property bool canResize: false
    // What "Copy text" puts on the clipboard.
    property string text
    signal toggleSize()

    default property alias content: holder.data

    // A double click switches the size only when the reader has two sizes for this message.
    function doubleClicked() {
        if (canResize)
            toggleSize()
    }

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Accessible.role: canResize ? Accessible.Button : Accessible.StaticText
    Accessible.name: canResize ? "Toggle message size" : text
    Accessible.description: canResize ? text : ""
    Accessible.onPressAction: interaction.doubleClicked()

    Item {
        id: holder
        width: parent.width
        height: childrenRect.height
    }

    TapHandler {
        objectName: "sizeToggle"
        enabled: interaction.canResize
        acceptedButtons: Qt.LeftButton
        onDoubleTapped: interaction.doubleClicked()
    }
    // Takes the right button only (left clicks still reach links and the double click), and takes it
    // for good, so the panel's own menu does not open over this one.
    MouseArea {
        objectName: "copyMenuArea"
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onPressed: mouse => copyMenu.popup(interaction, mouse.x, mouse.y)
    }
    HoverHandler {
        id: hover
        enabled: interaction.canResize
    }
    ToolTip.visible: interaction.canResize && hover.hovered && !copyMenu.visible
    ToolTip.delay: 800
    ToolTip.text: "Double-click to expand or compact the message"

    NotchMenu {
        id: copyMenu
        objectName: "copyMenu"
        NotchMenuItem {
            text: "Copy text"
            onTriggered: ReaderSupport.copyText(interaction.text)
        }
    }
}
