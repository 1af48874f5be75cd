// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QPainterPath>
#include <QSizeF>

// Outline of the notch surface: a rectangle whose corners are continuous (curvature eases into the
// straight edges instead of jumping, as a circular arc would).
class NotchSurfacePath {
public:
    // Top corners: 0 when the surface continues a hardware notch, else 10. Bottom: 30 open, 8 collapsed.
    static qreal topRadius(bool hasNotch) { return hasNotch ? 0 : 10; }
    static qreal bottomRadius(bool expanded) { return expanded ? 30 : 8; }

    // A negative size is drawn as 0; radii shrink so that opposite corners never overlap.
    static QPainterPath path(QSizeF size, qreal topRadius, qreal bottomRadius);
};
