// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// Where the notch panel goes and what the notch of its screen measures. Screen coordinates grow
// downwards, so the panel's top edge is the screen's top edge.
struct PanelPlacement {
    struct Screen {
        QRectF frame;
        qreal safeAreaTop = 0; // > 0 on a screen with a hardware notch
        // The menu-bar areas left and right of the notch, when the screen reports them.
        std::optional<QRectF> leftArea;
        std::optional<QRectF> rightArea;
        // The part of the screen docks and panels leave free; empty means all of it.
        QRectF available;
    };

    // Screens without a notch (every Linux screen) get these.
    static constexpr qreal plainTopInset = 24;
    static constexpr qreal plainNotchWidth = 140;

    int screen = 0;
    bool hasNotch = false;
    qreal topInset = plainTopInset;
    qreal notchWidth = plainNotchWidth;
    qreal centreX = 0;
    QPointF origin;
    // From the screen's top edge down to the end of its free area: the most an open surface may take.
    qreal availableHeight = 0;

    // The first notched screen, else the first screen; nothing without screens. `belowBars`: the panel
    // hangs from the top of the screen's free area instead of the screen's edge, under a top bar that
    // would otherwise cover it (a desktop that places an X window under its bar anyway, GNOME on
    // XWayland, and whose bar's middle holds the clock).
    static std::optional<PanelPlacement> place(const QList<Screen>& screens, QSizeF panelSize,
                                               bool belowBars = false);
};
