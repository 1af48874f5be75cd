// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QUrl>
#include <QtWebEngineCore/QWebEngineUrlSchemeHandler>

// Serves exactly one document, at exactly one address, to the profile it is installed on. Anything else
// asked of the scheme (another host or path, a POST) is answered "not found".
class VisualizationSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    VisualizationSchemeHandler(QUrl address, QByteArray page, QObject* parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    const QUrl address_;
    const QByteArray page_;
};
