#include "VisualizationPage.h"

QByteArray VisualizationPage::text(const QString& html) {
    QByteArray page("<!doctype html><meta http-equiv=\"Content-Security-Policy\" content=\"");
    page += policy;
    page += "\">";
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
