import QtQuick
import QtQuick.Controls.Basic

// One item of a notch menu: plain text, or a leading decoration (a swatch or a check mark) set
// through `leading`.
MenuItem {
    id: item

    property Component leading: null

    implicitHeight: 26
    implicitWidth: leftPadding + row.implicitWidth + rightPadding + (subMenu ? 16 : 0)
    leftPadding: 10
    rightPadding: 10
    font.pixelSize: 13
    Accessible.onPressAction: item.triggered()

    // The control's parts are made at once on purpose: the rest of the control reads them by id.
    // qmllint disable deferred-property-id
    contentItem: Row {
        id: row
        spacing: 6
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: item.leading
            active: item.leading !== null
            visible: active
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font: item.font
            color: item.enabled ? "white" : Qt.rgba(1, 1, 1, 0.35)
            elide: Text.ElideRight
        }
    }
    // qmllint enable deferred-property-id

    arrow: Glyph {
        x: item.width - width - 8
        anchors.verticalCenter: parent.verticalCenter
        visible: item.subMenu !== null
        name: "chevron.down"
        rotation: -90
        size: 9
        color: Qt.rgba(1, 1, 1, 0.6)
    }

    indicator: null

    background: Rectangle {
        radius: 5
        color: item.highlighted ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
    }
}
