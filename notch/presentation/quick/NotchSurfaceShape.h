// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// Paints the black notch surface and, when open, its drop shadow. The item is larger than the surface by
// `shadowMargin` on the left, right and bottom so the shadow has room; the surface sits at
// (shadowMargin, 0).
class NotchSurfaceShape : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QSizeF surfaceSize READ surfaceSize WRITE setSurfaceSize NOTIFY surfaceSizeChanged)
    Q_PROPERTY(qreal topRadius READ topRadius WRITE setTopRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal shadowOpacity READ shadowOpacity WRITE setShadowOpacity NOTIFY shapeChanged)
    Q_PROPERTY(qreal shadowMargin READ shadowMargin CONSTANT)

public:
    explicit NotchSurfaceShape(QQuickItem* parent = nullptr);

    QSizeF surfaceSize() const { return m_size; }
    void setSurfaceSize(QSizeF size);
    qreal topRadius() const { return m_top; }
    void setTopRadius(qreal radius);
    qreal bottomRadius() const { return m_bottom; }
    void setBottomRadius(qreal radius);
    qreal shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(qreal opacity);
    static constexpr qreal shadowMargin() { return 40; }

    void paint(QPainter* painter) override;

signals:
    void surfaceSizeChanged();
    void shapeChanged();

private:
    void relayout();

    QSizeF m_size{0, 0};
    qreal m_top = 10;
    qreal m_bottom = 8;
    qreal m_shadowOpacity = 0;
};
