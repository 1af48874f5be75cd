// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "Inbox.h"

#include "SearchFolding.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

bool hasText(const std::optional<QString>& text) {
    return text.has_value() && !text->isEmpty();
}

bool passesFilter(const Message& message, InboxFilter filter, const QSet<QUuid>& focusedIDs) {
    switch (filter) {
    case InboxFilter::all:
        return message.released && (message.scope.isPersonal() || message.kind != ConversationKind::direct);
    case InboxFilter::direct:
        return !message.scope.isPersonal() && message.released && message.kind == ConversationKind::direct;
    case InboxFilter::unread:
        return message.released && message.unread;
    case InboxFilter::focused:
        return message.released && focusedIDs.contains(message.id);
    case InboxFilter::review:
        return !message.released;
    }
    return false;
}

// `foldedQuery` is the search text folded once per pass with the same rules.
bool passesSearch(const Message& message, const QString& foldedQuery, SearchFolding::Rules rules) {
    if (foldedQuery.isEmpty())
        return true;
    return SearchFolding::contains(message.sender, foldedQuery, rules) ||
           SearchFolding::contains(message.subject, foldedQuery, rules) ||
           SearchFolding::contains(message.body, foldedQuery, rules) ||
           SearchFolding::contains(message.conversation, foldedQuery, rules);
}

// Members sort by send time; NaN cannot come from JSON, but must not break the ordering either.
double sendRank(double sentAt) {
    return std::isnan(sentAt) ? std::numeric_limits<double>::infinity() : sentAt;
}

bool memberBefore(const Message& a, const Message& b) {
    const double ra = sendRank(a.sentAt);
    const double rb = sendRank(b.sentAt);
    if (ra != rb)
        return ra < rb;
    if (a.id == b.id)
        return false;
    return uuidString(a.id) < uuidString(b.id);
}

QVariantList toVariants(const QList<Message>& messages) {
    QVariantList values;
    values.reserve(messages.size());
    for (const Message& message : messages)
        values.append(QVariant::fromValue(message));
    return values;
}

bool isColorText(const QString& text) {
    // Anchored at both ends: a plain "$" would also accept a trailing line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("#[0-9A-Fa-f]{6}")));
    return pattern.match(text).hasMatch();
}

// The desktop's opener for web addresses. Without it (a bare window manager, a minimal install)
// nothing could open the address, and the caller says so instead of doing nothing.
bool openWithDesktop(const QUrl& url) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    return QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
}

} // namespace

// ---- Construction ----------------------------------------------------------------------------------

Inbox::Inbox(bool live, QObject* parent) : QObject(parent), live_(live), loading_(live) {
    scopeNames_.insert(InboxScope::personal(), QStringLiteral("Personal inbox"));
    scopeNames_.insert(InboxScope::demoTeam(), QStringLiteral("Launch crew"));
    liveParts_.reset(createLiveParts());
    if (live_) {
        availableScopes_ = {InboxScope::personal()};
    } else {
        availableScopes_ = InboxScope::allCases();
        messages_ = samples();
    }
    arrivalTimer_.setSingleShot(true);
    arrivalTimer_.setTimerType(Qt::PreciseTimer);
    connect(&arrivalTimer_, &QTimer::timeout, this, [this] { setArrival(false); });
    urlOpener_ = openWithDesktop;
    for (QObject* model :
         std::initializer_list<QObject*>{&visibleModel_, &focusedModel_, &scopeModel_, &labelModel_,
                                         &readerRowModel_, &conversationRowModel_})
        model->setParent(this);
    syncModels();
}

Inbox::~Inbox() {
    arrivalTimer_.stop();
}

// ---- Plain setters ---------------------------------------------------------------------------------

void Inbox::listTouched() {
    listDirty_ = true;
    if (batchDepth_ == 0)
        flushList();
}

void Inbox::flushList() {
    listDirty_ = false;
    syncModels();
    emit listChanged();
}

void Inbox::messagesWritten() {
    index_ = ThreadIndex{};
    cachedReaderSize_.reset();
    emit messagesChanged();
    emit selectedChanged();
    listTouched();
}

void Inbox::readStatesWritten() {
    cachedReaderSize_.reset();
    emit messagesChanged();
    emit selectedChanged();
    listTouched();
}

void Inbox::setMessages(QList<Message> messages) {
    // A snapshot that brings the same messages changes nothing, so it signals nothing either. The
    // message cache hands back the list it gave last time when nothing changed: then not even the
    // messages need comparing.
    if (messages.size() == messages_.size() && messages.constData() == messages_.constData())
        return;
    if (std::equal(messages.cbegin(), messages.cend(), messages_.cbegin(), messages_.cend(),
                   [](const Message& a, const Message& b) { return sameContent(a, b); }))
        return;
    messages_ = std::move(messages);
    messagesWritten();
}

void Inbox::setExpanded(bool expanded) {
    if (expanded_ == expanded)
        return;
    expanded_ = expanded;
    setGeometryProfile(NotchMotionProfile::entrance);
    emit expandedChanged();
    if (onHoverStateChange)
        onHoverStateChange();
}

void Inbox::setPinned(bool pinned) {
    if (pinned_ == pinned)
        return;
    pinned_ = pinned;
    emit pinnedChanged();
}

void Inbox::setFocusHoldsOpen(bool holds) {
    if (focusHoldsOpen_ == holds)
        return;
    focusHoldsOpen_ = holds;
    emit focusHoldsOpenChanged();
}

void Inbox::updateProfileAfterShapeChange() {
    setGeometryProfile(expanded_ ? NotchMotionProfile::morph : NotchMotionProfile::entrance);
}

void Inbox::setSelectedID(std::optional<QUuid> id) {
    if (selectedID_ == id)
        return;
    selectedID_ = id;
    cachedReaderSize_.reset();
    setReaderTucked(false);
    updateProfileAfterShapeChange();
    emit selectedIDChanged();
    emit selectedChanged();
    listTouched();
}

void Inbox::setReaderTucked(bool tucked) {
    if (readerTucked_ == tucked)
        return;
    readerTucked_ = tucked;
    updateProfileAfterShapeChange();
    emit readerTuckedChanged();
}

void Inbox::setGeometryProfile(NotchMotionProfile profile) {
    if (geometryProfile_ == profile)
        return;
    geometryProfile_ = profile;
    emit geometryProfileChanged();
}

void Inbox::setFilter(InboxFilter filter) {
    if (filter_ == filter)
        return;
    filter_ = filter;
    emit filterChanged();
    listTouched();
}

void Inbox::setScope(const InboxScope& scope) {
    if (scope_ == scope)
        return;
    scope_ = scope;
    emit scopeChanged();
    listTouched();
}

void Inbox::setQuery(const QString& query) {
    if (query_ == query)
        return;
    query_ = query;
    emit queryChanged();
    listTouched();
}

void Inbox::setLabel(const QString& label) {
    if (label_ == label)
        return;
    label_ = label;
    emit labelChanged();
    listTouched();
}

void Inbox::setKind(std::optional<ConversationKind> kind) {
    if (kind_ == kind)
        return;
    kind_ = kind;
    emit kindChanged();
    listTouched();
}

void Inbox::setFocus(QList<QUuid> order) {
    QSet<QUuid> ids(order.cbegin(), order.cend());
    const bool orderChanged = order != focusOrder_;
    const bool idsChanged = ids != focusedIDs_;
    if (!orderChanged && !idsChanged)
        return;
    if (orderChanged)
        focusOrder_ = std::move(order);
    if (idsChanged)
        focusedIDs_ = std::move(ids);
    emit focusChanged();
    listTouched();
}

void Inbox::setScopeNames(QHash<InboxScope, QString> names) {
    if (scopeNames_ == names)
        return;
    scopeNames_ = std::move(names);
    emit scopeNamesChanged();
    listTouched();
}

void Inbox::setAvailableScopes(QList<InboxScope> scopes) {
    if (availableScopes_ == scopes)
        return;
    availableScopes_ = std::move(scopes);
    emit availableScopesChanged();
    listTouched();
}

void Inbox::setLabelColors(QHash<InboxScope, QHash<QString, QString>> colors) {
    if (labelColors_ == colors)
        return;
    labelColors_ = std::move(colors);
    emit labelColorsChanged();
    listTouched();
}

void Inbox::setNotchWidth(double width) {
    if (notchWidth_ == width)
        return;
    notchWidth_ = width;
    emit notchWidthChanged();
}

void Inbox::setTopInset(double inset) {
    if (topInset_ == inset)
        return;
    topInset_ = inset;
    emit topInsetChanged();
}

void Inbox::setHasNotch(bool hasNotch) {
    if (hasNotch_ == hasNotch)
        return;
    hasNotch_ = hasNotch;
    emit hasNotchChanged();
}

void Inbox::setActionError(std::optional<QString> error) {
    if (actionError_ == error)
        return;
    actionError_ = std::move(error);
    emit actionErrorChanged();
}

void Inbox::setDirectDraft(const QString& draft) {
    if (directDraft_ == draft)
        return;
    directDraft_ = draft;
    emit directDraftChanged();
    emit draftsChanged();
}

void Inbox::setReplyDrafts(QHash<QString, QString> drafts) {
    if (replyDrafts_ == drafts)
        return;
    replyDrafts_ = std::move(drafts);
    emit replyDraftsChanged();
    emit draftsChanged();
}

void Inbox::setPendingReplies(QList<PendingReply> replies) {
    const auto same = [](const PendingReply& a, const PendingReply& b) {
        return a.id == b.id && a.thread == b.thread && a.body == b.body && a.serverID == b.serverID &&
               a.status == b.status;
    };
    if (std::equal(replies.cbegin(), replies.cend(), pendingReplies_.cbegin(), pendingReplies_.cend(), same))
        return;
    pendingReplies_ = std::move(replies);
    emit pendingRepliesChanged();
    listTouched();
}

void Inbox::setReplyIdentities(QHash<QString, QUuid> identities) {
    if (replyIdentities_ == identities)
        return;
    replyIdentities_ = std::move(identities);
    listTouched();
}

void Inbox::setReplyStatus(std::optional<QString> status) {
    if (replyStatus_ == status)
        return;
    replyStatus_ = std::move(status);
    emit replyStatusChanged();
}

void Inbox::setLoading(bool loading) {
    if (loading_ == loading)
        return;
    loading_ = loading;
    emit loadingChanged();
}

void Inbox::setConnectionError(std::optional<QString> error) {
    if (connectionError_ == error)
        return;
    connectionError_ = std::move(error);
    emit connectionErrorChanged();
}

void Inbox::setAccountID(std::optional<QString> id) {
    if (accountID_ == id)
        return;
    accountID_ = std::move(id);
    listTouched();
}

void Inbox::setServiceOrigin(std::optional<QString> origin) {
    serviceOrigin_ = std::move(origin);
}

void Inbox::setLatestArrivalID(std::optional<QUuid> id) {
    if (latestArrivalID_ == id)
        return;
    latestArrivalID_ = id;
    emit latestArrivalIDChanged();
}

void Inbox::setArrival(bool arrival) {
    if (arrival_ == arrival)
        return;
    arrival_ = arrival;
    emit arrivalChanged();
}

void Inbox::setDemoIndex(int index) {
    if (demoIndex_ == index)
        return;
    demoIndex_ = index;
    emit demoIndexChanged();
}

// ---- Thread index ----------------------------------------------------------------------------------

QString Inbox::keyPrefix(const Message& message) const {
    QString key;
    key.reserve(message.scope.rawValue.size() + message.conversationID.size() + 40);
    key += message.scope.rawValue;
    key += QLatin1Char(':');
    key += message.conversationID;
    key += QLatin1Char(':');
    return key;
}

static bool walksToRoot(const Message& message) {
    return message.scope.isPersonal() || message.kind == ConversationKind::inbox;
}

const Inbox::ThreadIndex& Inbox::threadIndex() const {
    ThreadIndex& index = index_;
    if (index.built)
        return index;
    index.built = true;
    const qsizetype count = messages_.size();
    index.firstByID.reserve(count);
    if (live_) {
        index.byServerID.reserve(count);
        index.nextWithServerID.assign(count, -1);
    }
    // Walking backwards lets the first message win every key and keeps each chain in list order.
    for (qsizetype i = count - 1; i >= 0; --i) {
        const Message& message = messages_[i];
        index.firstByID.insert(message.id, i);
        if (live_ && hasText(message.serverMessageID)) {
            qsizetype& head = index.byServerID[*message.serverMessageID];
            index.nextWithServerID[i] = head - 1;
            head = i + 1; // stored one up, so a fresh entry (0) reads as "none"
        }
    }

    index.keyOf.resize(count);
    if (!live_) {
        for (qsizetype i = 0; i < count; ++i)
            index.keyOf[i] = uuidString(messages_[i].id);
        return index;
    }

    // One pass finds every parent; the walks then run over positions alone. Each chain's end is
    // remembered on the way, so every message is walked once. A chain that runs into a loop has a
    // start-dependent answer; those few messages are walked one by one.
    constexpr qsizetype noParent = -1;
    constexpr qsizetype missingParent = -2;
    std::vector<qsizetype> parent(count, noParent);
    std::vector<char> walks(count, 0);
    for (qsizetype i = 0; i < count; ++i) {
        const Message& message = messages_[i];
        walks[i] = walksToRoot(message);
        if (hasText(message.replyTo)) {
            const qsizetype found = findParent(message, *message.replyTo);
            parent[i] = found >= 0 ? found : missingParent;
        }
    }
    enum class State : unsigned char { unknown, onPath, done, loop };
    std::vector<State> state(count, State::unknown);
    std::vector<qsizetype> end(count, -1); // where the walk from here stops
    std::vector<qsizetype> path;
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
        for (const qsizetype node : path) {
            state[node] = stop >= 0 ? State::done : State::loop;
            end[node] = stop;
        }
    }
    for (qsizetype i = 0; i < count; ++i) {
        const Message& message = messages_[i];
        if (!walks[i]) {
            index.keyOf[i] = keyPrefix(message);
        } else if (state[i] == State::done) {
            // The walk stopped at a root (its server id, else its local id) or at a parent that is not here.
            const qsizetype e = end[i];
            const Message& last = messages_[e];
            QString key = keyPrefix(message);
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

qsizetype Inbox::findParent(const Message& child, const QString& serverMessageID) const {
    const ThreadIndex& index = index_;
    const auto head = index.byServerID.constFind(serverMessageID);
    if (head == index.byServerID.cend())
        return -1;
    for (qsizetype i = head.value() - 1; i >= 0; i = index.nextWithServerID[i]) {
        const Message& candidate = messages_[i];
        if (candidate.scope == child.scope && candidate.conversationID == child.conversationID)
            return i;
    }
    return -1;
}

QString Inbox::walkThreadKey(const Message& message) const {
    QString key = keyPrefix(message);
    if (!walksToRoot(message))
        return key;
    threadIndex();
    const Message* current = &message;
    QSet<QString> visited;
    while (hasText(current->replyTo)) {
        const QString& replyTo = *current->replyTo;
        if (visited.contains(replyTo))
            break;
        visited.insert(replyTo);
        const qsizetype parent = findParent(message, replyTo);
        if (parent < 0)
            return key + replyTo;
        current = &messages_[parent];
    }
    return key + (hasText(current->serverMessageID) ? *current->serverMessageID : uuidString(current->id));
}

const QString& Inbox::threadKeyAt(qsizetype i) const {
    return threadIndex().keyOf[i];
}

void Inbox::buildMembers() const {
    const ThreadIndex& index = threadIndex();
    ThreadIndex& cache = index_;
    if (cache.membersBuilt)
        return;
    cache.membersBuilt = true;
    const qsizetype count = messages_.size();
    cache.keyIDOf.resize(count);
    cache.keyIDs.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        auto it = cache.keyIDs.find(index.keyOf[i]);
        if (it == cache.keyIDs.end()) {
            it = cache.keyIDs.insert(index.keyOf[i], qsizetype(cache.cachedMembers.size()));
            cache.cachedMembers.emplace_back();
        }
        cache.keyIDOf[i] = it.value();
        if (messages_[i].released)
            cache.cachedMembers[it.value()].push_back(i);
    }
    const auto before = [this](qsizetype a, qsizetype b) { return memberBefore(messages_[a], messages_[b]); };
    for (std::vector<qsizetype>& members : cache.cachedMembers) {
        if (members.size() > 1)
            std::stable_sort(members.begin(), members.end(), before);
    }
}

QString Inbox::threadKey(const Message& message) const {
    if (!live_)
        return uuidString(message.id);
    const ThreadIndex& index = threadIndex();
    // A copy of a stored message shares its key; anything else is walked afresh.
    const auto at = index.firstByID.constFind(message.id);
    if (at != index.firstByID.cend()) {
        const Message& stored = messages_[at.value()];
        if (stored.scope == message.scope && stored.conversationID == message.conversationID &&
            stored.kind == message.kind && stored.replyTo == message.replyTo &&
            stored.serverMessageID == message.serverMessageID)
            return index.keyOf[at.value()];
    }
    return walkThreadKey(message);
}

QList<Message> Inbox::members(const Message& message) const {
    const QString key = threadKey(message);
    buildMembers();
    const auto it = index_.keyIDs.constFind(key);
    if (it == index_.keyIDs.cend())
        return {};
    QList<Message> result;
    const std::vector<qsizetype>& positions = index_.cachedMembers[it.value()];
    result.reserve(qsizetype(positions.size()));
    for (const qsizetype i : positions)
        result.append(messages_[i]);
    return result;
}

std::optional<Message> Inbox::message(const QUuid& id) const {
    const ThreadIndex& index = threadIndex();
    const auto it = index.firstByID.constFind(id);
    if (it == index.firstByID.cend())
        return std::nullopt;
    return messages_[it.value()];
}

// ---- Derived values --------------------------------------------------------------------------------

QList<Message> Inbox::scopedMessages() const {
    QList<Message> result;
    for (const Message& message : std::as_const(messages_)) {
        if (message.scope == scope_)
            result.append(message);
    }
    return result;
}

QList<Message> Inbox::visible() const {
    QList<Message> rows;
    const std::vector<qsizetype> positions = visiblePositions();
    rows.reserve(qsizetype(positions.size()));
    for (const qsizetype i : positions)
        rows.append(messages_[i]);
    return rows;
}

std::vector<qsizetype> Inbox::visiblePositions() const {
    const bool everyLabelShown = label_ == everyLabel;
    const bool personal = scope_.isPersonal();
    const auto searchRules = SearchFolding::rulesFor(QLocale());
    const QString foldedQuery = SearchFolding::fold(query_, searchRules);
    std::vector<qsizetype> kept;
    for (qsizetype i = 0; i < messages_.size(); ++i) {
        const Message& message = messages_[i];
        if (message.scope != scope_ || !passesFilter(message, filter_, focusedIDs_))
            continue;
        if (!everyLabelShown && message.category != label_)
            continue;
        if (!personal && kind_ && message.kind != *kind_)
            continue;
        if (!passesSearch(message, foldedQuery, searchRules))
            continue;
        kept.push_back(i);
    }

    std::vector<qsizetype> ordered;
    ordered.reserve(kept.size());
    if (!focusedIDs_.isEmpty()) {
        QHash<QUuid, qsizetype> firstFocused;
        for (const qsizetype i : kept) {
            const QUuid& id = messages_[i].id;
            if (focusedIDs_.contains(id) && !firstFocused.contains(id))
                firstFocused.insert(id, i);
        }
        for (const QUuid& id : focusOrder_) {
            const auto it = firstFocused.find(id);
            if (it == firstFocused.end())
                continue;
            ordered.push_back(it.value());
            // An id listed twice in the focus order still yields one row.
            firstFocused.erase(it);
        }
    }
    for (const qsizetype i : kept) {
        if (!focusedIDs_.contains(messages_[i].id))
            ordered.push_back(i);
    }

    if (!live_)
        return ordered;

    buildMembers();
    std::vector<qsizetype> rows;
    rows.reserve(ordered.size());
    std::vector<bool> seen(index_.cachedMembers.size(), false);
    for (const qsizetype i : ordered) {
        const qsizetype key = index_.keyIDOf[i];
        if (seen[key])
            continue;
        seen[key] = true;
        const std::vector<qsizetype>& members = index_.cachedMembers[key];
        rows.push_back(members.empty() ? i : members.front());
    }
    return rows;
}

int Inbox::unreadCount() const {
    return unreadCount(scope_);
}

int Inbox::unreadCount(const InboxScope& scope) const {
    int count = 0;
    for (const Message& message : std::as_const(messages_)) {
        if (message.scope == scope && message.unread && message.released)
            ++count;
    }
    return count;
}

int Inbox::totalUnreadCount() const {
    int count = 0;
    for (const Message& message : std::as_const(messages_)) {
        if (message.unread && message.released)
            ++count;
    }
    return count;
}

int Inbox::directUnreadCount() const {
    int count = 0;
    for (const Message& message : std::as_const(messages_)) {
        if (message.scope == scope_ && message.kind == ConversationKind::direct && message.unread &&
            message.released)
            ++count;
    }
    return count;
}

int Inbox::reviewCount() const {
    int count = 0;
    for (const Message& message : std::as_const(messages_)) {
        if (message.scope == scope_ && !message.released)
            ++count;
    }
    return count;
}

QList<InboxScope> Inbox::sortedScopes() const {
    QHash<InboxScope, int> unread;
    for (const Message& message : std::as_const(messages_)) {
        if (message.unread && message.released)
            ++unread[message.scope];
    }
    QList<InboxScope> scopes = availableScopes_;
    std::stable_sort(scopes.begin(), scopes.end(), [&](const InboxScope& a, const InboxScope& b) {
        const int ua = unread.value(a);
        const int ub = unread.value(b);
        if (ua != ub)
            return ua > ub;
        return scopeNames_.value(a) < scopeNames_.value(b);
    });
    return scopes;
}

QString Inbox::scopeName() const {
    const auto it = scopeNames_.constFind(scope_);
    return it == scopeNames_.cend() ? QString(fallbackScopeName) : it.value();
}

QStringList Inbox::labels() const {
    QStringList result;
    QSet<QString> seen;
    const auto take = [&](const Message& message) {
        if (message.scope == scope_ && !message.category.isEmpty() && !seen.contains(message.category)) {
            seen.insert(message.category);
            result.append(message.category);
        }
    };
    if (!live_) {
        for (const Message& sample : samples())
            take(sample);
    }
    for (const Message& message : std::as_const(messages_))
        take(message);
    std::sort(result.begin(), result.end());
    return result;
}

std::optional<Message> Inbox::selected() const {
    if (!selectedID_)
        return std::nullopt;
    return message(*selectedID_);
}

QList<Message> Inbox::focusedMessages() const {
    QList<Message> result;
    if (focusOrder_.isEmpty())
        return result;
    const ThreadIndex& index = threadIndex();
    for (const QUuid& id : focusOrder_) {
        const auto first = index.firstByID.constFind(id);
        if (first == index.firstByID.cend())
            continue;
        if (messages_[first.value()].released) {
            result.append(messages_[first.value()]);
            continue;
        }
        for (qsizetype i = first.value() + 1; i < messages_.size(); ++i) {
            if (messages_[i].id == id && messages_[i].released) {
                result.append(messages_[i]);
                break;
            }
        }
    }
    return result;
}

int Inbox::focusedCount() const {
    int count = 0;
    for (const Message& message : focusedMessages()) {
        if (message.scope == scope_)
            ++count;
    }
    return count;
}

MessageRow Inbox::cardRow(qsizetype position) const {
    // Reads the thread through the index's positions: no member is copied but the focus target.
    buildMembers();
    const Message& message = messages_[position];
    MessageRow row;
    row.message = message;
    const std::vector<qsizetype>& thread = index_.cachedMembers[index_.keyIDOf[position]];
    row.memberCount = int(thread.size());
    if (thread.empty()) {
        row.latestSubject = message.subject;
        row.focusTarget = message;
        return row;
    }
    row.latestSubject = messages_[thread.back()].subject;
    qsizetype best = -1;
    qsizetype bestRank = 0;
    for (const qsizetype member : thread) {
        const Message& m = messages_[member];
        row.anyUnread = row.anyUnread || m.unread;
        if (focusedIDs_.isEmpty() || !focusedIDs_.contains(m.id))
            continue;
        row.cardFocused = true;
        const qsizetype rank = focusOrder_.indexOf(m.id);
        if (best < 0 || rank < bestRank) {
            best = member;
            bestRank = rank;
        }
    }
    row.focusTarget = messages_[best >= 0 ? best : thread.back()];
    return row;
}

void Inbox::syncModels() {
    const std::vector<qsizetype> shown = visiblePositions();
    QList<MessageRow> rows;
    rows.reserve(qsizetype(shown.size()));
    for (const qsizetype position : shown)
        rows.append(cardRow(position));
    visibleModel_.setRows(std::move(rows));

    QList<MessageRow> focused;
    for (const Message& message : focusedMessages())
        focused.append(MessageRow{message, true, message.unread, 0, message.subject, message});
    focusedModel_.setRows(std::move(focused));

    // Unread counts of every scope in one pass; the menus read them from their rows.
    QHash<InboxScope, int> unread;
    Summary summary;
    for (const Message& message : std::as_const(messages_)) {
        if (message.scope == scope_ && !message.released)
            ++summary.review;
        if (!message.unread || !message.released)
            continue;
        ++unread[message.scope];
        ++summary.total;
        if (message.scope == scope_) {
            ++summary.unread;
            if (message.kind == ConversationKind::direct)
                ++summary.direct;
        }
    }
    summary.focused = focusedCount();
    summary.scopeName = scopeName();
    QList<ScopeRow> scopes;
    scopes.reserve(availableScopes_.size());
    for (const InboxScope& scope : availableScopes_) {
        const auto name = scopeNames_.constFind(scope);
        const bool named = name != scopeNames_.cend();
        scopes.append(ScopeRow{scope.rawValue, named ? name.value() : QString(),
                               named ? name.value() : QString(fallbackScopeName), unread.value(scope)});
    }
    std::stable_sort(scopes.begin(), scopes.end(), [](const ScopeRow& a, const ScopeRow& b) {
        if (a.unreadCount != b.unreadCount)
            return a.unreadCount > b.unreadCount;
        return a.name < b.name;
    });
    scopeModel_.setRows(std::move(scopes));

    QVariantMap colors;
    const QHash<QString, QString> scopeColors = labelColors_.value(scope_);
    for (auto it = scopeColors.cbegin(); it != scopeColors.cend(); ++it) {
        if (isColorText(it.value()))
            colors.insert(it.key(), it.value());
    }
    QList<LabelRow> labelRows;
    for (const QString& label : labels())
        labelRows.append(LabelRow{label, colors.value(label).toString()});
    labelModel_.setRows(std::move(labelRows));

    const std::optional<Message> chosen = selected();
    if (live_ && chosen) {
        readerRowModel_.setRows(replyRows(*chosen, true));
        conversationRowModel_.setRows(replyRows(*chosen, false));
    } else {
        readerRowModel_.setRows({});
        conversationRowModel_.setRows({});
    }

    if (summary != summary_) {
        summary_ = std::move(summary);
        emit countsChanged();
    }
    if (colors != scopeLabelColors_) {
        scopeLabelColors_ = std::move(colors);
        emit scopeLabelColorsChanged();
    }
    const QString key = chosen ? threadKey(*chosen) : QString();
    if (key != selectedThreadKey_) {
        selectedThreadKey_ = key;
        emit selectedThreadKeyChanged();
    }
    updateReaderResizable();
}

bool Inbox::hasUnsentDrafts() const {
    if (!directDraft_.trimmed().isEmpty())
        return true;
    return std::any_of(replyDrafts_.cbegin(), replyDrafts_.cend(),
                       [](const QString& draft) { return !draft.trimmed().isEmpty(); });
}

bool Inbox::hasSendingReplies() const {
    return std::any_of(pendingReplies_.cbegin(), pendingReplies_.cend(),
                       [](const PendingReply& reply) { return reply.sending(); });
}

QList<ConversationReply> Inbox::replyRows(const Message& message, bool excludingRoot) const {
    QList<Message> shownMembers = members(message);
    if (excludingRoot)
        shownMembers.removeIf([&](const Message& member) { return member.id == message.id; });
    QList<ConversationReply> rows;
    QSet<QString> shownServerIDs;
    const bool knowsAccount = hasText(accountID_);
    for (const Message& member : shownMembers) {
        ConversationReply row;
        row.id = member.id;
        if (hasText(member.serverMessageID)) {
            shownServerIDs.insert(*member.serverMessageID);
            const auto identity = replyIdentities_.constFind(*member.serverMessageID);
            if (identity != replyIdentities_.cend())
                row.id = identity.value();
        }
        row.sender =
            knowsAccount && *accountID_ == member.senderAccountID ? QString(ownSender) : member.sender;
        row.body = member.body;
        row.message = member;
        rows.append(std::move(row));
    }
    const QString key = threadKey(message);
    for (const PendingReply& reply : pendingReplies_) {
        if (reply.thread != key)
            continue;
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

bool Inbox::cardIsFocused(const Message& message) const {
    if (focusedIDs_.isEmpty())
        return false;
    const QList<Message> thread = members(message);
    return std::any_of(thread.cbegin(), thread.cend(),
                       [&](const Message& member) { return focusedIDs_.contains(member.id); });
}

Message Inbox::cardFocusTarget(const Message& message) const {
    const QList<Message> thread = members(message);
    if (thread.isEmpty())
        return message;
    const Message* best = nullptr;
    qsizetype bestRank = 0;
    for (const Message& member : thread) {
        const qsizetype rank = focusOrder_.indexOf(member.id);
        if (rank >= 0 && (!best || rank < bestRank)) {
            best = &member;
            bestRank = rank;
        }
    }
    return best ? *best : thread.last();
}

// ---- Commands --------------------------------------------------------------------------------------

bool Inbox::updateFirstMessage(const QUuid& id, const std::function<bool(Message&)>& change) {
    for (qsizetype i = 0; i < messages_.size(); ++i) {
        if (messages_[i].id != id)
            continue;
        Message updated = messages_[i];
        if (!change(updated))
            return false;
        messages_[i] = std::move(updated);
        messagesWritten();
        return true;
    }
    return false;
}

void Inbox::select(const Message& message) {
    const Batch batch(*this);
    if (live_)
        mutate(QString(readOperation), message);
    setSelectedID(message.id);
    setReaderTucked(canResizeReader() && focusedIDs_.contains(message.id));
    if (!live_) {
        updateFirstMessage(message.id, [](Message& stored) {
            if (!stored.unread)
                return false;
            stored.unread = false;
            return true;
        });
    }
    setPinned(true);
    open();
}

void Inbox::switchScope(const InboxScope& scope) {
    const Batch batch(*this);
    setScope(scope);
    setSelectedID(std::nullopt);
    setFilter(InboxFilter::all);
    setQuery(QString());
    setLabel(QString(::everyLabel));
    setKind(std::nullopt);
}

void Inbox::open() {
    setExpanded(true);
    if (onOpen)
        onOpen();
}

void Inbox::close() {
    const Batch batch(*this);
    setFocusHoldsOpen(false);
    setPinned(false);
    setSelectedID(std::nullopt);
    setExpanded(false);
}

bool Inbox::closeFromOutsideClick(int clickCount) {
    if (clickCount < 2 && (focusHoldsOpen_ || selectedID_))
        return false;
    close();
    return true;
}

bool Inbox::openWorkspace(const std::optional<Message>& message) {
    if (!hasText(serviceOrigin_))
        return false;
    QString address = *serviceOrigin_ + QStringLiteral("/workspace");
    if (message && !message->scope.isPersonal()) {
        const auto encoded = [](const QString& text) {
            return QString::fromLatin1(QUrl::toPercentEncoding(text));
        };
        address += QStringLiteral("#team=") + encoded(message->scope.rawValue);
        if (message->kind != ConversationKind::inbox)
            address += QStringLiteral("&conversation=") + encoded(message->conversationID);
        else
            address += QStringLiteral("&view=inbox");
    }
    // The origin comes from the service's output: hand on only a well-formed web address.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return false;
    const bool opened = urlOpener_ && urlOpener_(url);
    if (!opened)
        setActionError(QString(noWebOpenerError));
    else if (actionError_ == noWebOpenerError)
        setActionError(std::nullopt);
    return opened;
}

void Inbox::toggleFocus(const Message& message) {
    const Batch batch(*this);
    const std::optional<Message> stored = this->message(message.id);
    if (!stored || !stored->released)
        return;
    const bool focused = focusedIDs_.contains(stored->id);
    if (!focused && canResizeReader())
        setReaderTucked(true);
    if (live_) {
        mutate(focused ? QString(unfocusOperation) : QString(focusOperation), *stored);
        return;
    }
    QList<QUuid> order = focusOrder_;
    order.removeAll(stored->id);
    if (focused) {
        setFocus(std::move(order));
        return;
    }
    order.prepend(stored->id);
    setFocus(std::move(order));
    setFocusHoldsOpen(true);
    setPinned(true);
    open();
}

void Inbox::applyChangeRule(const LocalChange& change, QList<QUuid>& focus, QHash<QUuid, bool>& unread) {
    if (change.operation == readOperation) {
        unread.insert(change.localID, false);
        return;
    }
    focus.removeAll(change.localID);
    if (change.operation == focusOperation)
        focus.prepend(change.localID);
}

void Inbox::mutate(const QString& operation, const Message& message) {
    if (!hasText(message.remoteID) || !message.released)
        return;
    const Batch batch(*this);
    QList<Message> targets;
    if (operation == readOperation) {
        for (const Message& member : members(message)) {
            if (member.unread)
                targets.append(member);
        }
    } else {
        targets.append(message);
    }
    for (const Message& target : targets) {
        if (hasText(target.remoteID))
            changes_.append(LocalChange{operation, target.id, *target.remoteID});
    }
    if (changes_.isEmpty())
        return;
    ++revision_;
    projectChanges();
    if (operation == focusOperation) {
        setFocusHoldsOpen(true);
        setPinned(true);
        open();
    }
    if (!drainingChanges_) {
        drainingChanges_ = true;
        startDrain();
    }
}

void Inbox::projectChanges() {
    const Batch batch(*this);
    QList<QUuid> focus = confirmedFocus_;
    QHash<QUuid, bool> unread = confirmedUnread_;
    for (const LocalChange& change : changes_)
        applyChangeRule(change, focus, unread);
    setFocus(std::move(focus));
    bool changed = false;
    for (qsizetype i = 0; i < messages_.size(); ++i) {
        const auto state = unread.constFind(messages_[i].id);
        if (state != unread.cend() && messages_[i].unread != state.value()) {
            messages_[i].unread = state.value();
            changed = true;
        }
    }
    if (changed)
        readStatesWritten();
}

void Inbox::sendReply(const Message& message) {
    if (live_)
        sendReplyLive(message);
}

void Inbox::confirmReply(const QUuid& id, const QString& serverID, const QString& status) {
    const Batch batch(*this);
    replyIdentities_.insert(serverID, id);
    for (PendingReply& reply : pendingReplies_) {
        if (reply.id != id)
            continue;
        reply.serverID = serverID;
        reply.status = status == QLatin1String("quarantined") ? awaitingReviewStatus : QString();
        emit pendingRepliesChanged();
        break;
    }
    listTouched();
}

void Inbox::prunePendingReplies() {
    if (pendingReplies_.isEmpty())
        return;
    const auto confirmed = [this](const PendingReply& reply) {
        if (!hasText(reply.serverID))
            return false;
        for (qsizetype i = 0; i < messages_.size(); ++i) {
            if (messages_[i].serverMessageID == reply.serverID && threadKeyAt(i) == reply.thread)
                return true;
        }
        return false;
    };
    if (pendingReplies_.removeIf(confirmed) > 0) {
        emit pendingRepliesChanged();
        listTouched();
    }
}

void Inbox::refresh() {
    if (live_)
        refreshLive();
}

void Inbox::startSync() {
    if (live_)
        startSyncLive();
}

void Inbox::beginArrival(const QUuid& id) {
    setLatestArrivalID(id);
    setArrival(true);
    if (onArrival)
        onArrival();
    arrivalTimer_.start(arrivalPeriod_);
}

// ---- Geometry and other seams ----------------------------------------------------------------------

void Inbox::setReaderResizeRule(std::function<bool()> rule) {
    readerResizeRule_ = std::move(rule);
    updateReaderResizable();
}

void Inbox::readerResizeRuleChanged() {
    updateReaderResizable();
}

void Inbox::updateReaderResizable() {
    const bool now = canResizeReader();
    if (now == canResizeReaderNow_)
        return;
    canResizeReaderNow_ = now;
    emit canResizeReaderChanged();
}

bool Inbox::canResizeReader() const {
    return selectedID_.has_value() && readerResizeRule_ && selected().has_value() && readerResizeRule_();
}

void Inbox::toggleReaderSize() {
    if (canResizeReader())
        setReaderTucked(!readerTucked_);
}

void Inbox::setUrlOpener(UrlOpener opener) {
    urlOpener_ = std::move(opener);
}

void Inbox::setArrivalPeriod(std::chrono::milliseconds period) {
    arrivalPeriod_ = period;
}

// ---- QML forms -------------------------------------------------------------------------------------

std::optional<Message> Inbox::resolve(const QVariant& value) const {
    if (value.metaType() == QMetaType::fromType<Message>()) {
        const Message given = value.value<Message>();
        const std::optional<Message> stored = message(given.id);
        return stored ? stored : given;
    }
    if (value.metaType() == QMetaType::fromType<QUuid>())
        return message(value.value<QUuid>());
    if (value.canConvert<QString>()) {
        const QUuid id = uuidFromString(value.toString());
        if (!id.isNull())
            return message(id);
    }
    return std::nullopt;
}

QString Inbox::threadKey(const QVariant& value) const {
    const auto found = resolve(value);
    return found ? threadKey(*found) : QString();
}

QVariantList Inbox::members(const QVariant& value) const {
    const auto found = resolve(value);
    return found ? toVariants(members(*found)) : QVariantList();
}

QVariantList Inbox::replyRows(const QVariant& value, bool excludingRoot) const {
    QVariantList rows;
    if (const auto found = resolve(value)) {
        for (const ConversationReply& row : replyRows(*found, excludingRoot))
            rows.append(QVariant::fromValue(row));
    }
    return rows;
}

bool Inbox::cardIsFocused(const QVariant& value) const {
    const auto found = resolve(value);
    return found && cardIsFocused(*found);
}

QVariant Inbox::cardFocusTarget(const QVariant& value) const {
    const auto found = resolve(value);
    return found ? QVariant::fromValue(cardFocusTarget(*found)) : QVariant();
}

bool Inbox::isFocused(const QVariant& value) const {
    const auto found = resolve(value);
    return found && focusedIDs_.contains(found->id);
}

QVariant Inbox::message(const QVariant& id) const {
    const auto found = resolve(id);
    return found ? QVariant::fromValue(*found) : QVariant();
}

int Inbox::unreadCountIn(const QString& scope) const {
    return unreadCount(InboxScope(scope));
}

QString Inbox::scopeDisplayName(const QString& scope) const {
    return scopeNames_.value(InboxScope(scope));
}

QString Inbox::labelColor(const QString& scope, const QString& label) const {
    const QString color = labelColors_.value(InboxScope(scope)).value(label);
    return isColorText(color) ? color : QString();
}

QString Inbox::replyDraft(const QString& threadKey) const {
    return replyDrafts_.value(threadKey);
}

void Inbox::setReplyDraft(const QString& threadKey, const QString& text) {
    const auto it = replyDrafts_.constFind(threadKey);
    if (it != replyDrafts_.cend() && it.value() == text)
        return;
    replyDrafts_.insert(threadKey, text);
    emit replyDraftsChanged();
    emit draftsChanged();
}

void Inbox::select(const QVariant& value) {
    if (const auto found = resolve(value))
        select(*found);
}

void Inbox::switchScope(const QString& scope) {
    switchScope(InboxScope(scope));
}

bool Inbox::openWorkspace(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return openWorkspace(std::optional<Message>());
    return openWorkspace(resolve(value));
}

void Inbox::toggleFocus(const QVariant& value) {
    if (const auto found = resolve(value))
        toggleFocus(*found);
}

void Inbox::sendReply(const QVariant& value) {
    if (const auto found = resolve(value))
        sendReply(*found);
}

void Inbox::simulate(const QString& scope) {
    simulate(scope.isEmpty() ? std::nullopt : std::optional<InboxScope>(InboxScope(scope)));
}

void Inbox::addDemoReply(const QVariant& value, const QString& body) {
    if (const auto found = resolve(value))
        addDemoReply(found->id, body);
}

void Inbox::setTeamLabel(const QString& label, const QVariant& value) {
    if (const auto found = resolve(value))
        setTeamLabel(label, found->id);
}

// ---- Text forms behind the QML properties ----------------------------------------------------------

QVariantList Inbox::messageValues() const {
    return toVariants(messages_);
}

QString Inbox::selectedIDText() const {
    return selectedID_ ? uuidString(*selectedID_) : QString();
}

void Inbox::setSelectedIDText(const QString& id) {
    if (id.isEmpty()) {
        setSelectedID(std::nullopt);
        return;
    }
    const QUuid parsed = uuidFromString(id);
    if (!parsed.isNull())
        setSelectedID(parsed);
}

void Inbox::setGeometryProfileName(const QString& name) {
    if (const auto profile = motionProfileFromName(name))
        setGeometryProfile(*profile);
}

void Inbox::setFilterText(const QString& name) {
    if (const auto filter = inboxFilterFromName(name))
        setFilter(*filter);
}

void Inbox::setKindRaw(const QString& raw) {
    if (raw.isEmpty()) {
        setKind(std::nullopt);
        return;
    }
    if (const auto kind = conversationKindFromRaw(raw))
        setKind(*kind);
}

QStringList Inbox::focusOrderTexts() const {
    QStringList ids;
    for (const QUuid& id : focusOrder_)
        ids.append(uuidString(id));
    return ids;
}

QVariantMap Inbox::scopeNameValues() const {
    QVariantMap names;
    for (auto it = scopeNames_.cbegin(); it != scopeNames_.cend(); ++it)
        names.insert(it.key().rawValue, it.value());
    return names;
}

QStringList Inbox::availableScopeTexts() const {
    QStringList scopes;
    for (const InboxScope& scope : availableScopes_)
        scopes.append(scope.rawValue);
    return scopes;
}

QVariantMap Inbox::labelColorValues() const {
    QVariantMap colors;
    for (auto it = labelColors_.cbegin(); it != labelColors_.cend(); ++it) {
        QVariantMap labels;
        for (auto label = it.value().cbegin(); label != it.value().cend(); ++label)
            labels.insert(label.key(), label.value());
        colors.insert(it.key().rawValue, labels);
    }
    return colors;
}

QVariantMap Inbox::replyDraftValues() const {
    QVariantMap drafts;
    for (auto it = replyDrafts_.cbegin(); it != replyDrafts_.cend(); ++it)
        drafts.insert(it.key(), it.value());
    return drafts;
}

QVariantList Inbox::pendingReplyValues() const {
    QVariantList replies;
    for (const PendingReply& reply : pendingReplies_)
        replies.append(QVariant::fromValue(reply));
    return replies;
}

QVariant Inbox::selectedValue() const {
    const auto message = selected();
    return message ? QVariant::fromValue(*message) : QVariant();
}

QStringList Inbox::conversationKindTexts() const {
    QStringList kinds;
    for (const ConversationKind kind : allConversationKinds())
        kinds.append(rawValue(kind));
    return kinds;
}
