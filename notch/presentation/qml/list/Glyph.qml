// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick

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
    readonly property string path: paths[name] || ""

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    onPathChanged: canvas.requestPaint()
    onColorChanged: canvas.requestPaint()
    onCutColorChanged: canvas.requestPaint()
    onLineWidthChanged: canvas.requestPaint()

    // Painted antialiased into an image of the screen's own pixels, which both scene graphs show the
    // same way, clipped and repainted like any image. A canvas holds a whole number of points, so it
    // gets the smallest size that is also a whole number of pixels (16 points for a 13-point symbol at
    // 1.25) and the symbol keeps its exact size in its top-left corner. Shown pixel for pixel, the symbol
    // stays sharp at fractional scales wherever the layout puts it; only a symbol caught turning is
    // filtered.
    Canvas {
        id: canvas
        readonly property real ratio: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
        readonly property int side: {
            const first = Math.ceil(glyph.size - 1e-6);
            for (let n = first; n < first + 64; ++n) {
                if (Math.abs(n * ratio - Math.round(n * ratio)) < 1e-6)
                    return n;
            }
            return first;
        }
        width: side
        height: side
        smooth: glyph.rotation % 90 !== 0
        onRatioChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.scale(glyph.size / 16, glyph.size / 16);
            if (glyph.filled) {
                ctx.fillStyle = glyph.color;
                ctx.beginPath();
                ctx.arc(8, 8, 8, 0, 2 * Math.PI);
                ctx.fill();
            }
            if (glyph.path === "")
                return;
            ctx.strokeStyle = glyph.filled ? glyph.cutColor : glyph.color;
            ctx.lineWidth = glyph.filled ? glyph.lineWidth + 0.4 : glyph.lineWidth;
            ctx.lineCap = "round";
            ctx.lineJoin = "round";
            ctx.path = glyph.path;
            ctx.stroke();
        }
    }
}
