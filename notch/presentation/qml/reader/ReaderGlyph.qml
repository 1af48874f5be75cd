import QtQuick
import QtQuick.Shapes

// The reader's symbols, drawn as lines in a 16 x 16 box and scaled to `size`. A symbol with a filled
// form ("….fill") is a solid disc in `color` with its line cut out in `cutColor`.
Item {
    id: glyph

    property string name
    property real size: 12
    property color color: "white"
    property color cutColor: "black"
    property real lineWidth: 1.6

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    readonly property bool filled: name.endsWith(".fill")
    readonly property var paths: ({
        "arrow.up.left.and.arrow.down.right": "M 2.5 7 L 2.5 2.5 L 7 2.5 M 2.5 2.5 L 7 7 M 13.5 9 L 13.5 13.5 L 9 13.5 M 13.5 13.5 L 9 9",
        "arrow.down.right.and.arrow.up.left": "M 3 7 L 7 7 L 7 3 M 7 7 L 2 2 M 13 9 L 9 9 L 9 13 M 9 9 L 14 14",
        "arrow.up.circle.fill": "M 8 12 L 8 4.5 M 4.8 7.6 L 8 4.4 L 11.2 7.6",
        "lock.shield": "M 8 1.5 L 13.5 3.5 L 13.5 8 C 13.5 11 11 13.5 8 14.8 C 5 13.5 2.5 11 2.5 8 L 2.5 3.5 Z M 6 8.5 L 10 8.5 L 10 11.5 L 6 11.5 Z M 6.8 8.5 L 6.8 7.2 A 1.2 1.2 0 0 1 9.2 7.2 L 9.2 8.5",
        "arrow.down.to.line": "M 8 2 L 8 10.5 M 4.5 7.2 L 8 10.7 L 11.5 7.2 M 3 14 L 13 14"
    })

    Shape {
        width: 16
        height: 16
        scale: glyph.size / 16
        transformOrigin: Item.TopLeft
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true

        ShapePath {
            strokeColor: "transparent"
            fillColor: glyph.filled ? glyph.color : "transparent"
            PathSvg { path: glyph.filled ? "M 16 8 A 8 8 0 1 1 0 8 A 8 8 0 1 1 16 8" : "" }
        }
        ShapePath {
            strokeColor: glyph.filled ? glyph.cutColor : glyph.color
            strokeWidth: glyph.filled ? glyph.lineWidth + 0.4 : glyph.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: glyph.paths[glyph.name] || "" }
        }
    }
}
