// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "InboxRecords.h"
#include "LiveRecords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

// Converted messages of the last applied snapshot, so that a refresh converts only what changed.
// Follows the account: a snapshot of another account or service origin starts from nothing.
struct LiveMessageCache {
    // Where the record last seen under an id sits in `sources` and `lastResult`: the pair of that
    // wire record and the message converted from it, held once, in the lists of the last apply.
    struct Entry {
        qsizetype at = 0;
        quint64 seenIn = 0; // the apply that last saw this record
    };

    std::optional<QString> account;
    std::optional<QString> origin;
    // Keyed by the local identity, which the decoder has hashed from the id already: an inbox tells
    // its messages apart by it too. The records compared under it still compare their ids.
    QHash<QUuid, Entry> records;
    // The records of the last applied snapshot, shared with it, and the messages the apply returned,
    // one per record in the same order. Once every message is again the one at the same place, the
    // next apply returns this same list, shared, so that whoever holds it can tell by its data.
    QList<LiveMessage> sources;
    QList<Message> lastResult;
    // Records decoded from the last snapshot bytes, so that unchanged messages are not decoded again.
    std::shared_ptr<LiveSnapshotMemo> decodeMemo;
    quint64 applied = 0;

    // The pair cached under an id, or null.
    const LiveMessage* source(const QString& id) const;
    const Message* message(const QString& id) const;

    // Decodes a snapshot as LiveSnapshot::decode does (same records, same failures), reusing the
    // records of messages whose JSON fields did not change since the last call.
    Result<LiveSnapshot> decode(const QByteArray& json);
    // One message per snapshot message, in the snapshot's order.
    QList<Message> apply(const LiveSnapshot& snapshot);
    void reset() { *this = LiveMessageCache(); }

    // Rules of the conversion, exposed for the inbox and for tests.
    static QString initials(const QString& sender);
    static QString category(const QList<QString>& categories);
};
