// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "NotchSurfaceShape.h"

#include "NotchSurfacePath.h"

#include <QPainter>
#include <algorithm>

// Shadow: black, blur radius 18, offset (0, 10). The blur is approximated by stacked, widening outlines.
static constexpr qreal shadowBlur = 18;
// The shadow reaches 18 + 10 = 28 below the surface and 18 to each side, which must stay within
// shadowMargin (40) or it is clipped.
static constexpr qreal shadowOffsetY = 10;
static constexpr int shadowSteps = 6;

NotchSurfaceShape::NotchSurfaceShape(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setFillColor(Qt::transparent);
    relayout();
}

void NotchSurfaceShape::setSurfaceSize(QSizeF size) {
    // Clamped before the comparison, so (-3, 20) is stored as (0, 20) and repeating it signals
    // nothing.
    size = QSizeF(std::max(size.width(), qreal(0)), std::max(size.height(), qreal(0)));
    if (size == m_size)
        return;
    m_size = size;
    relayout();
    emit surfaceSizeChanged();
}

// Radii and shadow opacity leave the item's size alone, so a repaint is enough and relayout is not
// needed.
void NotchSurfaceShape::setTopRadius(qreal radius) {
    if (radius == m_top)
        return;
    m_top = radius;
    update();
    emit shapeChanged();
}

void NotchSurfaceShape::setBottomRadius(qreal radius) {
    if (radius == m_bottom)
        return;
    m_bottom = radius;
    update();
    emit shapeChanged();
}

void NotchSurfaceShape::setShadowOpacity(qreal opacity) {
    if (opacity == m_shadowOpacity)
        return;
    m_shadowOpacity = opacity;
    update();
    emit shapeChanged();
}

void NotchSurfaceShape::relayout() {
    // The margin counts twice across but once down, as there is none on top: a 200 by 32 surface
    // gives a 280 by 72 item.
    setImplicitSize(m_size.width() + 2 * shadowMargin(), m_size.height() + shadowMargin());
    setSize(QSizeF(m_size.width() + 2 * shadowMargin(), m_size.height() + shadowMargin()));
    update();
}

void NotchSurfaceShape::paint(QPainter* painter) {
    const QPainterPath outline = NotchSurfacePath::path(m_size, m_top, m_bottom);
    if (outline.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(shadowMargin(), 0);
    if (m_shadowOpacity > 0) {
        QColor shade(0, 0, 0);
        // Each layer gets a sixth of the opacity, so 0.6 gives 0.1 per layer, and the shade builds
        // up where layers overlap.
        shade.setAlphaF(float(std::min(m_shadowOpacity / shadowSteps, 1.0)));
        for (int step = shadowSteps; step >= 1; --step) {
            const qreal grow = shadowBlur * step / shadowSteps;
            const QSizeF size(m_size.width() + 2 * grow, m_size.height() + grow);
            // Moving left by grow centres the wider outline; steps 6 to 1 grow it by 18 down to 3.
            painter->fillPath(
                NotchSurfacePath::path(size, m_top + grow, m_bottom + grow).translated(-grow, shadowOffsetY),
                shade);
        }
    }
    // Painted last, to cover the shadow layers lying under the surface.
    painter->fillPath(outline, Qt::black);
}
