// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The records the Tavrin tool prints and the sync sockets deliver. Plain values: decoded once,
// copied freely, never changed afterwards.

#include "InboxRecords.h"
#include "Result.h"
#include "VisualizationFile.h"

#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

class LiveSnapshotMemo;

struct LiveAccount {
    QString id;
    QString provider;
    QString origin;

    bool operator==(const LiveAccount&) const = default;
};

struct LiveScope {
    QString id;
    QString name;
    // Label name to colour text, exactly as given; views decide which entries they can use.
    QMap<QString, QString> colors;

    bool operator==(const LiveScope&) const = default;
};

struct LiveMessage {
    QString id;
    QString messageId;
    QString scopeId;
    QString conversationId;
    QString senderId;
    QString sender;
    QString subject;
    // Kept as the UTF-8 the tool printed: the inbox converts a body only to show or search it.
    Utf8Text body;
    std::optional<QList<VisualizationFile>> files;
    QList<QString> categories;
    QString kind;
    double createdAt = 0;
    bool unread = false;
    bool focused = false;
    qint64 focusIndex = 0;
    std::optional<QString> replyTo;
    std::optional<QString> conversationTitle;

    // Every field takes part: a record that changed in any way, even one the conversion ignores,
    // is converted again. The local identity follows from `id` and is not compared on its own.
    bool operator==(const LiveMessage& other) const;

    // The conversion into an inbox message (LiveMessageCache.cpp).
    Message message() const;
    // First 16 bytes of the SHA-256 of `id`: the same remote message keeps its identity forever.
    QUuid localID() const;
    // The same for the UTF-8 bytes of an identifier.
    static QUuid identityOf(std::string_view utf8);
    // Set by the decoders, which hold the identifier's UTF-8 already; records built by hand leave it
    // empty and localID() hashes `id` itself.
    void setLocalIdentity(const QUuid& identity) { m_localIdentity = identity; }
    // The attachment block appended to the body; empty when there are no files.
    QByteArray attachmentEnvelope() const;

private:
    QUuid m_localIdentity;
};

struct LiveSnapshot {
    qint64 version = 0;
    LiveAccount account;
    QList<LiveScope> scopes;
    QList<LiveMessage> messages;
    double fetchedAt = 0;

    bool operator==(const LiveSnapshot&) const = default;

    static Result<LiveSnapshot> decode(QByteArrayView json);
    // The same, handing back the records decoded last time from messages whose bytes did not change
    // instead of decoding them again. The memo keeps `json` (shared, not copied) to compare the next
    // document with; it then holds this document's records (LiveMessageCache::decode).
    static Result<LiveSnapshot> decode(const QByteArray& json, LiveSnapshotMemo& memo);
    // The same rules through the general-purpose JSON reader; kept for cross-checking the fast path.
    static Result<LiveSnapshot> decodeReference(QByteArrayView json);

    // The fast reader's buffers on the calling thread: kept for `idle` after its last decode (3 s at
    // first), then given back; what they hold now; and giving them back at once.
    static void keepDecodeBuffersFor(std::chrono::milliseconds idle);
    static std::size_t decodeBufferBytes();
    static void releaseDecodeBuffers();
};

struct LiveMutationResult {
    bool saved = false;
    QString id;
    LiveAccount account;

    bool operator==(const LiveMutationResult&) const = default;
    static Result<LiveMutationResult> decode(QByteArrayView json);
};

struct LiveSendResult {
    QString id;
    QString status;

    bool operator==(const LiveSendResult&) const = default;
    static Result<LiveSendResult> decode(QByteArrayView json);
};

struct LiveSubscription {
    QUrl url;
    QString ticket;
    double expiresAt = 0;
    QString address; // `url` exactly as the service wrote it

    bool operator==(const LiveSubscription&) const = default;
};

struct LiveSubscriptions {
    QList<LiveSubscription> subscriptions;

    bool operator==(const LiveSubscriptions&) const = default;
    static Result<LiveSubscriptions> decode(QByteArrayView json);
};

// Opaque: created with makeLiveSnapshotMemo(), used through LiveMessageCache::decode.
std::shared_ptr<LiveSnapshotMemo> makeLiveSnapshotMemo();

struct LiveStateHint {
    QString type;
    qint64 version = 0;

    bool operator==(const LiveStateHint&) const = default;
    static Result<LiveStateHint> decode(QByteArrayView json);
};
