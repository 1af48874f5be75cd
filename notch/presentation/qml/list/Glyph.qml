import QtQuick
import QtQuick.Shapes

// A small line symbol, described in a 16 x 16 box and drawn at `size`. A symbol with a filled form
// ("….fill") is a solid disc in `color` with its line cut out in `cutColor`.
Item {
    id: glyph

    property string name
    property real size: 13
    property color color: "white"
    property color cutColor: "black"
    property real lineWidth: 1.6
    // Symbols by name; the reader brings its own table.
    property var paths: ({
        "chevron.down": "M 3 6 L 8 11 L 13 6",
        "chevron.up": "M 3 10.5 L 8 5.5 L 13 10.5",
        "magnifyingglass": "M 11.5 7 A 4.5 4.5 0 1 1 2.5 7 A 4.5 4.5 0 1 1 11.5 7 M 10.4 10.4 L 14.2 14.2",
        "line.3.horizontal.decrease": "M 1.5 4 L 14.5 4 M 4 8 L 12 8 M 6.5 12 L 9.5 12",
        "tag": "M 2 2 L 7.6 2 L 14.2 8.6 L 8.6 14.2 L 2 7.6 Z M 6 5 A 1 1 0 1 1 4 5 A 1 1 0 1 1 6 5",
        "checkmark": "M 3 8.6 L 6.4 12 L 13 4.6",
        "circle": "M 14.5 8 A 6.5 6.5 0 1 1 1.5 8 A 6.5 6.5 0 1 1 14.5 8",
        "checkmark.circle": "M 14.5 8 A 6.5 6.5 0 1 1 1.5 8 A 6.5 6.5 0 1 1 14.5 8 M 5 8.3 L 7.2 10.5 L 11.2 5.8"
    })

    readonly property bool filled: name.endsWith(".fill")
    readonly property real unit: size / 16

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    // The path is scaled, not the item: the shape is laid out at its real size, so every device pixel
    // of a HiDPI screen gets its own sample. A hardware renderer draws shapes without antialiasing,
    // hence the multisampled layer there; the software renderer antialiases shapes itself and loses
    // the strokes of a layered shape at device pixel ratios above 1, so it draws them directly.
    Shape {
        width: glyph.size
        height: glyph.size
        readonly property bool hardware: GraphicsInfo.api !== GraphicsInfo.Software
                                         && GraphicsInfo.api !== GraphicsInfo.Unknown
        layer.enabled: hardware
        layer.samples: 4
        layer.smooth: true

        ShapePath {
            scale: Qt.size(glyph.unit, glyph.unit)
            strokeColor: "transparent"
            fillColor: glyph.filled ? glyph.color : "transparent"
            PathSvg { path: glyph.filled ? "M 16 8 A 8 8 0 1 1 0 8 A 8 8 0 1 1 16 8" : "" }
        }
        ShapePath {
            scale: Qt.size(glyph.unit, glyph.unit)
            strokeColor: glyph.filled ? glyph.cutColor : glyph.color
            strokeWidth: (glyph.filled ? glyph.lineWidth + 0.4 : glyph.lineWidth) * glyph.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: glyph.paths[glyph.name] || "" }
        }
    }
}
