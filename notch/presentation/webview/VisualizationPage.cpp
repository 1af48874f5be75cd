// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "VisualizationPage.h"

QByteArray VisualizationPage::text(const QString& html) {
    QByteArray page("<!doctype html><meta http-equiv=\"Content-Security-Policy\" content=\"");
    page += policy;
    page += "\">";
    // Dark by default, as the notch is: the engine then draws its scrollbars and form controls dark;
    // a page that sets its own colours keeps them.
    page += "<meta name=\"color-scheme\" content=\"dark\">";
    page += html.toUtf8();
    return page;
}

QUrl VisualizationPage::address(const QString& host) {
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme));
    url.setHost(host);
    url.setPath(QStringLiteral("/"));
    return url;
}
