// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ReaderRules.h"

ReaderRules::Body ReaderRules::body(bool tucked, const Message& message) {
    if (tucked)
        return Body::preview;
    if (message.scope.rawValue == personalScopeRaw || message.kind != ConversationKind::direct)
        return Body::detail;
    return Body::conversation;
}

QString ReaderRules::bodyName(Body body) {
    switch (body) {
    case Body::preview:
        return QStringLiteral("preview");
    case Body::detail:
        return QStringLiteral("detail");
    case Body::conversation:
        break;
    }
    return QStringLiteral("conversation");
}

bool ReaderRules::canSend(const QString& draft) {
    // QString::trimmed removes every Unicode space and line break, the same set the inbox trims.
    return !draft.trimmed().isEmpty();
}

QString ReaderRules::excerpt(const QString& body) {
    qsizetype length = std::min(body.size(), excerptLimit);
    // Never keep half of a surrogate pair.
    if (length < body.size() && length > 0 && body.at(length - 1).isHighSurrogate())
        --length;
    QString text = body.left(length);
    qsizetype cut = text.size();
    for (QLatin1String fence : {QLatin1String("```tavrin-files-v1"), QLatin1String("```tavrin-photos-v1")}) {
        const qsizetype at = text.indexOf(fence);
        if (at >= 0 && at < cut)
            cut = at;
    }
    text.truncate(cut);
    if (text.size() < excerptLimit)
        text += QLatin1Char('\n');
    return text;
}
