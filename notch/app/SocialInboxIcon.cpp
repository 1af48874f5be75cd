// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "SocialInboxIcon.h"

#include <QPixmap>

const QIcon& SocialInboxIcon::image() {
    // Part of the binary's resources: a missing icon is a packaging fault, not a runtime case.
    static const QIcon icon(QString::fromLatin1(resource));
    return icon;
}

QIcon SocialInboxIcon::sized(int side) {
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap = image().pixmap(QSize(side, side), ratio);
        icon.addPixmap(pixmap);
    }
    return icon;
}
