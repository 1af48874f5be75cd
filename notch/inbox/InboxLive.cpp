// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ArrivalTracker.h"
#include "Inbox.h"
#include "InboxLogging.h"
#include "LiveInboxConnection.h"
#include "LiveMessageCache.h"
#include "LiveNotifications.h"
#include "LiveRecords.h"
#include "MessageContentCache.h"
#include "TavrinToolContract.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <mutex>
#include <utility>

// The live link of the inbox: four connections so that a slow snapshot never holds up a read mark, a
// reply or the sync socket; the message cache; what earlier snapshots held; and the sync loop. A demo
// inbox never reaches the service and gets no connections.
struct InboxLiveParts {
    struct Connections {
        LiveInboxConnection connection;             // "snapshot"
        LiveInboxConnection mutationConnection;     // "read", "focus", "unfocus"
        LiveInboxConnection replyConnection;        // "reply"
        LiveInboxConnection subscriptionConnection; // "subscriptions" and the sync sockets
    };
    std::unique_ptr<Connections> connections;
    // Each snapshot is decoded and converted on the snapshot connection's thread, so that the main thread
    // only applies the result. The cache is shared with that thread; the lock covers the rare calls made
    // on the main thread (a direct `apply`, the reset after a failed refresh).
    struct Conversion {
        std::mutex lock;
        LiveMessageCache messageCache;
    };
    std::shared_ptr<Conversion> conversion = std::make_shared<Conversion>();
    MessageContentCache contentCache;
    ArrivalTracker arrivalTracker;

    // The sync loop: started once, then alternating between a refresh and a sync-socket stream.
    bool syncStarted = false;
    LiveNotificationsCall stream;
    QTimer retryTimer;
    std::chrono::milliseconds retryDelay = Inbox::defaultSyncRetryDelay;
    std::function<void()> syncPass;

    ~InboxLiveParts() {
        retryTimer.stop();
        stream.cancel();
    }
};

void InboxLivePartsDeleter::operator()(InboxLiveParts* parts) const {
    delete parts;
}

namespace {

// An identifier given as empty text names nothing.
bool hasText(const std::optional<QString>& text) {
    return text.has_value() && !text->isEmpty();
}

// Parsed content of another account's or a failed snapshot's messages is not kept.
void emptyContentCache(InboxLiveParts* parts) {
    if (parts)
        parts->contentCache = MessageContentCache();
}

} // namespace

MessageContentCache& Inbox::contentCache() {
    return liveParts_->contentCache;
}

InboxLiveParts* Inbox::createLiveParts() {
    auto* parts = new InboxLiveParts;
    parts->retryTimer.setSingleShot(true);
    if (live_)
        parts->connections = std::make_unique<InboxLiveParts::Connections>();
    return parts;
}

void Inbox::setSyncRetryDelay(std::chrono::milliseconds delay) {
    if (liveParts_)
        liveParts_->retryDelay = delay;
}

void Inbox::setToolTimeout(std::chrono::milliseconds timeout) {
    if (!liveParts_ || !liveParts_->connections)
        return;
    auto& c = *liveParts_->connections;
    for (auto* each : {&c.connection, &c.mutationConnection, &c.replyConnection, &c.subscriptionConnection})
        each->setWatchdogInterval(timeout);
}

// ---- Read and focus changes ------------------------------------------------------------------------

void Inbox::startDrain() {
    const std::optional<LocalChange> next = queue_.next();
    if (!next)
        return;
    const LocalChange change = *next;
    auto finish = [this, change](InboxCommandOutcome outcome) {
        const Batch batch(*this);
        std::optional<QString> failure;
        bool saved = false;
        if (!outcome.bytes) {
            failure = outcome.failure;
        } else {
            const Result<LiveMutationResult> decoded = LiveMutationResult::decode(*outcome.bytes);
            if (!decoded) {
                failure = decoded.failure().message;
            } else if (!decoded->saved || decoded->id != change.remoteID || !hasText(accountID_) ||
                       decoded->account.id != *accountID_) {
                failure = QStringLiteral("Could not confirm the saved change.");
            } else {
                saved = true;
            }
        }
        if (failure)
            setActionError(*failure);
        queue_.finishFirst(change, saved);
        projectChanges();
        startDrain();
    };
    if (saveLocalChange) {
        saveLocalChange(change.operation, change.remoteID, std::move(finish));
        return;
    }
    liveParts_->connections->mutationConnection.submit(
        LiveCommand{change.operation, change.remoteID, std::nullopt, {}}, this,
        [finish = std::move(finish)](Result<QByteArray> result) {
            if (result)
                finish(InboxCommandOutcome{std::move(*result), QString()});
            else
                finish(InboxCommandOutcome{std::nullopt, result.message()});
        });
}

// ---- Replies ---------------------------------------------------------------------------------------

void Inbox::sendReplyLive(const Message& message) {
    if (!hasText(message.remoteID) || !hasText(accountID_))
        return;
    const Batch batch(*this);
    const std::optional<PendingReply> pending = outbox_.beginSend(threadKey(message));
    if (!pending)
        return;
    setActionError(std::nullopt);

    const QStringList arguments =
        TavrinToolContract::replyArguments(*accountID_, message.scope.isPersonal(), message.senderAccountID,
                                           message.conversationID, message.serverMessageID);
    LiveCommand command{TavrinToolContract::reply.toString(), *message.remoteID, pending->body, arguments};
    liveParts_->connections->replyConnection.submit(
        std::move(command), this, [this, sent = *pending](Result<QByteArray> output) {
            const Batch batch(*this);
            QString failure;
            if (!output) {
                failure = output.message();
            } else if (const Result<LiveSendResult> confirmed = LiveSendResult::decode(*output); !confirmed) {
                failure = confirmed.failure().message;
            } else if (confirmed->status == QLatin1String("released") ||
                       confirmed->status == QLatin1String("quarantined")) {
                confirmReply(sent.id, confirmed->id, confirmed->status);
                QTimer::singleShot(0, this, [this] { refresh(); });
                return;
            } else {
                failure = QStringLiteral("The service rejected this reply.");
            }

            outbox_.restore(sent);
            setActionError(
                QStringLiteral("Could not confirm sending. Check the conversation before trying again. ") +
                failure);
        });
}

// ---- Refresh and the sync loop ---------------------------------------------------------------------

void Inbox::refreshLive() {
    if (!liveParts_ || !liveParts_->connections)
        return;
    if (!queue_.isEmpty())
        return;
    if (refreshInFlight_) {
        refreshPending_ = true;
        return;
    }
    refreshInFlight_ = true;
    const int requestedAt = queue_.revision();
    LiveCommand command{TavrinToolContract::snapshot.toString(), std::nullopt, std::nullopt, {}};

    struct Converted {
        LiveSnapshot snapshot;
        QList<Message> messages;
        qsizetype bytes = 0;
    };
    QElapsedTimer clock;
    clock.start();
    auto finish = [this, requestedAt, clock](Result<Converted> converted) {
        const Batch batch(*this);
        if (queue_.revision() == requestedAt) {
            if (converted) {
                qCDebug(lcInbox).nospace().noquote()
                    << "refresh: " << converted->messages.size() << " messages in "
                    << converted->snapshot.scopes.size() << " scopes, " << converted->bytes << " bytes, "
                    << clock.elapsed() << " ms";
                QElapsedTimer applying;
                applying.start();
                applyConverted(converted->snapshot, std::move(converted->messages));
                qCDebug(lcInbox).nospace().noquote() << "refresh applied in " << applying.elapsed() << " ms";
            } else {
                // The text is the tool's; its domain and code say enough here.
                qCDebug(lcInbox).nospace().noquote()
                    << "refresh failed after " << clock.elapsed() << " ms: " << converted.failure().domain
                    << " " << converted.failure().code;
                setMessages({});
                {
                    const std::lock_guard lock(liveParts_->conversion->lock);
                    liveParts_->conversion->messageCache.reset();
                }
                emptyContentCache(liveParts_.get());
                setFocus({});
                setSelectedID(std::nullopt);
                setConnectionError(converted.failure().message);
            }
            setLoading(false);
        } else {
            qCDebug(lcInbox).noquote() << "refresh outdated by a local change, not applied";
        }
#ifdef __GLIBC__
        // A large refresh frees about as much as it allocates, on both threads: the freed pages go back
        // to the system, on the connection's thread, instead of keeping the largest refresh's worth
        // resident.
        liveParts_->connections->connection.post([] { malloc_trim(0); });
#endif
        refreshInFlight_ = false;
        if (refreshPending_) {
            refreshPending_ = false;
            QTimer::singleShot(0, this, [this] { refresh(); });
        }
        emit refreshFinished();
    };

    // On the connection's thread: run the tool, decode and convert. Converting ahead of the revision
    // check is safe: the cache only remembers conversions, and a conversion depends on its record alone.
    // The result comes back through the connection, which outlives its thread; the inbox is checked
    // on the main thread.
    LiveInboxConnection& connection = liveParts_->connections->connection;
    connection.post([&connection, command = std::move(command), conversion = liveParts_->conversion,
                     target = QPointer<Inbox>(this), finish = std::move(finish)]() mutable {
        Result<QByteArray> output = connection.run(command);
        Result<Converted> converted = Failure::tavrin(QString());
        {
            const std::lock_guard lock(conversion->lock);
            Result<LiveSnapshot> snapshot =
                output ? conversion->messageCache.decode(*output) : Result<LiveSnapshot>(output.failure());
            if (snapshot) {
                QList<Message> messages = conversion->messageCache.apply(*snapshot);
                converted = Converted{std::move(snapshot).value(), std::move(messages), output->size()};
            } else {
                converted = snapshot.failure();
            }
        }

        QMetaObject::invokeMethod(
            &connection,
            [target, finish = std::move(finish), converted = std::move(converted)]() mutable {
                if (target)
                    finish(std::move(converted));
            },
            Qt::QueuedConnection);
    });
}

void Inbox::startSyncLive() {
    InboxLiveParts* parts = liveParts_.get();
    if (!parts || !parts->connections || parts->syncStarted)
        return;
    parts->syncStarted = true;

    // Called on the sync socket's thread. The hint is handled once the refresh has been asked for on the
    // main thread (started, or marked as the follow-up of the one in flight), not when that refresh ends:
    // a burst of hints then collapses into one follow-up instead of one full snapshot per hint.
    auto handler = [this](std::function<void()> completion) {
        QMetaObject::invokeMethod(
            this,
            [this, completion = std::move(completion)] {
                refresh();
                completion();
            },
            Qt::QueuedConnection);
    };

    parts->syncPass = [this, parts, handler] {
        refresh();
        parts->stream = parts->connections->subscriptionConnection.notifications(
            handler, this, [this, parts](Result<void> ended) {
                if (ended) {
                    qCDebug(lcInbox).noquote() << "sync sockets ended; subscribing again";
                    parts->syncPass();
                    return;
                }
                qCDebug(lcInbox).nospace().noquote()
                    << "sync sockets failed; retrying in " << parts->retryDelay.count() << " ms";
                refresh();
                parts->retryTimer.start(parts->retryDelay);
            });
    };
    connect(&parts->retryTimer, &QTimer::timeout, this, [parts] { parts->syncPass(); });
    parts->syncPass();
}

// ---- Applying a snapshot ---------------------------------------------------------------------------

void Inbox::apply(const LiveSnapshot& snapshot) {
    QList<Message> converted;
    if (InboxLiveParts* parts = liveParts_.get()) {
        const std::lock_guard lock(parts->conversion->lock);
        converted = parts->conversion->messageCache.apply(snapshot);
    }
    applyConverted(snapshot, std::move(converted));
}

void Inbox::applyConverted(const LiveSnapshot& snapshot, QList<Message> converted) {
    const Batch batch(*this);
    InboxLiveParts* parts = liveParts_.get();
    const LiveAccount& account = snapshot.account;

    // 1-2. Another account or another service: nothing of the old one stays on screen.
    if ((accountID_ && *accountID_ != account.id) || !serviceOrigin_ || *serviceOrigin_ != account.origin) {
        close();
        emptyContentCache(liveParts_.get());
        outbox_.clear();
    }
    setAccountID(account.id);
    setServiceOrigin(account.origin);

    // 3-4. Scopes. The service sends each scope once; should one repeat, its first entry wins.
    QHash<InboxScope, QString> names;
    QList<InboxScope> scopes;
    for (const LiveScope& scope : snapshot.scopes) {
        const InboxScope key(scope.id);
        if (names.contains(key))
            continue;
        names.insert(key, scope.name);
        scopes.append(key);
    }
    setScopeNames(std::move(names));
    setAvailableScopes(scopes);
    if (!scopes.contains(scope_))
        switchScope(InboxScope::personal());

    // 5-7. Arrivals are judged against what earlier snapshots held, before the messages are replaced.
    // The very list applied last time (the cache's answer when nothing changed) holds no message that
    // has not been seen.
    const bool sameMessages = !converted.isEmpty() && converted.size() == store_.size() &&
                              converted.constData() == store_.messages().constData();
    const std::optional<QUuid> arrived = !parts         ? std::nullopt
                                         : sameMessages ? parts->arrivalTracker.consumeSeen(snapshot)
                                                        : parts->arrivalTracker.consume(snapshot);
    if (parts)
        setMessages(std::move(converted));
    outbox_.prune(store_);

    // 8. Label colours under the labels the keys name; the first of two keys naming one label wins.
    QHash<InboxScope, QHash<QString, QString>> colors;
    for (const LiveScope& scope : snapshot.scopes) {
        const InboxScope key(scope.id);
        if (colors.contains(key))
            continue;
        QHash<QString, QString> labels;
        for (auto it = scope.colors.cbegin(); it != scope.colors.cend(); ++it) {
            const QString label = LiveMessageCache::category({it.key()});
            if (!labels.contains(label))
                labels.insert(label, it.value());
        }
        colors.insert(key, std::move(labels));
    }
    setLabelColors(std::move(colors));

    // 9. The arrival lights the notch for the arrival period.
    if (arrived)
        beginArrival(*arrived);

    // 10-11. The service's focus order and read state become the confirmed state.
    QList<const LiveMessage*> focused;
    for (const LiveMessage& message : snapshot.messages) {
        if (message.focused)
            focused.append(&message);
    }
    std::stable_sort(focused.begin(), focused.end(), [](const LiveMessage* a, const LiveMessage* b) {
        return a->focusIndex < b->focusIndex;
    });
    QList<QUuid> order;
    order.reserve(focused.size());
    for (const LiveMessage* message : focused)
        order.append(message->localID());
    QHash<QUuid, bool> unread;
    unread.reserve(store_.size());
    for (const Message& message : store_.messages())
        unread.insert(message.id, message.unread);
    queue_.setConfirmed(order, std::move(unread));
    setFocus(std::move(order));

    // 12-13.
    if (selectedID_ && !message(*selectedID_))
        setSelectedID(std::nullopt);
    setConnectionError(std::nullopt);
    setLoading(false);
}
