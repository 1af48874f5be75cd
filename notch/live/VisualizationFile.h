// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// One file attached to a message. `data` is the file's bytes in standard, padded Base64.
struct VisualizationFile {
    QString name;
    QString type;
    QString data;

    bool operator==(const VisualizationFile&) const = default;

    // Compact JSON array of {"name","type","data"} objects, keys in that order.
    static QByteArray encodeList(const QList<VisualizationFile>& files);
    static Result<QList<VisualizationFile>> decodeList(QByteArrayView json);

    struct Split {
        QString text;
        QList<VisualizationFile> files;
    };
    // Separates the markup of a body from its attachment block, if it has a well-formed one.
    static Split split(const QString& body);

    // The attachment block a body may end in: opening, then the JSON list, then closing.
    static constexpr QStringView envelopeOpening = u"\n\n```tavrin-files-v1\n";
    static constexpr QStringView envelopeClosing = u"\n```";
    static constexpr qsizetype maximumEnvelopeBodyBytes = 7'023'276;
    static constexpr qsizetype maximumFiles = 6;
};
