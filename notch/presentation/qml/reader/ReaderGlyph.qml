// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import TavrinNotch

// The reader's symbols, drawn like the list's.
Glyph {
    size: 12
    paths: ({
        "arrow.up.left.and.arrow.down.right": "M 2.5 7 L 2.5 2.5 L 7 2.5 M 2.5 2.5 L 7 7 M 13.5 9 L 13.5 13.5 L 9 13.5 M 13.5 13.5 L 9 9",
        "arrow.down.right.and.arrow.up.left": "M 3 7 L 7 7 L 7 3 M 7 7 L 2 2 M 13 9 L 9 9 L 9 13 M 9 9 L 14 14",
        "arrow.up.circle.fill": "M 8 12 L 8 4.5 M 4.8 7.6 L 8 4.4 L 11.2 7.6",
        "lock.shield": "M 8 1.5 L 13.5 3.5 L 13.5 8 C 13.5 11 11 13.5 8 14.8 C 5 13.5 2.5 11 2.5 8 L 2.5 3.5 Z M 6 8.5 L 10 8.5 L 10 11.5 L 6 11.5 Z M 6.8 8.5 L 6.8 7.2 A 1.2 1.2 0 0 1 9.2 7.2 L 9.2 8.5",
        "arrow.down.to.line": "M 8 2 L 8 10.5 M 4.5 7.2 L 8 10.7 L 11.5 7.2 M 3 14 L 13 14"
    })
}
