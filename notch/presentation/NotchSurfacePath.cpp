// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "NotchSurfacePath.h"

#include <algorithm>

// A continuous corner starts 1.28 r from the corner along each edge; control points 0.355 r from the
// corner put the curve's midpoint where a circular arc of radius r would pass.
static constexpr qreal cornerReach = 1.28;
static constexpr qreal cornerControl = 0.355 / 1.28;

QPainterPath NotchSurfacePath::path(QSizeF size, qreal topRadius, qreal bottomRadius) {
    const qreal w = std::max(size.width(), qreal(0));
    const qreal h = std::max(size.height(), qreal(0));
    QPainterPath path;
    if (w <= 0 || h <= 0)
        return path;

    qreal top = std::max(topRadius, qreal(0)) * cornerReach;
    qreal bottom = std::max(bottomRadius, qreal(0)) * cornerReach;
    top = std::min(top, w / 2);
    bottom = std::min(bottom, w / 2);
    if (top + bottom > h) {
        const qreal scale = h / (top + bottom);
        top *= scale;
        bottom *= scale;
    }
    const qreal tc = top * cornerControl;
    const qreal bc = bottom * cornerControl;

    path.moveTo(top, 0);
    path.lineTo(w - top, 0);
    if (top > 0)
        path.cubicTo(w - tc, 0, w, tc, w, top);
    path.lineTo(w, h - bottom);
    if (bottom > 0)
        path.cubicTo(w, h - bc, w - bc, h, w - bottom, h);
    path.lineTo(bottom, h);
    if (bottom > 0)
        path.cubicTo(bc, h, 0, h - bc, 0, h - bottom);
    path.lineTo(0, top);
    if (top > 0)
        path.cubicTo(0, tc, tc, 0, top, 0);
    path.closeSubpath();
    return path;
}
