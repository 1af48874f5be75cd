// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// Publishes the surface's current (animating) size. Bound to the animated size value, so it reports on
// every frame of a morph and exactly once for a change that does not animate.
class PresentedSizeReporter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY presentedSizeChanged)

public:
    using QObject::QObject;

    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);

signals:
    // Every new value of the presented size; the last one published wins.
    void presentedSizeChanged(QSizeF size);

private:
    QSizeF m_size{0, 0};
};
