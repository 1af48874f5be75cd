// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Sizes the reader for one message from its text. Runs on the main thread (platform text measurement);
// bounded to 4096 characters with attachment payloads cut away, so a long thread costs the same as a
// short novel's first page.
class ReaderMeasure {
public:
    struct Input {
        // The selected message's body, then the other members' bodies, then its replies' bodies.
        QStringList texts;
        QString subject;
        bool live = false;
        bool hasAttachments = false;
    };

    static constexpr int maxCharacters = 4096;
    static constexpr qreal lineSpacing = 5;

    static QSizeF measure(const Input& input);

    // The measuring text: each text cut at the first attachment fence, joined with line feeds, at most
    // 4096 characters.
    static QString joinedText(const QStringList& texts);
    // Height of `text` wrapped at `width`, paragraphs split at line feeds, with `spacing` between lines.
    static qreal textHeight(const QString& text, const QFont& font, qreal width, qreal spacing);

    static QFont bodyFont();
    static QFont subjectFont();
};
