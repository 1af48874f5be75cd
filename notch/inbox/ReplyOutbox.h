// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// What the user writes and sends: the direct-conversation draft, one reply draft per thread key, the
// replies sent but not yet seen in a snapshot, the status line of the last reply, and which local id each
// confirmed reply had (so its row keeps its place when the service's copy arrives). Every write signals
// only a real change. QML reads it as `inbox.replies`.

#include "InboxRecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

class MessageStore;

class ReplyOutbox : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString directDraft READ directDraft WRITE setDirectDraft NOTIFY directDraftChanged)
    // thread key -> draft text
    Q_PROPERTY(QVariantMap replyDrafts READ replyDraftValues NOTIFY replyDraftsChanged)
    Q_PROPERTY(QVariantList pendingReplies READ pendingReplyValues NOTIFY pendingRepliesChanged)
    Q_PROPERTY(QString replyStatus READ replyStatusText NOTIFY replyStatusChanged) // "" when none
    Q_PROPERTY(bool hasUnsentDrafts READ hasUnsentDrafts NOTIFY draftsChanged)
    Q_PROPERTY(bool hasSendingReplies READ hasSendingReplies NOTIFY pendingRepliesChanged)

public:
    // Status line of a reply the service holds for review.
    static inline const QString awaitingReviewStatus = QStringLiteral("Sent · awaiting review");

    using QObject::QObject;

    const QString& directDraft() const { return directDraft_; }
    void setDirectDraft(const QString& draft);
    const QHash<QString, QString>& replyDrafts() const { return replyDrafts_; }
    void setReplyDrafts(QHash<QString, QString> drafts);
    Q_INVOKABLE QString replyDraft(const QString& threadKey) const { return replyDrafts_.value(threadKey); }
    Q_INVOKABLE void setReplyDraft(const QString& threadKey, const QString& text);
    const QList<PendingReply>& pendingReplies() const { return pendingReplies_; }
    void setPendingReplies(QList<PendingReply> replies);
    const QHash<QString, QUuid>& replyIdentities() const { return replyIdentities_; }
    void setReplyIdentities(QHash<QString, QUuid> identities);
    const std::optional<QString>& replyStatus() const { return replyStatus_; }
    void setReplyStatus(std::optional<QString> status);

    bool hasUnsentDrafts() const;
    bool hasSendingReplies() const;

    // Another account: nothing written for the old one stays.
    void clear();

    // A send of the thread's draft begins: the draft becomes a pending reply and empties. Answers the
    // pending reply (its id and body), or none when the draft is empty.
    std::optional<PendingReply> beginSend(const QString& threadKey);
    // The service took the reply: it has a server id, and a held reply says it awaits review.
    void confirm(const QUuid& id, const QString& serverID, const QString& status);
    // The send failed: the pending reply goes, and its text goes back ahead of anything typed since, so
    // nothing is lost.
    void restore(const PendingReply& reply);
    // Drops pending replies whose confirmed message is in the store, in the same thread.
    void prune(const MessageStore& store);

    // The rows under a message: `members` as the store gives them (the account's own as `ownSender`),
    // then the thread's pending replies not yet among them.
    QList<ConversationReply> rows(const QList<Message>& members, const QString& threadKey,
                                  const std::optional<QString>& accountID) const;

    // Text forms behind the QML properties.
    QVariantMap replyDraftValues() const;
    QVariantList pendingReplyValues() const;
    QString replyStatusText() const { return replyStatus_.value_or(QString()); }

signals:
    void directDraftChanged();
    void replyDraftsChanged();
    void pendingRepliesChanged();
    void replyStatusChanged();
    // `hasUnsentDrafts` may have changed.
    void draftsChanged();
    // Something the reply rows read changed (pending replies or reply identities).
    void rowsChanged();

private:
    QString directDraft_;
    QHash<QString, QString> replyDrafts_;
    QList<PendingReply> pendingReplies_;
    QHash<QString, QUuid> replyIdentities_;
    std::optional<QString> replyStatus_;
};
