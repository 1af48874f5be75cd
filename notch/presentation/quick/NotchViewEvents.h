// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// What the root view tells the application shell, on an object C++ can connect to by type: the root
// view's own signals are only known to QML.
class NotchViewEvents : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

signals:
    // Every value of the surface's animated size, frame by frame.
    void presentedSizeReported(QSizeF size);
    // A menu of one of the views opened (true), or the last open one closed (false).
    void popupTrackingChanged(bool open);
};
