// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ReplyOutbox.h"

#include "MessageStore.h"

#include <QSet>
#include <algorithm>
#include <utility>

namespace {

// Carries a reply from draft text to a pending reply and on to the service's copy of it.
// `beginSend` moves a thread's draft into the pending list; after that, `confirm` attaches a
// server id or `restore` puts the text back in the draft. Once the store holds the confirmed
// message, `prune` drops the pending entry, while `rows` merges both sources and hides the overlap
// until then. The setters compare first, store, then signal, so slots read the new state.
bool hasText(const std::optional<QString>& text) {
    return text.has_value() && !text->isEmpty();
}

} // namespace

void ReplyOutbox::setDirectDraft(const QString& draft) {
    if (directDraft_ == draft)
        return;
    directDraft_ = draft;
    emit directDraftChanged();
    emit draftsChanged();
}

void ReplyOutbox::setReplyDrafts(QHash<QString, QString> drafts) {
    if (replyDrafts_ == drafts)
        return;
    replyDrafts_ = std::move(drafts);
    emit replyDraftsChanged();
    emit draftsChanged();
}

// A missing key differs from an empty text here: writing "" for a thread without an entry adds one
// and signals.
void ReplyOutbox::setReplyDraft(const QString& threadKey, const QString& text) {
    const auto it = replyDrafts_.constFind(threadKey);
    if (it != replyDrafts_.cend() && it.value() == text)
        return;
    replyDrafts_.insert(threadKey, text);
    emit replyDraftsChanged();
    emit draftsChanged();
}

void ReplyOutbox::setPendingReplies(QList<PendingReply> replies) {
    const auto same = [](const PendingReply& a, const PendingReply& b) {
        return a.id == b.id && a.thread == b.thread && a.body == b.body && a.serverID == b.serverID &&
               a.status == b.status;
    };
    // Order counts as well as content, and the four-iterator form answers false for lists of
    // different lengths instead of reading past the shorter one.
    if (std::equal(replies.cbegin(), replies.cend(), pendingReplies_.cbegin(), pendingReplies_.cend(), same))
        return;
    pendingReplies_ = std::move(replies);
    emit pendingRepliesChanged();
    emit rowsChanged();
}

void ReplyOutbox::setReplyIdentities(QHash<QString, QUuid> identities) {
    if (replyIdentities_ == identities)
        return;
    replyIdentities_ = std::move(identities);
    emit rowsChanged();
}

void ReplyOutbox::setReplyStatus(std::optional<QString> status) {
    if (replyStatus_ == status)
        return;
    replyStatus_ = std::move(status);
    emit replyStatusChanged();
}

bool ReplyOutbox::hasUnsentDrafts() const {
    if (!directDraft_.trimmed().isEmpty())
        return true;
    // Entries emptied by `beginSend` stay in the hash, so the texts have to be looked at; a
    // non-empty hash alone proves nothing.
    return std::any_of(replyDrafts_.cbegin(), replyDrafts_.cend(),
                       [](const QString& draft) { return !draft.trimmed().isEmpty(); });
}

bool ReplyOutbox::hasSendingReplies() const {
    return std::any_of(pendingReplies_.cbegin(), pendingReplies_.cend(),
                       [](const PendingReply& reply) { return reply.sending(); });
}

void ReplyOutbox::clear() {
    setReplyDrafts({});
    setPendingReplies({});
    setReplyIdentities({});
    setReplyStatus(std::nullopt);
}

std::optional<PendingReply> ReplyOutbox::beginSend(const QString& threadKey) {
    const auto draft = replyDrafts_.constFind(threadKey);
    // Trimming only decides whether there is something to send; the body keeps its surrounding
    // whitespace.
    if (draft == replyDrafts_.cend() || draft->trimmed().isEmpty())
        return std::nullopt;
    const PendingReply pending{QUuid::createUuid(), threadKey, *draft, std::nullopt, QString()};
    QList<PendingReply> replies = pendingReplies_;
    replies.append(pending);
    // The pending reply is stored before the draft is emptied, so slots run by these signals find
    // the text in at least one of the two places. The drafts are copied only afterwards, which
    // keeps whatever such a slot wrote to them.
    setPendingReplies(std::move(replies));
    QHash<QString, QString> drafts = replyDrafts_;
    drafts.insert(threadKey, QString());
    setReplyDrafts(std::move(drafts));
    setReplyStatus(std::nullopt);
    return pending;
}

void ReplyOutbox::confirm(const QUuid& id, const QString& serverID, const QString& status) {
    // Recorded even when no pending reply has this id, which is why `rowsChanged` below is emitted
    // outside the loop.
    replyIdentities_.insert(serverID, id);
    for (PendingReply& reply : pendingReplies_) {
        if (reply.id != id)
            continue;
        reply.serverID = serverID;
        reply.status = status == QLatin1String("quarantined") ? awaitingReviewStatus : QString();
        emit pendingRepliesChanged();
        // Leaving right after the signal also means that a slot changing the list cannot upset
        // this iteration.
        break;
    }
    emit rowsChanged();
}

void ReplyOutbox::restore(const PendingReply& sent) {
    QList<PendingReply> remaining = pendingReplies_;
    remaining.removeIf([&](const PendingReply& reply) { return reply.id == sent.id; });
    setPendingReplies(std::move(remaining));
    QHash<QString, QString> restored = replyDrafts_;
    const QString current = restored.value(sent.thread);
    // With "Hello" sent and "More" typed since, the draft becomes "Hello", a blank line, "More". A
    // thread without a draft reads as empty and gets the sent body alone.
    restored.insert(sent.thread, current.isEmpty() ? sent.body : sent.body + QStringLiteral("\n\n") + current);
    setReplyDrafts(std::move(restored));
}

void ReplyOutbox::prune(const MessageStore& store) {
    if (pendingReplies_.isEmpty())
        return;
    const auto confirmed = [&store](const PendingReply& reply) {
        // Needed before the comparison below: two empty optionals are equal, so an unconfirmed
        // reply would match any message without a server id.
        if (!hasText(reply.serverID))
            return false;
        for (qsizetype i = 0; i < store.size(); ++i) {
            if (store.at(i).serverMessageID == reply.serverID && store.threadKeyAt(i) == reply.thread)
                return true;
        }
        return false;
    };
    // Removes in place rather than through the setter, so both signals are emitted here, once
    // however many replies go.
    if (pendingReplies_.removeIf(confirmed) > 0) {
        emit pendingRepliesChanged();
        emit rowsChanged();
    }
}

QList<ConversationReply> ReplyOutbox::rows(const QList<Message>& members, const QString& threadKey,
                                           const std::optional<QString>& accountID) const {
    QList<ConversationReply> rows;
    QSet<QString> shownServerIDs;
    const bool knowsAccount = hasText(accountID);
    for (const Message& member : members) {
        ConversationReply row;
        row.id = member.id;
        if (hasText(member.serverMessageID)) {
            shownServerIDs.insert(*member.serverMessageID);
            // A reply sent from here keeps its local id when the service's copy replaces the
            // pending row: if "m7" was confirmed for local id A, the member "m7" is shown under A.
            const auto identity = replyIdentities_.constFind(*member.serverMessageID);
            if (identity != replyIdentities_.cend())
                row.id = identity.value();
        }
        // `knowsAccount` must come first, as it guards the dereference of an optional that may be
        // empty.
        row.sender =
            knowsAccount && *accountID == member.senderAccountID ? QString(ownSender) : member.sender;
        row.body = member.body;
        row.message = member;
        rows.append(std::move(row));
    }
    for (const PendingReply& reply : pendingReplies_) {
        if (reply.thread != threadKey)
            continue;
        // Between `confirm` and `prune` a reply can be both a member and pending; the member's row
        // wins.
        if (hasText(reply.serverID) && shownServerIDs.contains(*reply.serverID))
            continue;
        ConversationReply row;
        row.id = reply.id;
        row.sender = QString(ownSender);
        row.body = reply.body;
        row.status = reply.status;
        rows.append(std::move(row));
    }
    return rows;
}

QVariantMap ReplyOutbox::replyDraftValues() const {
    QVariantMap drafts;
    for (auto it = replyDrafts_.cbegin(); it != replyDrafts_.cend(); ++it)
        drafts.insert(it.key(), it.value());
    return drafts;
}

QVariantList ReplyOutbox::pendingReplyValues() const {
    QVariantList replies;
    replies.reserve(pendingReplies_.size());
    for (const PendingReply& reply : pendingReplies_)
        replies.append(QVariant::fromValue(reply));
    return replies;
}
