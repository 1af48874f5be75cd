// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Tells the root view which of its content views are part of this build, so a slot whose view is not
// built stays empty instead of failing to load.
class NotchViewSlots : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `url` when it names a file that exists (qrc or local), else an empty URL.
    Q_INVOKABLE static QUrl available(const QUrl& url);
};
