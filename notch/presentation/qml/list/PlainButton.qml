import QtQuick
import QtQuick.Controls.Basic

// A borderless text button ("Retry", "Clear").
AbstractButton {
    id: button

    hoverEnabled: true
    padding: 2
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.ignored: !visible
    Accessible.onPressAction: button.clicked()

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.pressed ? Qt.rgba(1, 1, 1, 0.6) : button.hovered ? "white" : Qt.rgba(1, 1, 1, 0.85)
    }
    background: null
}
