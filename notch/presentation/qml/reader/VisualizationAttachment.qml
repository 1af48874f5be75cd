import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import TavrinNotch

// One visualization inline in the reader: its page in the sandboxed viewer, and a button that saves
// the file itself.
Item {
    id: frame

    // {name, type, data, html}
    property var attachment

    implicitHeight: 420
    height: 420

    VisualizationWebView {
        id: viewer
        objectName: "visualizationViewer"
        anchors.fill: parent
        html: frame.attachment ? frame.attachment.html : ""
    }

    Text {
        anchors.centerIn: parent
        visible: !viewer.available
        text: "This visualization can’t be shown here. Download it to open it in a browser."
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Qt.rgba(1, 1, 1, 0.45)
    }

    // Rounds the corners: the surface behind is black, so the corners are painted over in black.
    Shape {
        anchors.fill: parent
        ShapePath {
            fillColor: "black"
            strokeColor: "transparent"
            fillRule: ShapePath.OddEvenFill
            readonly property real w: frame.width
            readonly property real h: frame.height
            readonly property real r: 10
            PathSvg {
                path: {
                    const w = frame.width, h = frame.height, r = 10
                    return "M 0 0 L " + w + " 0 L " + w + " " + h + " L 0 " + h + " Z " +
                           "M " + r + " 0 L " + (w - r) + " 0 A " + r + " " + r + " 0 0 1 " + w + " " + r +
                           " L " + w + " " + (h - r) + " A " + r + " " + r + " 0 0 1 " + (w - r) + " " + h +
                           " L " + r + " " + h + " A " + r + " " + r + " 0 0 1 0 " + (h - r) +
                           " L 0 " + r + " A " + r + " " + r + " 0 0 1 " + r + " 0 Z"
                }
            }
        }
    }

    AbstractButton {
        id: download

        // Keyboard: a ring while Tab put the focus here; Return and Enter press it like Space.
        FocusRing { target: download }
        Keys.onReturnPressed: download.clicked()
        Keys.onEnterPressed: download.clicked()
        objectName: "downloadVisualization"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        width: 28
        height: 28
        padding: 0
        hoverEnabled: true

        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: "Download visualization"
        Accessible.role: Accessible.Button
        Accessible.name: "Download visualization"
        Accessible.onPressAction: download.clicked()

        onClicked: ReaderSupport.saveVisualization(frame.attachment.name, frame.attachment.data, download)

        background: Rectangle {
            radius: 6
            color: Qt.rgba(0, 0, 0, download.pressed ? 0.4 : 0.25)
        }
        contentItem: Item {
            ReaderGlyph {
                anchors.centerIn: parent
                name: "arrow.down.to.line"
                size: 11
                color: Qt.rgba(1, 1, 1, download.hovered ? 0.8 : 0.55)
            }
        }
    }
}
