// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// The lists and counts the views show, derived from the messages, the filters and the focus order.

#include "Inbox.h"

#include "InboxListCache.h"
#include "InboxSource.h"
#include "SearchFolding.h"

#include <algorithm>

namespace {

// `foldedQuery` is the search text folded once per pass with the same rules.
bool passesSearch(const Message& message, const QString& foldedQuery, SearchFolding::Rules rules) {
    if (foldedQuery.isEmpty())
        return true;
    return SearchFolding::contains(message.sender, foldedQuery, rules) ||
           SearchFolding::contains(message.subject, foldedQuery, rules) ||
           SearchFolding::containsUtf8(message.body.utf8(), foldedQuery, rules) ||
           SearchFolding::contains(message.conversation, foldedQuery, rules);
}

// The search over the records themselves, for a query the index cannot compare (see SearchIndex::find).
std::vector<qsizetype> searchRecords(const MessageStore& store, const std::vector<qsizetype>& candidates,
                                     const QString& folded, SearchFolding::Rules rules) {
    std::vector<qsizetype> hits;
    // The records and their texts lie all over the heap: ask for them a few messages ahead, so that
    // the search waits for memory once per stretch rather than once per text.
    const qsizetype count = qsizetype(candidates.size());
    constexpr qsizetype recordsAhead = 16;
    constexpr qsizetype textsAhead = 8;
    for (qsizetype k = 0; k < count; ++k) {
        if (k + recordsAhead < count)
            __builtin_prefetch(&store.at(candidates[size_t(k + recordsAhead)]));
        if (k + textsAhead < count) {
            const Message& ahead = store.at(candidates[size_t(k + textsAhead)]);
            __builtin_prefetch(ahead.sender.constData());
            __builtin_prefetch(ahead.subject.constData());
            __builtin_prefetch(ahead.body.utf8().constData());
        }
        const qsizetype i = candidates[size_t(k)];
        if (passesSearch(store.at(i), folded, rules))
            hits.push_back(i);
    }
    return hits;
}

} // namespace

void InboxListCacheDeleter::operator()(InboxListCache* cache) const {
    delete cache;
}

InboxListCache& Inbox::lists() const {
    if (!lists_)
        lists_.reset(new InboxListCache);
    return *lists_;
}

QList<Message> Inbox::scopedMessages() const {
    QList<Message> result;
    for (qsizetype i = 0; i < store_.size(); ++i) {
        const Message& message = store_.at(i);
        if (message.scope == filters_.scope())
            result.append(message);
    }
    return result;
}

QList<Message> Inbox::visible() const {
    QList<Message> rows;
    const std::vector<qsizetype> positions = visiblePositions();
    rows.reserve(qsizetype(positions.size()));
    for (const qsizetype i : positions)
        rows.append(store_.at(i));
    return rows;
}

const std::vector<qsizetype>& Inbox::scopePositions() const {
    InboxListCache::Scoped& cache = lists().scoped;
    if (cache.valid && cache.revision == store_.revision() && cache.scope == filters_.scope().rawValue)
        return cache.positions;
    cache.valid = true;
    cache.revision = store_.revision();
    cache.scope = filters_.scope().rawValue;
    cache.positions.clear();
    const qint64 scope = store_.scopeNumber(filters_.scope().rawValue);
    const std::vector<MessageStore::Facts>& facts = store_.facts();
    for (qsizetype i = 0; scope >= 0 && i < qsizetype(facts.size()); ++i) {
        if (facts[size_t(i)].scope == quint64(scope))
            cache.positions.push_back(i);
    }
    return cache.positions;
}

const std::vector<qsizetype>& Inbox::searchHits() const {
    const auto rules = SearchFolding::rulesFor(QLocale());
    const QString folded = SearchFolding::fold(filters_.query(), rules);
    InboxListCache::SearchHits& cache = lists().search;
    const bool sameTexts = cache.valid && cache.revision == store_.revision() &&
                           cache.scope == filters_.scope().rawValue && cache.rules == rules;
    if (sameTexts && cache.foldedQuery == folded)
        return cache.positions;
    // Every text that holds the longer query holds the shorter one it contains, so a search that grew
    // only needs to look again at what the shorter one found.
    const bool narrows = sameTexts && folded.contains(cache.foldedQuery);
    const std::vector<qsizetype>& candidates = narrows ? cache.positions : scopePositions();
    // Once the store has every message's searched texts folded and side by side, a keystroke scans
    // those; until then (the index is being built aside) it reads the records.
    const SearchIndex* index = store_.readySearchIndex(rules);
    std::optional<std::vector<qsizetype>> hits = index ? index->find(candidates, folded) : std::nullopt;
    if (!hits)
        hits = searchRecords(store_, candidates, folded, rules);
    cache.valid = true;
    cache.revision = store_.revision();
    cache.scope = filters_.scope().rawValue;
    cache.rules = rules;
    cache.foldedQuery = folded;
    cache.positions = std::move(*hits);
    return cache.positions;
}

std::vector<qsizetype> Inbox::visiblePositions() const {
    std::vector<qsizetype> rows;
    visiblePositions(rows);
    return rows;
}

void Inbox::visiblePositions(std::vector<qsizetype>& rows) const {
    // The passes work in buffers kept from the last sync: fresh ones would be fresh pages to fault in.
    InboxListCache::Scratch& scratch = lists().scratch;
    rows.clear();
    const bool everyLabelShown = filters_.label() == everyLabel;
    const bool personal = filters_.scope().isPersonal();
    const std::vector<qsizetype>& candidates = filters_.query().isEmpty() ? scopePositions() : searchHits();
    // The filters read the store's facts, side by side, rather than the records all over the heap.
    const std::vector<MessageStore::Facts>& facts = store_.facts();
    const qint64 label = everyLabelShown ? -1 : store_.categoryNumber(filters_.label());
    if (!everyLabelShown && label < 0)
        return;
    const std::vector<qint32>& ranks = focusRanks();
    std::vector<qsizetype>& kept = scratch.kept;
    kept.clear();
    kept.reserve(candidates.size());
    for (const qsizetype i : candidates) {
        const MessageStore::Facts& f = facts[size_t(i)];
        bool passes = false;
        switch (filters_.filter()) {
        case InboxFilter::all:
            passes = f.released && (personal || f.kind != ConversationKind::direct);
            break;
        case InboxFilter::direct:
            passes = !personal && f.released && f.kind == ConversationKind::direct;
            break;
        case InboxFilter::unread:
            passes = f.released && f.unread;
            break;
        case InboxFilter::focused:
            passes = f.released && !ranks.empty() && ranks[size_t(i)] >= 0;
            break;
        case InboxFilter::review:
            passes = !f.released;
            break;
        }
        if (!passes)
            continue;
        if (!everyLabelShown && f.category != quint64(label))
            continue;
        if (!personal && filters_.kind() && f.kind != *filters_.kind())
            continue;
        kept.push_back(i);
    }

    // Focused messages first, in focus order, then the rest in list order. An id that is there twice
    // yields one row, at its first place.
    std::vector<qsizetype>& ordered = ranks.empty() ? kept : scratch.ordered;
    if (!ranks.empty()) {
        ordered.clear();
        ordered.reserve(kept.size());
        std::vector<std::pair<qint32, qsizetype>>& focused = scratch.focused;
        focused.clear();
        for (const qsizetype i : kept) {
            if (ranks[size_t(i)] >= 0)
                focused.emplace_back(ranks[size_t(i)], i);
        }
        // Stable: of the messages sharing a focused id, the first in list order stays.
        std::stable_sort(focused.begin(), focused.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t k = 0; k < focused.size(); ++k) {
            if (k == 0 || focused[k].first != focused[k - 1].first)
                ordered.push_back(focused[k].second);
        }
        for (const qsizetype i : kept) {
            if (ranks[size_t(i)] < 0)
                ordered.push_back(i);
        }
    }

    // Demo messages are threads of their own; live threads show as one card.
    if (store_.threads() == MessageStore::Threads::eachMessage) {
        rows.assign(ordered.begin(), ordered.end());
        return;
    }

    // Thread numbers and first members are read from their lists: a search keystroke folds 100,000 hits.
    rows.reserve(ordered.size());
    const std::vector<qsizetype>& threadOf = store_.threadNumbers();
    const std::vector<qsizetype>& firstOf = store_.threadFirsts();
    std::vector<char>& seen = scratch.seen;
    seen.assign(firstOf.size(), 0);
    for (const qsizetype i : ordered) {
        const size_t key = size_t(threadOf[size_t(i)]);
        if (seen[key])
            continue;
        seen[key] = 1;
        rows.push_back(firstOf[key] < 0 ? i : firstOf[key]);
    }
}

int Inbox::unreadCount() const {
    return unreadCount(filters_.scope());
}

int Inbox::unreadCount(const InboxScope& scope) const {
    int count = 0;
    for (qsizetype i = 0; i < store_.size(); ++i) {
        const Message& message = store_.at(i);
        if (message.scope == scope && message.unread && message.released)
            ++count;
    }
    return count;
}

int Inbox::totalUnreadCount() const {
    int count = 0;
    for (qsizetype i = 0; i < store_.size(); ++i) {
        const Message& message = store_.at(i);
        if (message.unread && message.released)
            ++count;
    }
    return count;
}

int Inbox::directUnreadCount() const {
    int count = 0;
    for (qsizetype i = 0; i < store_.size(); ++i) {
        const Message& message = store_.at(i);
        if (message.scope == filters_.scope() && message.kind == ConversationKind::direct && message.unread &&
            message.released)
            ++count;
    }
    return count;
}

int Inbox::reviewCount() const {
    int count = 0;
    for (qsizetype i = 0; i < store_.size(); ++i) {
        const Message& message = store_.at(i);
        if (message.scope == filters_.scope() && !message.released)
            ++count;
    }
    return count;
}

QList<InboxScope> Inbox::sortedScopes() const {
    QHash<InboxScope, int> unread;
    for (qsizetype i = 0; i < store_.size(); ++i) {
        const Message& message = store_.at(i);
        if (message.unread && message.released)
            ++unread[message.scope];
    }
    QList<InboxScope> scopes = catalogue_.availableScopes();
    std::stable_sort(scopes.begin(), scopes.end(), [&](const InboxScope& a, const InboxScope& b) {
        const int ua = unread.value(a);
        const int ub = unread.value(b);
        if (ua != ub)
            return ua > ub;
        return catalogue_.scopeNames().value(a) < catalogue_.scopeNames().value(b);
    });
    return scopes;
}

QString Inbox::scopeName() const {
    return catalogue_.displayName(filters_.scope());
}

QStringList Inbox::labels() const {
    QStringList result;
    QSet<QString> seen;
    const auto take = [&](const Message& message) {
        if (message.scope == filters_.scope() && !message.category.isEmpty() &&
            !seen.contains(message.category)) {
            seen.insert(message.category);
            result.append(message.category);
        }
    };
    for (const Message& sample : source_->labelSamples())
        take(sample);
    std::vector<char> taken(size_t(store_.categoryCount()), 0);
    const std::vector<MessageStore::Facts>& facts = store_.facts();
    for (const qsizetype i : scopePositions()) {
        const quint32 category = facts[size_t(i)].category;
        if (!taken[category]) {
            taken[category] = 1;
            take(store_.at(i));
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

std::optional<Message> Inbox::selected() const {
    if (!selectedID_)
        return std::nullopt;
    return message(*selectedID_);
}

void InboxListCache::FocusMarks::mark(const MessageStore& store, const QList<QUuid>& focusOrder) {
    valid = true;
    revision = store.revision();
    order = focusOrder;
    rank.clear();
    focused.clear();
    if (focusOrder.isEmpty())
        return;
    rank.assign(size_t(store.size()), -1);
    const std::vector<MessageStore::Facts>& facts = store.facts();
    if (store.idsUnique()) {
        // One message per id: the index finds each focused one, which is listed if it is released.
        for (qsizetype k = 0; k < focusOrder.size(); ++k) {
            const qsizetype at = store.firstPosition(focusOrder[k]);
            if (at < 0 || rank[size_t(at)] >= 0)
                continue;
            rank[size_t(at)] = qint32(k);
            if (facts[size_t(at)].released)
                focused.push_back(at);
        }
        return;
    }
    QHash<QUuid, qint32> place;
    for (qsizetype k = focusOrder.size() - 1; k >= 0; --k)
        place.insert(focusOrder[k], qint32(k));
    for (qsizetype i = 0; i < store.size(); ++i)
        rank[size_t(i)] = place.value(store.at(i).id, -1);
    // The focused messages: for each id, its first released message.
    for (const QUuid& id : focusOrder) {
        const qsizetype first = store.firstPosition(id);
        if (first < 0)
            continue;
        if (facts[size_t(first)].released) {
            focused.push_back(first);
            continue;
        }
        for (qsizetype i = first + 1; i < store.size(); ++i) {
            if (store.at(i).id == id && facts[size_t(i)].released) {
                focused.push_back(i);
                break;
            }
        }
    }
}

const std::vector<qint32>& Inbox::focusRanks() const {
    InboxListCache::FocusMarks& cache = lists().focus;
    if (!cache.valid || cache.revision != store_.revision() || !cache.order.isSharedWith(focusOrder_))
        cache.mark(store_, focusOrder_);
    return cache.rank;
}

const std::vector<qsizetype>& Inbox::focusedPositions() const {
    focusRanks();
    return lists().focus.focused;
}

QList<Message> Inbox::focusedMessages() const {
    QList<Message> result;
    for (const qsizetype i : focusedPositions())
        result.append(store_.at(i));
    return result;
}

int Inbox::focusedCount() const {
    const qint64 scope = store_.scopeNumber(filters_.scope().rawValue);
    const std::vector<MessageStore::Facts>& facts = store_.facts();
    int count = 0;
    for (const qsizetype i : focusedPositions()) {
        if (qint64(facts[size_t(i)].scope) == scope)
            ++count;
    }
    return count;
}

namespace {

// What a card shows about its message's thread, as positions in `messages`.
struct CardFacts {
    int memberCount = 0;
    bool anyUnread = false;
    bool cardFocused = false;
    qsizetype latest = -1;      // the member whose subject the card shows
    qsizetype focusTarget = -1; // the member the card's focus button acts on
};

// Builds and checks cards over one store and one focus order, reading what thousands of cards need
// from the vectors side by side, looked up once per sync rather than once per card.
class CardReader {
public:
    CardReader(const MessageStore& store, const std::vector<qint32>& ranks)
        : store_(store), facts_(store.facts()), ids_(store.ids()), threadOf_(store.threadNumbers()), ranks_(ranks) {}

    CardFacts facts(qsizetype position) const {
        // Reads the thread through the index's positions: nothing is copied.
        CardFacts facts;
        const std::vector<qsizetype>& thread = store_.threadMembers(threadOf_[size_t(position)]);
        facts.memberCount = int(thread.size());
        if (thread.empty()) {
            facts.latest = position;
            facts.focusTarget = position;
            return facts;
        }
        facts.latest = thread.back();
        qsizetype best = -1;
        qint32 bestRank = 0;
        for (const qsizetype member : thread) {
            facts.anyUnread = facts.anyUnread || facts_[size_t(member)].unread;
            if (ranks_.empty())
                continue;
            const qint32 rank = ranks_[size_t(member)];
            if (rank < 0)
                continue;
            facts.cardFocused = true;
            if (best < 0 || rank < bestRank) {
                best = member;
                bestRank = rank;
            }
        }
        facts.focusTarget = best >= 0 ? best : thread.back();
        return facts;
    }

    MessageRow card(qsizetype position) const {
        const CardFacts facts = this->facts(position);
        MessageRow row;
        row.record = store_.record(position);
        row.id = ids_[size_t(position)];
        row.cardFocused = facts.cardFocused;
        row.anyUnread = facts.anyUnread;
        row.memberCount = facts.memberCount;
        if (facts.latest != position)
            row.latestRecord = store_.record(facts.latest);
        if (facts.focusTarget != position)
            row.focusRecord = store_.record(facts.focusTarget);
        row.messageContent = store_.contentAt(position);
        row.focusTargetContent = store_.contentAt(facts.focusTarget);
        row.latestContent = store_.contentAt(facts.latest);
        row.messageUnread = facts_[size_t(position)].unread;
        row.focusTargetUnread = facts_[size_t(facts.focusTarget)].unread;
        return row;
    }

    // Whether `row` still shows the message at `position` and its thread as they are now; if so, the
    // row is pointed at the records as they are stored now.
    bool matches(MessageRow& row, qsizetype position) const {
        // Compares digests and facts kept side by side rather than the records themselves: after a
        // snapshot the records are new to this thread, and reading thousands of them cold costs more
        // than the rest.
        const CardFacts facts = this->facts(position);
        const auto same = [&](quint64 content, bool unread, qsizetype at) {
            return content == store_.contentAt(at) && unread == facts_[size_t(at)].unread;
        };
        const auto sameSubject = [&] {
            if (row.latestContent == store_.contentAt(facts.latest))
                return true;
            const QString& shown = row.latestSubject();
            const QString& latestSubject = store_.at(facts.latest).subject;
            return (shown.constData() == latestSubject.constData() && shown.size() == latestSubject.size()) ||
                   shown == latestSubject;
        };
        const bool matches = row.memberCount == facts.memberCount && row.anyUnread == facts.anyUnread &&
                             row.cardFocused == facts.cardFocused &&
                             same(row.messageContent, row.messageUnread, position) &&
                             same(row.focusTargetContent, row.focusTargetUnread, facts.focusTarget) &&
                             sameSubject();
        if (!matches)
            return false;
        // The same content, maybe in records of an earlier snapshot: the row takes the current ones, so
        // that it holds on to nothing the store has let go of.
        if (row.record.get() != &store_.at(position))
            row.record = store_.record(position);
        rebind(row.latestRecord, facts.latest, position);
        rebind(row.focusRecord, facts.focusTarget, position);
        row.latestContent = store_.contentAt(facts.latest);
        return true;
    }

private:
    // Points `held` at the stored record at `at`, or empties it where that is the row's own message.
    // Only addresses are compared: no record is read.
    void rebind(SharedMessage& held, qsizetype at, qsizetype own) const {
        if (at == own)
            held.reset();
        else if (held.get() != &store_.at(at))
            held = store_.record(at);
    }

    const MessageStore& store_;
    const std::vector<MessageStore::Facts>& facts_;
    const std::vector<QUuid>& ids_;
    const std::vector<qsizetype>& threadOf_;
    const std::vector<qint32>& ranks_;
};

} // namespace

void Inbox::syncModels() {
    // Each list is derived again only when something it reads changed since the last sync.
    InboxListCache::Inputs& last = lists().inputs;
    const bool first = !lists().synced;
    lists().synced = true;
    const bool messagesChanged = first || last.messages != store_.revision();
    const bool readsChanged = messagesChanged || last.reads != store_.readRevision();
    const bool focusChanged = first || last.focusOrder != focusOrder_;
    const bool scopeChanged = first || last.scope != filters_.scope().rawValue;
    const bool viewChanged = first || last.filter != filters_.filter() || last.query != filters_.query() ||
                             last.label != filters_.label() || last.kind != filters_.kind();
    const bool scopesChanged = first || !last.availableScopes.isSharedWith(catalogue_.availableScopes()) ||
                               last.scopeNames != catalogue_.scopeNames();
    const bool colorsChanged = first || last.labelColors != catalogue_.labelColors();
    const bool selectionChanged = first || last.selected != selectedID_;
    const bool repliesChanged = first || !last.pendingReplies.isSharedWith(outbox_.pendingReplies()) ||
                                last.replyIdentities != outbox_.replyIdentities() ||
                                last.accountID != accountID_;
    last.messages = store_.revision();
    last.reads = store_.readRevision();
    last.focusOrder = focusOrder_;
    last.scope = filters_.scope().rawValue;
    last.filter = filters_.filter();
    last.query = filters_.query();
    last.label = filters_.label();
    last.kind = filters_.kind();
    last.availableScopes = catalogue_.availableScopes();
    last.scopeNames = catalogue_.scopeNames();
    last.labelColors = catalogue_.labelColors();
    last.selected = selectedID_;
    last.pendingReplies = outbox_.pendingReplies();
    last.replyIdentities = outbox_.replyIdentities();
    last.accountID = accountID_;

    // The visible list. A row shows its message and its thread, which only messages, read states and
    // focus change: otherwise the rows that stay are right as they are.
    if (readsChanged || focusChanged || scopeChanged || viewChanged) {
        // Into the buffer of the sync before last: the last one's positions are still to compare with.
        std::vector<qsizetype> shown = std::move(lists().scratch.shown);
        visiblePositions(shown);
        const bool sameRows = !messagesChanged && shown == lists().shown;
        const CardReader cards(store_, focusRanks());
        if (sameRows && !readsChanged && !focusChanged) {
            // A search or filter change that keeps every row: nothing to tell the views.
        } else if (store_.idsUnique()) {
            const std::vector<QUuid>& storedIDs = store_.ids();
            std::vector<QUuid>& ids = lists().scratch.ids;
            ids.clear();
            ids.reserve(shown.size());
            for (const qsizetype position : shown)
                ids.push_back(storedIDs[size_t(position)]);
            const auto make = [&](qsizetype i) { return cards.card(shown[size_t(i)]); };
            MessageListModel::RowMatches matches;
            if (readsChanged || focusChanged)
                matches = [&](MessageRow& row, qsizetype i) { return cards.matches(row, shown[size_t(i)]); };
            visibleModel_.update(ids, make, matches);
        } else {
            // Ids repeat: the rows cannot be followed one by one (the model starts over).
            QList<MessageRow> rows;
            rows.reserve(qsizetype(shown.size()));
            for (const qsizetype position : shown)
                rows.append(cards.card(position));
            visibleModel_.setRows(std::move(rows));
        }
        lists().scratch.shown = std::move(lists().shown);
        lists().shown = std::move(shown);
    }

    if (readsChanged || focusChanged) {
        const std::vector<qsizetype> focused = focusedPositions();
        const std::vector<MessageStore::Facts>& stored = store_.facts();
        const auto make = [&](qsizetype i) {
            const qsizetype position = focused[size_t(i)];
            MessageRow row;
            row.record = store_.record(position);
            row.id = store_.ids()[size_t(position)];
            row.cardFocused = true;
            row.anyUnread = row.messageUnread = row.focusTargetUnread = stored[size_t(position)].unread;
            row.messageContent = row.focusTargetContent = row.latestContent = store_.contentAt(position);
            return row;
        };
        if (store_.idsUnique() && focusOrder_.size() == focusedIDs_.size()) {
            const std::vector<QUuid>& storedIDs = store_.ids();
            std::vector<QUuid> ids;
            ids.reserve(focused.size());
            for (const qsizetype position : focused)
                ids.push_back(storedIDs[size_t(position)]);
            const auto matches = [&](MessageRow& row, qsizetype i) {
                const qsizetype position = focused[size_t(i)];
                if (row.messageContent != store_.contentAt(position) ||
                    row.messageUnread != stored[size_t(position)].unread)
                    return false;
                if (row.record.get() != &store_.at(position))
                    row.record = store_.record(position);
                return true;
            };
            focusedModel_.update(ids, make, matches);
        } else {
            // An id focused twice: rows that cannot be followed one by one.
            QList<MessageRow> rows;
            for (qsizetype i = 0; i < qsizetype(focused.size()); ++i)
                rows.append(make(i));
            focusedModel_.setRows(std::move(rows));
        }
    }

    if (readsChanged || focusChanged || scopeChanged || scopesChanged) {
        // Unread counts of every scope in one pass over the store's facts; the menus read them from
        // their rows.
        const std::vector<MessageStore::Facts>& facts = store_.facts();
        const qint64 current = store_.scopeNumber(filters_.scope().rawValue);
        std::vector<int> unread;
        Summary summary;
        const bool countScopes = readsChanged || scopesChanged;
        for (const MessageStore::Facts& f : facts) {
            const bool here = qint64(f.scope) == current;
            if (here && !f.released)
                ++summary.review;
            if (!f.unread || !f.released)
                continue;
            if (countScopes) {
                if (unread.size() <= f.scope)
                    unread.resize(size_t(f.scope) + 1, 0);
                ++unread[f.scope];
            }
            ++summary.total;
            if (here) {
                ++summary.unread;
                if (f.kind == ConversationKind::direct)
                    ++summary.direct;
            }
        }
        const auto unreadIn = [&](const InboxScope& scope) {
            const qint64 number = store_.scopeNumber(scope.rawValue);
            return number >= 0 && size_t(number) < unread.size() ? unread[size_t(number)] : 0;
        };
        summary.focused = focusedCount();
        summary.scopeName = scopeName();
        if (countScopes) {
            QList<ScopeRow> scopes;
            scopes.reserve(catalogue_.availableScopes().size());
            for (const InboxScope& scope : std::as_const(catalogue_.availableScopes())) {
                const auto name = catalogue_.scopeNames().constFind(scope);
                const bool named = name != catalogue_.scopeNames().cend();
                scopes.append(ScopeRow{scope.rawValue, named ? name.value() : QString(),
                                       named ? name.value() : QString(fallbackScopeName), unreadIn(scope)});
            }
            std::stable_sort(scopes.begin(), scopes.end(), [](const ScopeRow& a, const ScopeRow& b) {
                if (a.unreadCount != b.unreadCount)
                    return a.unreadCount > b.unreadCount;
                return a.name < b.name;
            });
            scopeModel_.setRows(std::move(scopes));
        }
        if (summary != summary_) {
            summary_ = std::move(summary);
            emit countsChanged();
        }
    }

    if (messagesChanged || scopeChanged || colorsChanged) {
        catalogue_.showScope(filters_.scope());
        const QVariantMap& colors = catalogue_.scopeLabelColors();
        QList<LabelRow> labelRows;
        for (const QString& label : labels())
            labelRows.append(LabelRow{label, colors.value(label).toString()});
        labelModel_.setRows(std::move(labelRows));
    }

    if (readsChanged || selectionChanged || repliesChanged) {
        const std::optional<Message> chosen = selected();
        if (store_.threads() == MessageStore::Threads::replyChains && chosen) {
            readerRowModel_.setRows(replyRows(*chosen, true));
            conversationRowModel_.setRows(replyRows(*chosen, false));
        } else {
            readerRowModel_.setRows({});
            conversationRowModel_.setRows({});
        }
        const QString key = chosen ? threadKey(*chosen) : QString();
        if (key != selectedThreadKey_) {
            selectedThreadKey_ = key;
            emit selectedThreadKeyChanged();
        }
    }
    updateReaderResizable();
}
