// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "VisualizationSchemeHandler.h"

#include "VisualizationPage.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QtWebEngineCore/QWebEngineUrlRequestJob>

namespace {
Q_LOGGING_CATEGORY(lcViews, "tavrin.views", QtWarningMsg)
}

VisualizationSchemeHandler::VisualizationSchemeHandler(QUrl address, QByteArray page, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), address_(std::move(address)), page_(std::move(page)) {}

void VisualizationSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl asked = job->requestUrl().adjusted(QUrl::RemoveFragment);
    if (job->requestMethod() != "GET" || asked != address_) {
        // Where the page wanted to go is the page's own data; that it was refused is enough.
        qCDebug(lcViews).noquote() << "visualization request refused:" << job->requestMethod()
                                   << "of another address or method";
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The job owns the buffer: it is read after this returns.
    auto* body = new QBuffer(job);
    body->setData(page_);
    body->open(QIODevice::ReadOnly);
    job->reply(VisualizationPage::contentType, body);
}
