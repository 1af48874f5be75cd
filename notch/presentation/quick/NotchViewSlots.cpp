// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "NotchViewSlots.h"

#include <QFileInfo>

// Turns qrc:/a.qml into the resource path :/a.qml, so one existence check serves both kinds; other
// schemes give an empty URL.
QUrl NotchViewSlots::available(const QUrl& url) {
    QString path;
    if (url.scheme() == QLatin1String("qrc"))
        path = QLatin1Char(':') + url.path();
    else if (url.isLocalFile())
        path = url.toLocalFile();
    else
        return {};
    return QFileInfo::exists(path) ? url : QUrl();
}
