// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Small live snapshots for model tests: wire records as the tool prints them, applied without a tool.

#include "LiveRecords.h"

#include <QStringList>
#include <QUuid>

namespace fixtures {

inline LiveMessage wire(const QString& id, const QString& scope = QStringLiteral("personal"), bool unread = false) {
    LiveMessage message;
    message.id = id;
    message.messageId = QStringLiteral("m-") + id;
    message.scopeId = scope;
    message.conversationId = QStringLiteral("c-") + id;
    message.senderId = QStringLiteral("u-2");
    message.sender = QStringLiteral("Tomas Reed");
    message.subject = QStringLiteral("Subject ") + id;
    message.body = QStringLiteral("Body of ") + id;
    message.kind = QStringLiteral("inbox");
    message.unread = unread;
    return message;
}

inline LiveSnapshot snapshot(const QList<LiveMessage>& messages, const QString& account = QStringLiteral("me"),
                             const QStringList& scopes = {QStringLiteral("personal")}) {
    LiveSnapshot out;
    out.account = LiveAccount{account, QStringLiteral("x"), QStringLiteral("https://a.example")};
    for (const QString& scope : scopes)
        out.scopes.append(LiveScope{scope, scope == QLatin1String("personal") ? QStringLiteral("Personal inbox") : scope, {}});
    out.messages = messages;
    return out;
}

// `count` read personal messages, newest first, with ids "r0", "r1", ...
inline QList<LiveMessage> manyMessages(int count) {
    QList<LiveMessage> out;
    for (int i = 0; i < count; ++i)
        out.append(wire(QStringLiteral("r%1").arg(i)));
    return out;
}

inline QUuid localID(const QString& wireID) {
    LiveMessage message;
    message.id = wireID;
    return message.localID();
}

} // namespace fixtures
