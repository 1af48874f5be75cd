// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "PanelPlacement.h"

#include <algorithm>

// Picks a screen for the panel and measures its notch, or uses the plain sizes when the notch's
// side areas are not both known. It then centres the panel on that spot, so the width must be
// settled before the origin.
std::optional<PanelPlacement> PanelPlacement::place(const QList<Screen>& screens, QSizeF panelSize,
                                                    bool belowBars) {
    if (screens.isEmpty())
        return std::nullopt;
    int chosen = 0;
    for (int i = 0; i < screens.size(); ++i) {
        if (screens[i].safeAreaTop > 0) {
            chosen = i;
            break;
        }
    }
    const Screen& screen = screens[chosen];
    PanelPlacement placement;
    placement.screen = chosen;
    placement.hasNotch = screen.safeAreaTop > 0;
    placement.topInset = placement.hasNotch ? screen.safeAreaTop : plainTopInset;
    if (placement.hasNotch && screen.leftArea && screen.rightArea) {
        // Areas ending at x 650 and starting at 850 give a notch 200 wide centred on 750; a panel
        // 400 wide then starts at 550.
        placement.notchWidth = screen.rightArea->left() - screen.leftArea->right();
        placement.centreX = (screen.leftArea->right() + screen.rightArea->left()) / 2;
    } else {
        placement.notchWidth = plainNotchWidth;
        placement.centreX = screen.frame.center().x();
    }
    const QRectF free = screen.available.isEmpty() ? screen.frame : screen.available;
    const qreal top = belowBars ? std::max(free.top(), screen.frame.top()) : screen.frame.top();
    placement.origin = QPointF(placement.centreX - panelSize.width() / 2, top);
    // With a frame from 0 to 1080 and a free area from 30 to 1040, this is 1040 from the screen's
    // edge, or 1010 with `belowBars`.
    placement.availableHeight = free.bottom() - top;
    return placement;
}
