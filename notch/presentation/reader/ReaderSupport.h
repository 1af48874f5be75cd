// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the reader views ask of C++: parsed content from the inbox's cache, the body choice, the send
// rule, the preview excerpt, and the few platform actions (clipboard, browser, save dialog).
class ReaderSupport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // {blocks: [{kind, marker, richText, plainText}], attachments: [{name, type, data, html}]} for a body,
    // through the inbox's content cache. Links in the rich text carry the reader's link tint.
    Q_INVOKABLE QVariantMap content(QObject* inbox, const QString& body) const;

    // "preview", "detail" or "conversation".
    Q_INVOKABLE QString body(bool tucked, const QVariant& message) const;
    Q_INVOKABLE bool canSend(const QString& draft) const;
    // The preview's excerpt as escaped rich text with its inline styling.
    Q_INVOKABLE QString excerptRichText(const QString& body) const;
    // The same excerpt as the words it shows, for screen readers.
    Q_INVOKABLE QString excerptPlainText(const QString& body) const;
    Q_INVOKABLE bool outgoing(const QString& sender) const;

    // Replaces whatever the clipboard holds with `text` as plain text.
    Q_INVOKABLE void copyText(const QString& text) const;
    // Opens http, https and mailto addresses in the default browser; anything else is ignored.
    Q_INVOKABLE bool openLink(const QString& address) const;
    // Asks where to save the file and writes its own bytes there; silent on cancel or failure.
    Q_INVOKABLE void saveVisualization(const QString& name, const QString& base64Data,
                                       QQuickItem* from) const;
};
