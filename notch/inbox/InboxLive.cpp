// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ArrivalTracker.h"
#include "Inbox.h"
#include "InboxListCache.h"
#include "InboxSource.h"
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
// reply or the sync socket; the message cache; and the sync loop. Callbacks run on the main thread in the
// inbox's context, so none outlives it.
class LiveSource final : public InboxSource {
public:
    explicit LiveSource(Inbox& inbox) : InboxSource(inbox) { retryTimer.setSingleShot(true); }
    ~LiveSource() override {
        retryTimer.stop();
        stream.cancel();
    }

    bool live() const override { return true; }
    void start() override;
    void markRead(const Message& message) override;
    void toggleFocus(const Message& message, bool focused) override;
    void sendReply(const Message& message) override;
    void refresh() override;
    void startSync() override;
    std::optional<QList<Message>> convert(const LiveSnapshot& snapshot) override;
    void setSyncRetryDelay(std::chrono::milliseconds delay) override { retryDelay = delay; }
    void setToolTimeout(std::chrono::milliseconds timeout) override;

private:
    // Queues a read or focus change and starts saving the queue.
    void queue(const QString& operation, const Message& message);
    // Saves the first queued change, then the next, until the queue is empty.
    void drain();

    struct Connections {
        LiveInboxConnection connection;             // "snapshot"
        LiveInboxConnection mutationConnection;     // "read", "focus", "unfocus"
        LiveInboxConnection replyConnection;        // "reply"
        LiveInboxConnection subscriptionConnection; // "subscriptions" and the sync sockets
    };
    Connections connections;
    // Each snapshot is decoded and converted on the snapshot connection's thread, so that the main thread
    // only applies the result. The cache is shared with that thread; the lock covers the rare calls made
    // on the main thread (a direct `apply`, the reset after a failed refresh).
    struct Conversion {
        std::mutex lock;
        LiveMessageCache messageCache;
        // The list the cache gave last time, to tell when it hands back the same one.
        const Message* lastList = nullptr;
    };
    std::shared_ptr<Conversion> conversion = std::make_shared<Conversion>();

    bool refreshInFlight = false;
    bool refreshPending = false;

    // The sync loop: started once, then alternating between a refresh and a sync-socket stream.
    bool syncStarted = false;
    LiveNotificationsCall stream;
    QTimer retryTimer;
    std::chrono::milliseconds retryDelay = Inbox::defaultSyncRetryDelay;
    std::function<void()> syncPass;
};

// What the snapshot connection's thread works out from a snapshot besides its messages, so that applying
// it does not read the whole snapshot again on the main thread.
struct PreparedSnapshot {
    // Made from the arrival tracker's memory as it was when the refresh was asked for.
    std::optional<ArrivalTracker::Judgement> arrival;
    // The service's focus order and read state, the confirmed state once applied.
    QList<QUuid> focusOrder;
    QHash<QUuid, bool> unread;
    // Where that focus order's messages stand in the prepared store.
    InboxListCache::FocusMarks focus;
};

std::unique_ptr<InboxSource> makeLiveSource(Inbox& inbox) {
    return std::make_unique<LiveSource>(inbox);
}

namespace {

// An identifier given as empty text names nothing.
bool hasText(const std::optional<QString>& text) {
    return text.has_value() && !text->isEmpty();
}

// A tool that fails without printing a word has still failed: the user reads that, not an empty inbox
// that looks all caught up or a change that quietly undoes itself.
QString failureText(const QString& message) {
    return message.isEmpty() ? TavrinToolContract::failureFallbackMessage.toString() : message;
}

// The service's focus order and read states. `messages` are the snapshot's, converted: when there is
// one for each record, in the same order, their ids are the records' local ids, already hashed.
void confirmedState(const LiveSnapshot& snapshot, const QList<Message>& messages, QList<QUuid>& order,
                    QHash<QUuid, bool>& unread) {
    const bool alongside = messages.size() == snapshot.messages.size();
    QList<std::pair<qint64, qsizetype>> focused;
    for (qsizetype i = 0, n = snapshot.messages.size(); i < n; ++i) {
        if (snapshot.messages[i].focused)
            focused.append({snapshot.messages[i].focusIndex, i});
    }
    std::stable_sort(focused.begin(), focused.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    order.clear();
    order.reserve(focused.size());
    for (const auto& [index, at] : focused)
        order.append(alongside ? messages[at].id : snapshot.messages[at].localID());
    unread.clear();
    unread.reserve(messages.size());
    for (const Message& message : messages)
        unread.insert(message.id, message.unread);
}

} // namespace

void LiveSource::start() {
    inbox_.catalogue_.setAvailableScopes({InboxScope::personal()});
}

void LiveSource::setToolTimeout(std::chrono::milliseconds timeout) {
    auto& c = connections;
    for (auto* each : {&c.connection, &c.mutationConnection, &c.replyConnection, &c.subscriptionConnection})
        each->setWatchdogInterval(timeout);
}

// ---- Read and focus changes ------------------------------------------------------------------------

void LiveSource::markRead(const Message& message) {
    queue(QString(readOperation), message);
}

void LiveSource::toggleFocus(const Message& message, bool focused) {
    queue(focused ? QString(unfocusOperation) : QString(focusOperation), message);
}

void LiveSource::queue(const QString& operation, const Message& message) {
    if (!hasText(message.remoteID) || !message.released)
        return;
    const Inbox::Batch batch(inbox_);
    QList<Message> targets;
    if (operation == readOperation) {
        for (const Message& member : inbox_.members(message)) {
            if (member.unread)
                targets.append(member);
        }
    } else {
        targets.append(message);
    }
    QList<LocalChange> queued;
    for (const Message& target : targets) {
        if (hasText(target.remoteID))
            queued.append(LocalChange{operation, target.id, *target.remoteID});
    }
    if (!inbox_.queue_.enqueue(queued))
        return;
    inbox_.projectChanges();
    if (operation == focusOperation) {
        inbox_.view_.setFocusHoldsOpen(true);
        inbox_.view_.setPinned(true);
        inbox_.open();
    }
    if (inbox_.queue_.beginDraining())
        drain();
}

void LiveSource::drain() {
    const std::optional<LocalChange> next = inbox_.queue_.next();
    if (!next)
        return;
    const LocalChange change = *next;
    auto finish = [this, change](InboxCommandOutcome outcome) {
        Inbox& inbox = inbox_;
        const Inbox::Batch batch(inbox);
        std::optional<QString> failure;
        bool saved = false;
        if (!outcome.bytes) {
            failure = failureText(outcome.failure);
        } else {
            const Result<LiveMutationResult> decoded = LiveMutationResult::decode(*outcome.bytes);
            if (!decoded) {
                failure = decoded.failure().message;
            } else if (!decoded->saved || decoded->id != change.remoteID || !hasText(inbox.accountID()) ||
                       decoded->account.id != *inbox.accountID()) {
                failure = QStringLiteral("Could not confirm the saved change.");
            } else {
                saved = true;
            }
        }
        if (failure)
            inbox.setActionError(*failure);
        inbox.queue_.finishFirst(change, saved);
        inbox.projectChanges();
        drain();
    };
    if (inbox_.saveLocalChange) {
        inbox_.saveLocalChange(change.operation, change.remoteID, std::move(finish));
        return;
    }
    connections.mutationConnection.submit(
        LiveCommand{change.operation, change.remoteID, std::nullopt, {}}, &inbox_,
        [finish = std::move(finish)](Result<QByteArray> result) {
            if (result)
                finish(InboxCommandOutcome{std::move(*result), QString()});
            else
                finish(InboxCommandOutcome{std::nullopt, result.message()});
        });
}

// ---- Replies ---------------------------------------------------------------------------------------

void LiveSource::sendReply(const Message& message) {
    const std::optional<QString>& accountID = inbox_.accountID();
    if (!hasText(message.remoteID) || !hasText(accountID))
        return;
    const Inbox::Batch batch(inbox_);
    const std::optional<PendingReply> pending = inbox_.outbox_.beginSend(inbox_.threadKey(message));
    if (!pending)
        return;
    inbox_.setActionError(std::nullopt);

    const QStringList arguments =
        TavrinToolContract::replyArguments(*accountID, message.scope.isPersonal(), message.senderAccountID,
                                           message.conversationID, message.serverMessageID);
    LiveCommand command{TavrinToolContract::reply.toString(), *message.remoteID, pending->body, arguments};
    connections.replyConnection.submit(
        std::move(command), &inbox_, [this, sent = *pending](Result<QByteArray> output) {
            const Inbox::Batch batch(inbox_);
            QString failure;
            if (!output) {
                failure = output.message();
            } else if (const Result<LiveSendResult> confirmed = LiveSendResult::decode(*output); !confirmed) {
                failure = confirmed.failure().message;
            } else if (confirmed->status == QLatin1String("released") ||
                       confirmed->status == QLatin1String("quarantined")) {
                inbox_.confirmReply(sent.id, confirmed->id, confirmed->status);
                QTimer::singleShot(0, &inbox_, [this] { refresh(); });
                return;
            } else {
                failure = QStringLiteral("The service rejected this reply.");
            }

            inbox_.outbox_.restore(sent);
            inbox_.setActionError(
                QStringLiteral("Could not confirm sending. Check the conversation before trying again. ") +
                failure);
        });
}

// ---- Refresh and the sync loop ---------------------------------------------------------------------

void LiveSource::refresh() {
    if (!inbox_.queue_.isEmpty())
        return;
    if (refreshInFlight) {
        refreshPending = true;
        return;
    }
    refreshInFlight = true;
    const int requestedAt = inbox_.queue_.revision();
    LiveCommand command{TavrinToolContract::snapshot.toString(), std::nullopt, std::nullopt, {}};

    struct Converted {
        LiveSnapshot snapshot;
        // The messages with their thread index and facts built on the connection's thread, unless the
        // cache handed back the very list of last time (then the inbox keeps what it has).
        std::shared_ptr<MessageStore> messages;
        std::shared_ptr<PreparedSnapshot> prepared;
        qsizetype bytes = 0;
    };
    QElapsedTimer clock;
    clock.start();
    auto finish = [this, requestedAt, clock](Result<Converted> converted) {
        Inbox& inbox = inbox_;
        // What the inbox let go of (the previous messages and their index, tens of thousands of texts at
        // scale) is released on the connection's thread, not between two frames. It is handed over only
        // once the lists are derived again: until then their rows still share the previous records, and
        // the last of them would otherwise be released here.
        struct Release {
            LiveInboxConnection& connection;
            std::shared_ptr<MessageStore> messages;
            std::shared_ptr<PreparedSnapshot> prepared;
            ~Release() {
                if (messages || prepared)
                    connection.post([messages = std::move(messages), prepared = std::move(prepared)]() mutable {
                        messages.reset();
                        prepared.reset();
                    });
#ifdef __GLIBC__
                // A large refresh frees about as much as it allocates, on both threads: the freed pages go
                // back to the system, on the connection's thread, instead of keeping the largest
                // refresh's worth resident.
                connection.post([] { malloc_trim(0); });
#endif
            }
        } release{connections.connection, nullptr, nullptr};
        const Inbox::Batch batch(inbox);
        if (inbox.queue_.revision() == requestedAt) {
            if (converted) {
                qCDebug(lcInbox).nospace().noquote()
                    << "refresh: " << converted->messages->size() << " messages in "
                    << converted->snapshot.scopes.size() << " scopes, " << converted->bytes << " bytes, "
                    << clock.elapsed() << " ms";
                QElapsedTimer applying;
                applying.start();
                inbox.applyConverted(converted->snapshot, *converted->messages, converted->prepared.get());
                qCDebug(lcInbox).nospace().noquote() << "refresh applied in " << applying.elapsed() << " ms";
                release.messages = std::move(converted->messages);
                release.prepared = std::move(converted->prepared);
            } else {
                // The text is the tool's; its domain and code say enough here.
                qCDebug(lcInbox).nospace().noquote()
                    << "refresh failed after " << clock.elapsed() << " ms: " << converted.failure().domain
                    << " " << converted.failure().code;
                inbox.setMessages({});
                {
                    const std::lock_guard lock(conversion->lock);
                    conversion->messageCache.reset();
                }
                emptyContentCache();
                inbox.setFocus({});
                inbox.setSelectedID(std::nullopt);
                inbox.setConnectionError(failureText(converted.failure().message));
            }
            inbox.setLoading(false);
        } else {
            qCDebug(lcInbox).noquote() << "refresh outdated by a local change, not applied";
        }
        refreshInFlight = false;
        if (refreshPending) {
            refreshPending = false;
            QTimer::singleShot(0, &inbox, [this] { refresh(); });
        }
        emit inbox.refreshFinished();
    };

    // On the connection's thread: run the tool, decode and convert. Converting ahead of the revision
    // check is safe: the cache only remembers conversions, and a conversion depends on its record alone.
    // The result comes back through the connection, which outlives its thread; the inbox is checked
    // on the main thread.
    // What earlier snapshots held, as it is now: the arrival is judged from it on the connection's
    // thread, and the judgement holds only if nothing else was applied before this refresh comes back.
    ArrivalTracker::Memory seen = inbox_.arrivals_.memory();
    // A search under way reads the new store's search index as soon as it is taken over.
    const bool searching = !inbox_.filters().query().isEmpty();
    LiveInboxConnection& connection = connections.connection;
    connection.post([&connection, command = std::move(command), conversion = conversion, seen = std::move(seen),
                     searching, target = QPointer<Inbox>(&inbox_), finish = std::move(finish)]() mutable {
        Result<QByteArray> output = connection.run(command);
        Result<Converted> converted = Failure::tavrin(QString());
        {
            const std::lock_guard lock(conversion->lock);
            Result<LiveSnapshot> snapshot =
                output ? conversion->messageCache.decode(*output) : Result<LiveSnapshot>(output.failure());
            if (snapshot) {
                QList<Message> messages = conversion->messageCache.apply(*snapshot);
                auto store = std::make_shared<MessageStore>(MessageStore::Threads::replyChains);
                const bool same = messages.constData() == conversion->lastList;
                conversion->lastList = messages.constData();
                auto prepared = std::make_shared<PreparedSnapshot>();
                confirmedState(*snapshot, messages, prepared->focusOrder, prepared->unread);
                store->replace(std::move(messages));
                if (!same) {
                    store->prepare();
                    if (searching)
                        store->prepareSearch();
                    prepared->arrival = ArrivalTracker::judge(std::move(seen), *snapshot);
                    prepared->focus.mark(*store, prepared->focusOrder);
                }
                converted = Converted{std::move(snapshot).value(), std::move(store), std::move(prepared),
                                      output->size()};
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

void LiveSource::startSync() {
    if (syncStarted)
        return;
    syncStarted = true;

    // Called on the sync socket's thread. The hint is handled once the refresh has been asked for on the
    // main thread (started, or marked as the follow-up of the one in flight), not when that refresh ends:
    // a burst of hints then collapses into one follow-up instead of one full snapshot per hint.
    auto handler = [this](std::function<void()> completion) {
        QMetaObject::invokeMethod(
            &inbox_,
            [this, completion = std::move(completion)] {
                refresh();
                completion();
            },
            Qt::QueuedConnection);
    };

    syncPass = [this, handler] {
        refresh();
        stream = connections.subscriptionConnection.notifications(
            handler, &inbox_, [this](Result<void> ended) {
                if (ended) {
                    qCDebug(lcInbox).noquote() << "sync sockets ended; subscribing again";
                    syncPass();
                    return;
                }
                qCDebug(lcInbox).nospace().noquote()
                    << "sync sockets failed; retrying in " << retryDelay.count() << " ms";
                refresh();
                retryTimer.start(retryDelay);
            });
    };
    QObject::connect(&retryTimer, &QTimer::timeout, &inbox_, [this] { syncPass(); });
    syncPass();
}

// ---- Applying a snapshot ---------------------------------------------------------------------------

std::optional<QList<Message>> LiveSource::convert(const LiveSnapshot& snapshot) {
    const std::lock_guard lock(conversion->lock);
    return conversion->messageCache.apply(snapshot);
}

void Inbox::apply(const LiveSnapshot& snapshot) {
    if (std::optional<QList<Message>> converted = source_->convert(snapshot)) {
        MessageStore store(MessageStore::Threads::replyChains);
        store.replace(std::move(*converted));
        applyConverted(snapshot, store);
    }
}

void Inbox::applyConverted(const LiveSnapshot& snapshot, MessageStore& converted, PreparedSnapshot* prepared) {
    const Batch batch(*this);
    const LiveAccount& account = snapshot.account;

    // 1-2. Another account or another service: nothing of the old one stays on screen.
    if ((accountID_ && *accountID_ != account.id) || !serviceOrigin_ || *serviceOrigin_ != account.origin) {
        close();
        source_->emptyContentCache();
        outbox_.clear();
    }
    setAccountID(account.id);
    setServiceOrigin(account.origin);

    // 3-4. Scopes. The service sends each scope once; should one repeat, its first entry wins.
    catalogue_.takeScopes(snapshot.scopes);
    if (!catalogue_.availableScopes().contains(filters_.scope()))
        switchScope(InboxScope::personal());

    // 5-7. Arrivals are judged against what earlier snapshots held, before the messages are replaced.
    // The very list applied last time (the cache's answer when nothing changed) holds no message that
    // has not been seen.
    const QList<Message> incoming = converted.messages();
    const bool sameMessages = !incoming.isEmpty() && store_.sharesList(converted);
    std::optional<QUuid> arrived;
    if (sameMessages)
        arrived = arrivals_.consumeSeen(snapshot);
    else if (prepared && prepared->arrival && arrivals_.adopt(*prepared->arrival))
        arrived = prepared->arrival->arrived;
    else
        arrived = arrivals_.consume(snapshot);
    // Worked out before the messages are replaced: `converted` then holds the ones let go of.
    QList<QUuid> order;
    QHash<QUuid, bool> unread;
    if (prepared) {
        order = std::move(prepared->focusOrder);
        unread = std::move(prepared->unread);
    } else {
        confirmedState(snapshot, incoming, order, unread);
    }
    // A snapshot that brings the same messages changes nothing, so it signals nothing either.
    const bool replaced = store_.replace(converted);
    if (replaced)
        messagesWritten();
    outbox_.prune(store_);

    // 8. Label colours under the labels the keys name; the first of two keys naming one label wins.
    catalogue_.takeColorKeys(snapshot.scopes);

    // 9. The arrival lights the notch for the arrival period.
    if (arrived)
        arrivals_.begin(*arrived);

    // 10-11. The service's focus order and read state become the confirmed state.
    // The confirmed state let go of is released with the rest, off the main thread.
    if (prepared)
        prepared->unread = queue_.confirmedUnread();
    queue_.setConfirmed(order, std::move(unread));
    setFocus(std::move(order));
    // Where the focused messages stand was worked out on that thread too: it holds for the store and the
    // focus order now in place when they are the ones it was worked out for. What it replaces is
    // released with the rest.
    if (prepared && prepared->focus.valid && replaced && focusOrder_ == prepared->focus.order) {
        InboxListCache::FocusMarks& marks = lists().focus;
        std::swap(marks, prepared->focus);
        marks.revision = store_.revision();
        marks.order = focusOrder_;
    }

    // 12-13.
    if (selectedID_ && !message(*selectedID_))
        setSelectedID(std::nullopt);
    setConnectionError(std::nullopt);
    setLoading(false);
}
