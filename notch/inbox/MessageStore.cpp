// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "MessageStore.h"

#include <QLocale>
#include <QThreadPool>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Holds the message list and derives thread membership, compact facts, content digests and a
// search index from it on first use. The base list is immutable and shared; a changed record goes
// into `written_`, which overrides the list at that position. Each write must then drop or patch
// the derived data it affects: `replace` exchanges everything, `update` drops the thread and fact
// indexes, and `applyUnread` touches only the read state. Thread numbers and positions hold only
// until the next such change. Derived data is filled in from const methods, so even a read may
// modify the store.
bool hasText(const std::optional<QString>& text) {
    return text.has_value() && !text->isEmpty();
}

// Members sort by send time; NaN cannot come from JSON, but must not break the ordering either.
double sendRank(double sentAt) {
    // Infinity puts a message without a usable time after those with finite times.
    return std::isnan(sentAt) ? std::numeric_limits<double>::infinity() : sentAt;
}

// Orders by send time, then by id text so that equal times have a fixed order. Times 10, NaN and 5
// come out as 5, 10, NaN. Two entries with the same id and time compare as equal, and the stable
// sort then leaves them in list order.
bool memberBefore(const Message& a, const Message& b) {
    const double ra = sendRank(a.sentAt);
    const double rb = sendRank(b.sentAt);
    if (ra != rb)
        return ra < rb;
    if (a.id == b.id)
        return false;
    return uuidString(a.id) < uuidString(b.id);
}

} // namespace

namespace {

// Folds one more value into a running digest. The order of calls matters: mixing a sender and then
// a subject is not the same as the reverse, so text moving from one field to another shows up.
quint64 mixDigest(quint64 h, quint64 v) {
    // A full-avalanche step per field, so that fields cannot cancel each other out.
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 31;
    return h;
}

// The fixed seed keeps digests comparable between stores in one run, whatever seed the process
// uses for its hash tables.
quint64 textDigest(QStringView text) { return quint64(qHash(text, 0x5bd1e995u)); }

// A present text is mixed with 1 first, so an empty text is told apart from an absent one.
quint64 optionalDigest(const std::optional<QString>& text) {
    return text ? mixDigest(1, textDigest(*text)) : 0;
}

quint64 numberDigest(double value) {
    // Equal numbers, equal digests: every NaN alike, and 0 alike with -0.
    if (std::isnan(value))
        return 0x7ff8000000000000ull;
    if (value == 0)
        return 0;
    quint64 bits = 0;
    // Copies the bit pattern, as reading a double through an integer pointer would be undefined.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Digests the message without its `unread` flag. That is why `applyUnread` can leave the stored
// digests alone; a field added here must be one that changes only through `update` or `replace`.
quint64 contentDigest(const Message& m) {
    quint64 h = 0x243f6a8885a308d3ull;
    h = mixDigest(h, quint64(qHash(m.id, 0x5bd1e995u)));
    h = mixDigest(h, m.released ? 1 : 2);
    h = mixDigest(h, numberDigest(m.sentAt));
    h = mixDigest(h, quint64(m.kind));
    h = mixDigest(h, textDigest(m.scope.rawValue));
    h = mixDigest(h, numberDigest(m.color.red));
    h = mixDigest(h, numberDigest(m.color.green));
    h = mixDigest(h, numberDigest(m.color.blue));
    h = mixDigest(h, textDigest(m.sender));
    h = mixDigest(h, textDigest(m.initials));
    h = mixDigest(h, textDigest(m.subject));
    h = mixDigest(h, textDigest(m.category));
    h = mixDigest(h, textDigest(m.conversation));
    h = mixDigest(h, textDigest(m.conversationID));
    h = mixDigest(h, textDigest(m.senderAccountID));
    h = mixDigest(h, optionalDigest(m.remoteID));
    h = mixDigest(h, optionalDigest(m.serverMessageID));
    h = mixDigest(h, optionalDigest(m.replyTo));
    h = mixDigest(h, quint64(qHash(m.body.utf8(), 0x5bd1e995u)));
    // The count goes in before the replies, marking how many groups of reply fields follow.
    h = mixDigest(h, quint64(m.replies.size()));
    for (const DemoReply& reply : m.replies) {
        h = mixDigest(h, quint64(qHash(reply.id, 0x5bd1e995u)));
        h = mixDigest(h, textDigest(reply.sender));
        h = mixDigest(h, textDigest(reply.body));
    }
    return h;
}

} // namespace

// Computes all digests on the first call, one per position. Later `update` calls refresh single
// entries, while `replace` clears the lot.
const std::vector<quint64>& MessageStore::contents() const {
    if (!contentsBuilt_) {
        contentsBuilt_ = true;
        contents_.resize(size_t(size()));
        for (qsizetype i = 0; i < size(); ++i)
            contents_[size_t(i)] = contentDigest(at(i));
    }
    return contents_;
}

quint64 MessageStore::contentAt(qsizetype position) const { return contents()[size_t(position)]; }

// ---- Writes ----------------------------------------------------------------------------------------

MessageStore::MessageStore(Threads threads) : threads_(threads) {
    // One empty list serves all new stores, so `list_` is never null and can be dereferenced
    // without a check.
    static const auto empty = std::make_shared<const QList<Message>>();
    list_ = empty;
}

QList<Message> MessageStore::messages() const {
    // With no overrides the list is returned as an implicitly shared copy, without copying
    // messages. Otherwise a merged list has to be built.
    if (written_.empty())
        return *list_;
    QList<Message> result;
    result.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        result.append(at(i));
    return result;
}

// Returns the override if there is one, else a pointer into the base list. The latter keeps the
// entire list alive, so one row still holding an old record holds all the messages of that list.
SharedMessage MessageStore::record(qsizetype position) const {
    if (!written_.empty() && written_[size_t(position)])
        return written_[size_t(position)];
    // Shares the ownership of the whole list: no count on the record itself, which may be cold.
    return SharedMessage(list_, &(*list_)[position]);
}

// Puts a new record in place without touching the old one, which its other holders keep seeing.
// The override table is made at the first write, with one slot per message. The derived data is
// left to the caller to bring up to date.
void MessageStore::write(qsizetype position, Message message) {
    if (written_.empty())
        written_.resize(size_t(size()));
    written_[size_t(position)] = std::make_shared<const Message>(std::move(message));
}

bool MessageStore::holds(const QList<Message>& messages) const {
    // The message cache hands back the list it gave last time when nothing changed: then not even the
    // messages need comparing.
    if (messages.size() != size())
        return false;
    // The same storage proves equality only while nothing is overridden; after a write the list no
    // longer tells what the store holds.
    if (written_.empty() && messages.constData() == list_->constData())
        return true;
    for (qsizetype i = 0; i < size(); ++i) {
        if (!sameContent(messages[i], at(i)))
            return false;
    }
    return true;
}

bool MessageStore::holds(const MessageStore& other) const {
    if (other.size() != size())
        return false;
    if (sharesList(other))
        return true;
    for (qsizetype i = 0; i < size(); ++i) {
        if (!sameContent(other.at(i), at(i)))
            return false;
    }
    return true;
}

// Equal content returns false and keeps the current list, caches and revision, so nothing is
// worked out again. Otherwise everything derived from the old list goes with it.
bool MessageStore::replace(QList<Message> messages) {
    if (holds(messages))
        return false;
    list_ = std::make_shared<const QList<Message>>(std::move(messages));
    written_.clear();
    index_ = ThreadIndex{};
    facts_ = FactIndex{};
    contentsBuilt_ = false;
    contents_.clear();
    searchBuilt_ = false;
    search_ = SearchIndex{};
    // Only lets go of the result: a worker still building it finishes with its own copy of the
    // records.
    pendingSearch_.reset();
    ++revision_;
    return true;
}

// Takes over a store filled elsewhere, together with any indexes it has already built. The
// threading modes must agree, as the thread keys depend on them. Afterwards `prepared` holds the
// former content, and freeing that is left to its owner.
bool MessageStore::replace(MessageStore& prepared) {
    if (prepared.threads_ != threads_ || holds(prepared))
        return false;
    std::swap(list_, prepared.list_);
    std::swap(written_, prepared.written_);
    std::swap(index_, prepared.index_);
    std::swap(facts_, prepared.facts_);
    std::swap(contentsBuilt_, prepared.contentsBuilt_);
    std::swap(contents_, prepared.contents_);
    std::swap(searchBuilt_, prepared.searchBuilt_);
    std::swap(search_, prepared.search_);
    std::swap(pendingSearch_, prepared.pendingSearch_);
    ++revision_;
    return true;
}

// Builds ahead what would otherwise be built by the first reader. Called on a separate store
// before `replace` swaps it in, it moves that cost away from the receiving store. The builds take
// no lock here, so the same store must not be used from another thread meanwhile.
void MessageStore::prepare() const {
    buildMembers();
    factIndex();
    contents();
    // The first search in the process would otherwise build the matcher's table.
    SearchFolding::prepare(SearchFolding::rulesFor(QLocale()));
}

void MessageStore::prepareSearch() const {
    searchIndex(SearchFolding::rulesFor(QLocale()));
}

// Scans for the first message with the id instead of building the thread index, which a successful
// update would drop again. Returns false when the id is not found or `change` declines.
bool MessageStore::updateFirst(const QUuid& id, const std::function<bool(Message&)>& change) {
    for (qsizetype i = 0; i < size(); ++i) {
        if (at(i).id == id)
            return update(i, change);
    }
    return false;
}

// `change` works on a copy and returns whether to keep it; on false the store is untouched. The
// position must be in range.
bool MessageStore::update(qsizetype position, const std::function<bool(Message&)>& change) {
    Message updated = at(position);
    if (!change(updated))
        return false;
    write(position, std::move(updated));
    // Dropped whole rather than patched: a new id, reply target or server id can move other
    // messages to another thread as well.
    index_ = ThreadIndex{};
    facts_ = FactIndex{};
    // One record changed in place: its digest alone is worked out again.
    if (contentsBuilt_)
        contents_[size_t(position)] = contentDigest(at(position));
    // Its folded texts too, at the end of the index; once most of the index is texts let go of, it is
    // built afresh on next use instead. An index still being built holds the records as they were.
    pendingSearch_.reset();
    // Rewriting an entry leaves its old text behind as released bytes. With 1000 bytes in the
    // index, it is dropped once more than 500 of them are released.
    if (searchBuilt_) {
        writeSearchEntry(search_, position, at(position));
        if (search_.released() > search_.bytes() / 2) {
            searchBuilt_ = false;
            search_ = SearchIndex{};
        }
    }
    ++revision_;
    return true;
}

// Threads, digests and search texts do not depend on the read state, so only the copy in the facts
// is patched. `readRevision_` moves instead of `revision_`, which lets callers tell a read change
// from a content change.
bool MessageStore::applyUnread(const QHash<QUuid, bool>& unread) {
    // Only the records whose state changes are made anew; the rest stay shared with whoever holds them.
    bool changed = false;
    for (qsizetype i = 0; i < size(); ++i) {
        const Message& message = at(i);
        const auto state = unread.constFind(message.id);
        if (state != unread.cend() && message.unread != state.value()) {
            Message updated = message;
            updated.unread = state.value();
            // This may free the record `message` refers to, if it was itself an override, so
            // `message` must not be read after this point.
            write(i, std::move(updated));
            if (facts_.built)
                facts_.facts[size_t(i)].unread = state.value();
            changed = true;
        }
    }
    if (changed)
        ++readRevision_;
    return changed;
}

// ---- Thread index ----------------------------------------------------------------------------------

QString MessageStore::keyPrefix(const Message& message) const {
    // Scope "a" and conversation "c1" give "a:c1:". That is the entire key for a message that does
    // not follow replies, and the front part for one that does.
    QString key;
    key.reserve(message.scope.rawValue.size() + message.conversationID.size() + 40);
    key += message.scope.rawValue;
    key += QLatin1Char(':');
    key += message.conversationID;
    key += QLatin1Char(':');
    return key;
}

// Tells the two kinds of threading apart: these messages are grouped by the root of their reply
// chain, the others by scope and conversation alone.
static bool walksToRoot(const Message& message) {
    return message.scope.isPersonal() || message.kind == ConversationKind::inbox;
}

// Works out the thread key of every position in stages: look-up tables, parents, chain ends, then
// keys. Members are added separately by `buildMembers`.
const MessageStore::ThreadIndex& MessageStore::threadIndex() const {
    ThreadIndex& index = index_;
    if (index.built)
        return index;
    // Set before the work is done because `walkThreadKey`, used for loops below, calls this method
    // again and would otherwise recurse without end.
    index.built = true;
    const qsizetype count = size();
    index.firstByID.reserve(count);
    if (threads_ == Threads::replyChains) {
        index.byServerID.reserve(count);
        index.nextWithServerID.assign(count, -1);
    }
    // Walking backwards lets the first message win every key and keeps each chain in list order.
    for (qsizetype i = count - 1; i >= 0; --i) {
        const Message& message = at(i);
        // A later insert replaces an earlier one, so with the backward pass the lowest position
        // remains. `idsUnique` relies on duplicates collapsing here.
        index.firstByID.insert(message.id, i);
        if (threads_ == Threads::replyChains && hasText(message.serverMessageID)) {
            qsizetype& head = index.byServerID[*message.serverMessageID];
            // If positions 2 and 5 share a server id, 5 comes first: its next is -1 and the head
            // becomes 6. Then 2 gets next 5 and the head becomes 3, so a look-up visits 2, then 5,
            // then stops.
            index.nextWithServerID[i] = head - 1;
            head = i + 1; // stored one up, so a fresh entry (0) reads as "none"
        }
    }

    index.keyOf.resize(count);
    // Without reply chains the message's own id is its key, so no parents are needed.
    if (threads_ == Threads::eachMessage) {
        for (qsizetype i = 0; i < count; ++i)
            index.keyOf[i] = uuidString(at(i).id);
        return index;
    }

    // One pass finds every parent; the walks then run over positions alone. Each chain's end is
    // remembered on the way, so every message is walked once. A chain that runs into a loop has a
    // start-dependent answer; those few messages are walked one by one.
    constexpr qsizetype noParent = -1;
    // Both markers are negative, so either ends a walk. They are kept apart because the key is
    // then made differently.
    constexpr qsizetype missingParent = -2;
    std::vector<qsizetype> parent(count, noParent);
    std::vector<char> walks(count, 0);
    for (qsizetype i = 0; i < count; ++i) {
        const Message& message = at(i);
        walks[i] = walksToRoot(message);
        if (hasText(message.replyTo)) {
            // Needs the server id table complete, since a reply may stand before its parent in the
            // list.
            const qsizetype found = findParent(message, *message.replyTo);
            parent[i] = found >= 0 ? found : missingParent;
        }
    }
    // `onPath` marks the walk in progress; `done` has a known end; `loop` marks messages whose
    // chain never reaches one.
    enum class State : unsigned char { unknown, onPath, done, loop };
    std::vector<State> state(count, State::unknown);
    std::vector<qsizetype> end(count, -1); // where the walk from here stops
    std::vector<qsizetype> path;
    // With 2 replying to 1 and 1 to 0, the walk from 0 ends at 0. The walk from 1 then meets a
    // finished 0 and takes its end, and the one from 2 stops at 1 in the same way.
    for (qsizetype start = 0; start < count; ++start) {
        if (!walks[start] || state[start] != State::unknown)
            continue;
        path.clear();
        qsizetype current = start;
        qsizetype stop = -1;
        while (true) {
            if (state[current] == State::done) {
                stop = end[current];
                break;
            }
            // Leaves `stop` at -1, so the path is marked as looping, including messages that
            // merely lead into the loop. If 0 replies to 1, 1 to 2 and 2 to 1, all three are
            // marked.
            if (state[current] != State::unknown)
                break; // onPath or loop: the chain loops
            state[current] = State::onPath;
            path.push_back(current);
            if (parent[current] < 0) {
                stop = current;
                break;
            }
            current = parent[current];
        }
        // The messages on one path share its end, so a later walk can stop at the first of them it
        // meets.
        for (const qsizetype node : path) {
            state[node] = stop >= 0 ? State::done : State::loop;
            end[node] = stop;
        }
    }
    for (qsizetype i = 0; i < count; ++i) {
        const Message& message = at(i);
        if (!walks[i]) {
            index.keyOf[i] = keyPrefix(message);
        } else if (state[i] == State::done) {
            // The walk stopped at a root (its server id, else its local id) or at a parent that is not here.
            const qsizetype e = end[i];
            const Message& last = at(e);
            QString key = keyPrefix(message);
            // Two replies to an absent message "s9" both end in "s9" and so share a thread. If
            // "s9" arrives as a root with that server id, its own key ends the same way and it
            // joins them.
            if (parent[e] == missingParent)
                key += *last.replyTo;
            else if (hasText(last.serverMessageID))
                key += *last.serverMessageID;
            else
                key += uuidString(last.id);
            index.keyOf[i] = std::move(key);
        } else {
            index.keyOf[i] = walkThreadKey(message);
        }
    }
    return index;
}

// Finds the first message in list order with that server id in the child's scope and conversation;
// the same id elsewhere is passed over. It reads `index_` directly because it also runs while the
// index is being built, so the server id table must be filled before it is called.
qsizetype MessageStore::findParent(const Message& child, const QString& serverMessageID) const {
    const ThreadIndex& index = index_;
    const auto head = index.byServerID.constFind(serverMessageID);
    if (head == index.byServerID.cend())
        return -1;
    for (qsizetype i = head.value() - 1; i >= 0; i = index.nextWithServerID[i]) {
        const Message& candidate = at(i);
        if (candidate.scope == child.scope && candidate.conversationID == child.conversationID)
            return i;
    }
    return -1;
}

// Finds the key one reply at a time, for loops and for messages that are not stored as given. It
// must agree with the keys `threadIndex` builds from chain ends.
QString MessageStore::walkThreadKey(const Message& message) const {
    QString key = keyPrefix(message);
    if (!walksToRoot(message))
        return key;
    threadIndex();
    const Message* current = &message;
    QSet<QString> visited;
    while (hasText(current->replyTo)) {
        const QString& replyTo = *current->replyTo;
        // Stops a loop at the first repeated reply id. If "a" replies to "b" and "b" to "a",
        // starting at "a" comes back to "a" and ends the key with it, while starting at "b" ends
        // with "b".
        if (visited.contains(replyTo))
            break;
        visited.insert(replyTo);
        // Searching with the starting message is enough, as each parent found has the same scope
        // and conversation.
        const qsizetype parent = findParent(message, replyTo);
        if (parent < 0)
            return key + replyTo;
        current = &at(parent);
    }
    return key + (hasText(current->serverMessageID) ? *current->serverMessageID : uuidString(current->id));
}

const QString& MessageStore::threadKeyAt(qsizetype i) const {
    return threadIndex().keyOf[i];
}

// Numbers the threads in the order their keys first appear and collects the positions of their
// released members. Keys A, B, A with the middle message unreleased give thread numbers 0, 1, 0,
// and thread 1 exists but is empty.
void MessageStore::buildMembers() const {
    const ThreadIndex& index = threadIndex();
    ThreadIndex& cache = index_;
    if (cache.membersBuilt)
        return;
    cache.membersBuilt = true;
    const qsizetype count = size();
    cache.keyIDOf.resize(count);
    cache.keyIDs.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        auto it = cache.keyIDs.find(index.keyOf[i]);
        if (it == cache.keyIDs.end()) {
            it = cache.keyIDs.insert(index.keyOf[i], qsizetype(cache.cachedMembers.size()));
            cache.cachedMembers.emplace_back();
        }
        cache.keyIDOf[i] = it.value();
        if (at(i).released)
            cache.cachedMembers[it.value()].push_back(i);
    }
    const auto before = [this](qsizetype a, qsizetype b) { return memberBefore(at(a), at(b)); };
    cache.firstMember.reserve(cache.cachedMembers.size());
    for (std::vector<qsizetype>& members : cache.cachedMembers) {
        // Sorted only after all members are collected, so the front one is the earliest sent and
        // not just the first in the list.
        if (members.size() > 1)
            std::stable_sort(members.begin(), members.end(), before);
        cache.firstMember.push_back(members.empty() ? -1 : members.front());
    }
}

// A stored key is used only if every field that decides the key still matches. A message with a
// known id but a different reply target gets its own walk.
QString MessageStore::threadKey(const Message& message) const {
    if (threads_ == Threads::eachMessage)
        return uuidString(message.id);
    const ThreadIndex& index = threadIndex();
    // A copy of a stored message shares its key; anything else is walked afresh.
    const auto found = index.firstByID.constFind(message.id);
    if (found != index.firstByID.cend()) {
        const Message& stored = at(found.value());
        if (stored.scope == message.scope && stored.conversationID == message.conversationID &&
            stored.kind == message.kind && stored.replyTo == message.replyTo &&
            stored.serverMessageID == message.serverMessageID)
            return index.keyOf[found.value()];
    }
    return walkThreadKey(message);
}

// Copies the released members in send order. The given message is missing from the result if it is
// not released, and the result is empty if no stored message has its key.
QList<Message> MessageStore::members(const Message& message) const {
    const QString key = threadKey(message);
    buildMembers();
    const auto it = index_.keyIDs.constFind(key);
    if (it == index_.keyIDs.cend())
        return {};
    QList<Message> result;
    const std::vector<qsizetype>& positions = index_.cachedMembers[it.value()];
    result.reserve(qsizetype(positions.size()));
    for (const qsizetype i : positions)
        result.append(at(i));
    return result;
}

std::optional<Message> MessageStore::message(const QUuid& id) const {
    const ThreadIndex& index = threadIndex();
    const auto it = index.firstByID.constFind(id);
    if (it == index.firstByID.cend())
        return std::nullopt;
    return at(it.value());
}

// Duplicates share one entry in `firstByID`, so the sizes agree only when each id occurs once.
bool MessageStore::idsUnique() const {
    return threadIndex().firstByID.size() == size();
}

qsizetype MessageStore::firstPosition(const QUuid& id) const {
    const ThreadIndex& index = threadIndex();
    const auto it = index.firstByID.constFind(id);
    return it == index.firstByID.cend() ? -1 : it.value();
}

const MessageStore::ThreadIndex& MessageStore::memberIndex() const {
    buildMembers();
    return index_;
}

// Counts threads without a released member too, so it may exceed the number of threads with
// something to show.
qsizetype MessageStore::threadCount() const {
    return qsizetype(memberIndex().cachedMembers.size());
}

qsizetype MessageStore::threadAt(qsizetype position) const {
    return memberIndex().keyIDOf[position];
}

// The reference lasts until `replace` or `update` drops the index; `applyUnread` leaves it valid.
const std::vector<qsizetype>& MessageStore::threadMembers(qsizetype thread) const {
    return memberIndex().cachedMembers[thread];
}

// Gives -1 for a thread with no released member, so check before using it as a position.
qsizetype MessageStore::threadFirst(qsizetype thread) const {
    return memberIndex().firstMember[size_t(thread)];
}

const std::vector<qsizetype>& MessageStore::threadFirsts() const {
    return memberIndex().firstMember;
}

const std::vector<qsizetype>& MessageStore::threadNumbers() const {
    return memberIndex().keyIDOf;
}

// ---- Facts -----------------------------------------------------------------------------------------

const MessageStore::FactIndex& MessageStore::factIndex() const {
    // Flattens the fields used for filtering into small entries by position, with scope and
    // category as numbers in order of first appearance.
    FactIndex& index = facts_;
    if (index.built)
        return index;
    index.built = true;
    index.facts.resize(size_t(size()));
    index.ids.resize(size_t(size()));
    // The size is taken before the insert, so it is the next free number: categories "a", "b", "a"
    // become 0, 1, 0.
    const auto number = [](QHash<QString, quint32>& numbers, const QString& text) {
        const auto it = numbers.constFind(text);
        return it != numbers.cend() ? it.value() : numbers.insert(text, quint32(numbers.size())).value();
    };
    // Most neighbours share a scope: the last lookup is remembered.
    const QString* lastScope = nullptr;
    quint32 lastScopeNumber = 0;
    for (qsizetype i = 0; i < size(); ++i) {
        const Message& message = at(i);
        Facts& facts = index.facts[size_t(i)];
        if (!lastScope || !(message.scope.rawValue == *lastScope)) {
            lastScopeNumber = number(index.scopes, message.scope.rawValue);
            // Points into the stored record rather than copying the text; no record is replaced
            // during this loop.
            lastScope = &message.scope.rawValue;
        }
        index.ids[size_t(i)] = message.id;
        facts.scope = lastScopeNumber;
        facts.category = number(index.categoryNumbers, message.category);
        // Equal only when the number was just given out, so each category text is added once, at
        // the index that is its number.
        if (facts.category == index.categories.size())
            index.categories.push_back(message.category);
        facts.kind = message.kind;
        facts.released = message.released;
        facts.unread = message.unread;
    }
    return index;
}

const std::vector<MessageStore::Facts>& MessageStore::facts() const {
    return factIndex().facts;
}

const std::vector<QUuid>& MessageStore::ids() const {
    return factIndex().ids;
}

// The signed 64-bit result has room for every number as well as -1 for a scope no message has.
qint64 MessageStore::scopeNumber(const QString& scope) const {
    const FactIndex& index = factIndex();
    const auto it = index.scopes.constFind(scope);
    return it == index.scopes.cend() ? -1 : qint64(it.value());
}

qint64 MessageStore::categoryNumber(const QString& category) const {
    const FactIndex& index = factIndex();
    const auto it = index.categoryNumbers.constFind(category);
    return it == index.categoryNumbers.cend() ? -1 : qint64(it.value());
}

// The number must come from this store and be below `categoryCount()`; it can mean another
// category after a change of content.
const QString& MessageStore::categoryText(quint32 number) const {
    return factIndex().categories[number];
}

qsizetype MessageStore::categoryCount() const {
    return qsizetype(factIndex().categories.size());
}

// ---- Search index ----------------------------------------------------------------------------------

void MessageStore::writeSearchEntry(SearchIndex& index, qsizetype entry, const Message& message) {
    // Starts the entry over, so the same call serves the first build and a later rewrite by
    // `update`. Both need the same fields in the same order.
    index.startEntry(entry);
    index.addField(message.sender);
    index.addField(message.subject);
    index.addUtf8Field(message.body.utf8());
    index.addField(message.conversation);
}

// Uses only the records it is given and no store state, which lets it run on a worker thread. The
// first pass measures the text so that the second seldom has to grow the buffer; 800 bytes
// measured reserve 900.
SearchIndex MessageStore::buildSearchIndex(const Records& records, SearchFolding::Rules rules) {
    SearchIndex index(rules);
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Message& message = records.at(i);
        bytes += message.sender.size() + message.subject.size() + message.body.utf8().size() +
                 message.conversation.size() + 4;
    }
    // Mostly ASCII, which folds to as many bytes: a little room for the rest.
    index.reserve(records.size(), bytes + bytes / 8);
    for (qsizetype i = 0; i < records.size(); ++i)
        writeSearchEntry(index, i, records.at(i));
    return index;
}

// Builds on the calling thread if no index with these rules is at hand. Only one index is kept, so
// alternating between two sets of rules rebuilds it each time.
const SearchIndex& MessageStore::searchIndex(SearchFolding::Rules rules) const {
    if (!(searchBuilt_ && search_.rules() == rules)) {
        search_ = buildSearchIndex(Records{list_, written_}, rules);
        searchBuilt_ = true;
        pendingSearch_.reset();
    }
    return search_;
}

// An index being built aside, shared by the store and the worker: whichever lets go last frees it.
struct MessageStore::PendingSearch {
    SearchFolding::Rules rules;
    // Publishes `index`: the worker sets it last with release order and the store reads it with
    // acquire order, so a true value means the index is completely visible.
    std::atomic<bool> done = false;
    SearchIndex index;
};

// Never waits: it returns the index if there is one, else starts or checks a build aside and
// returns null. A caller must handle null by searching the records and ask again later.
const SearchIndex* MessageStore::readySearchIndex(SearchFolding::Rules rules) const {
    if (searchBuilt_ && search_.rules() == rules)
        return &search_;
    if (pendingSearch_ && pendingSearch_->rules == rules) {
        if (!pendingSearch_->done.load(std::memory_order_acquire))
            return nullptr;
        // The worker does not touch the index after setting `done`, so it can be moved out here
        // without a lock.
        search_ = std::move(pendingSearch_->index);
        searchBuilt_ = true;
        pendingSearch_.reset();
        return &search_;
    }
    // Building the index of a large inbox takes longer than a frame: the keystrokes meanwhile search
    // the records. The worker holds the list (shared), so writes here leave its copy as it was.
    auto pending = std::make_shared<PendingSearch>();
    pending->rules = rules;
    // Replaces a build under other rules, whose worker then finishes unobserved.
    pendingSearch_ = pending;
    // Captures the shared state and the records but not the store itself, so the store may change
    // or be destroyed while the worker runs.
    QThreadPool::globalInstance()->start([pending, records = Records{list_, written_}] {
        pending->index = buildSearchIndex(records, pending->rules);
        pending->done.store(true, std::memory_order_release);
    });
    return nullptr;
}
