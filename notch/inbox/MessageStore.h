// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The messages of the inbox, in the order the source gave them, and the thread index over them: which
// thread each message belongs to, the released members of every thread, and lookups by id. Plain data,
// no signals: the inbox says what changed.
//
// The index is rebuilt lazily after each structural write (cold) and reused until the next (warm). Parents
// are found through one hash of server message ids, chains are walked over positions only, and the root of
// every chain is remembered, so a whole pass over the list stays linear.

#include "InboxRecords.h"
#include "SearchIndex.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A stored message, shared rather than copied: list rows hold these. A record never changes once made;
// a write to the store puts a new record in its place.
using SharedMessage = std::shared_ptr<const Message>;

class MessageStore {
public:
    // How messages form threads. Demo messages carry their replies inside them, so each is a thread of
    // its own; live messages join the thread their reply chain leads to.
    enum class Threads { eachMessage, replyChains };

    explicit MessageStore(Threads threads);

    Threads threads() const { return threads_; }
    // The messages as one list. Until the first write this is the very list the store was given, shared;
    // after one it is put together anew on every call, so passes over the store read `at` instead.
    QList<Message> messages() const;
    qsizetype size() const { return list_->size(); }
    const Message& at(qsizetype position) const {
        if (!written_.empty()) {
            if (const Message* record = written_[size_t(position)].get())
                return *record;
        }
        return (*list_)[position];
    }
    // The record at that position, shared with the store: it stays as it is when the store is written.
    SharedMessage record(qsizetype position) const;
    // Whether both stores hold the very same list, unwritten (not merely equal messages).
    bool sharesList(const MessageStore& other) const {
        return written_.empty() && other.written_.empty() && list_->constData() == other.list_->constData() &&
               size() == other.size();
    }
    // Counted writes: `revision` moves with every write that may change texts, positions or threads,
    // `readRevision` with every write of read states alone. What is derived from the messages stays
    // valid while they stand still.
    quint64 revision() const { return revision_; }
    quint64 readRevision() const { return readRevision_; }

    // Replaces every message. A list with the same messages (the very list, or equal content) is not a
    // write: answers false and keeps the index.
    bool replace(QList<Message> messages);
    // The same with a store prepared elsewhere (see `prepare`): its messages and its index are taken
    // over, and `prepared` is left with what this store held, to be released wherever that costs least.
    bool replace(MessageStore& prepared);
    // Builds the thread index and the facts now rather than on first use (and the search matcher's table,
    // once per process): on the thread that made the messages, before the store is handed over.
    void prepare() const;
    // The same for the search index, under the default locale's rules: for a store that will be searched
    // as soon as it is taken over.
    void prepareSearch() const;
    // Changes the first message with that id; `change` answers whether it changed anything. A change
    // may touch what threads read, so the index is rebuilt on next use. Answers whether it changed.
    bool updateFirst(const QUuid& id, const std::function<bool(Message&)>& change);
    // The same for the message at that position.
    bool update(qsizetype position, const std::function<bool(Message&)>& change);
    // Sets the read state of every message listed; threads and positions stay valid. Answers whether
    // any message changed.
    bool applyUnread(const QHash<QUuid, bool>& unread);

    // ---- Thread index ----
    QString threadKey(const Message& message) const;
    const QString& threadKeyAt(qsizetype position) const;
    // Released members of the message's thread, oldest first (ties by id text).
    QList<Message> members(const Message& message) const;
    // The first message with that id, if any; `firstPosition` answers -1 for none.
    std::optional<Message> message(const QUuid& id) const;
    qsizetype firstPosition(const QUuid& id) const;
    // Whether no two messages share an id.
    bool idsUnique() const;
    // Threads by number: every position belongs to one; a thread lists its released members' positions,
    // oldest first, and may be empty (a thread of held messages only).
    qsizetype threadCount() const;
    qsizetype threadAt(qsizetype position) const;
    const std::vector<qsizetype>& threadMembers(qsizetype thread) const;
    // The first of a thread's released members (its earliest), or -1 for a thread of held messages only;
    // side by side, so a pass over many threads does not visit each thread's list.
    qsizetype threadFirst(qsizetype thread) const;
    // The same for every thread, and the thread of every position, as whole lists: for passes over many
    // positions, which then make no call per position.
    const std::vector<qsizetype>& threadFirsts() const;
    const std::vector<qsizetype>& threadNumbers() const;

    // ---- Facts: what passes over the whole list read, kept small and side by side ----
    struct Facts {
        quint32 scope = 0;    // equal scope texts, equal numbers
        quint32 category = 0; // equal category texts, equal numbers
        ConversationKind kind = ConversationKind::inbox;
        bool released = false;
        bool unread = false;
    };
    const std::vector<Facts>& facts() const;
    // The id of the message at each position, side by side.
    const std::vector<QUuid>& ids() const;
    // A 64-bit digest of everything `sameContent` compares except the read state (which `facts` keeps):
    // rows built from a record tell whether it still holds what they show without reading it again.
    quint64 contentAt(qsizetype position) const;
    // The number of a scope or category text in `facts`; -1 when no message has it.
    qint64 scopeNumber(const QString& scope) const;
    qint64 categoryNumber(const QString& category) const;
    const QString& categoryText(quint32 number) const;
    qsizetype categoryCount() const;

    // ---- Search index: every message's sender, subject, body and conversation, folded ----
    // It holds about as much again as the texts it indexes, so a store that is not searched has none.
    // Entry i is the message at position i. `searchIndex` builds it for `rules` now if it was built for
    // others or not yet.
    const SearchIndex& searchIndex(SearchFolding::Rules rules) const;
    // The index for `rules` if it is built. If it is not, answers none and has it built on a worker
    // thread from the records as they are now (the list, shared); a later call takes it over once it
    // is done, unless the store was written in between.
    const SearchIndex* readySearchIndex(SearchFolding::Rules rules) const;

private:
    struct FactIndex {
        bool built = false;
        std::vector<Facts> facts;
        std::vector<QUuid> ids;
        QHash<QString, quint32> scopes;
        QHash<QString, quint32> categoryNumbers;
        std::vector<QString> categories;
    };
    const FactIndex& factIndex() const;
    // Whether the store holds exactly these messages already.
    bool holds(const QList<Message>& messages) const;
    bool holds(const MessageStore& other) const;

    struct ThreadIndex {
        bool built = false;
        QHash<QUuid, qsizetype> firstByID;
        // First position holding each server message id; later holders of the same id chain on.
        QHash<QString, qsizetype> byServerID;
        std::vector<qsizetype> nextWithServerID;
        std::vector<QString> keyOf; // thread key of messages_[i]
        // Thread members per thread key (cachedMembers), as sorted positions in messages_: keys are
        // interned once, lists sorted once, and no message is copied until someone asks for it.
        bool membersBuilt = false;
        QHash<QString, qsizetype> keyIDs;
        std::vector<qsizetype> keyIDOf; // interned key of messages_[i]
        std::vector<std::vector<qsizetype>> cachedMembers;
        std::vector<qsizetype> firstMember; // cachedMembers[k].front(), or -1
    };

    const ThreadIndex& threadIndex() const;
    const ThreadIndex& memberIndex() const;
    void buildMembers() const;
    QString walkThreadKey(const Message& message) const;
    // The first message of that scope and conversation with that server message id, or -1.
    qsizetype findParent(const Message& child, const QString& serverMessageID) const;
    QString keyPrefix(const Message& message) const;

    // Records are the elements of the list the store was given, held whole and never changed, except
    // where a write put a record of its own (`written_`, one slot per position once anything is written).
    // Sharing an element costs one count on the list, which stays in this thread's cache however cold
    // the records are.
    void write(qsizetype position, Message message);

    Threads threads_;
    std::shared_ptr<const QList<Message>> list_;
    std::vector<SharedMessage> written_;
    quint64 revision_ = 0;
    quint64 readRevision_ = 0;
    mutable FactIndex facts_;
    const std::vector<quint64>& contents() const;
    mutable bool contentsBuilt_ = false;
    mutable std::vector<quint64> contents_;
    mutable ThreadIndex index_;
    mutable bool searchBuilt_ = false;
    mutable SearchIndex search_;
    struct PendingSearch;
    mutable std::shared_ptr<PendingSearch> pendingSearch_;
    // The records as they are now, for another thread to read: the list and the records written since,
    // shared.
    struct Records {
        std::shared_ptr<const QList<Message>> list;
        std::vector<SharedMessage> written;
        qsizetype size() const { return list->size(); }
        const Message& at(qsizetype position) const {
            const Message* record = written.empty() ? nullptr : written[size_t(position)].get();
            return record ? *record : (*list)[position];
        }
    };
    static SearchIndex buildSearchIndex(const Records& records, SearchFolding::Rules rules);
    static void writeSearchEntry(SearchIndex& index, qsizetype entry, const Message& message);
};
