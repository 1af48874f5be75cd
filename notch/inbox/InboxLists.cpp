// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// The lists and counts the views show, derived from the messages, the filters and the focus order.

#include "Inbox.h"

#include "InboxSource.h"

#include "SearchFolding.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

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
           SearchFolding::contains(message.bodyText(), foldedQuery, rules) ||
           SearchFolding::contains(message.conversation, foldedQuery, rules);
}

} // namespace

bool Inbox::isColorText(const QString& text) {
    // Anchored at both ends: a plain "$" would also accept a trailing line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("#[0-9A-Fa-f]{6}")));
    return pattern.match(text).hasMatch();
}

QList<Message> Inbox::scopedMessages() const {
    QList<Message> result;
    for (const Message& message : messages()) {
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
        rows.append(store_.at(i));
    return rows;
}

std::vector<qsizetype> Inbox::visiblePositions() const {
    const bool everyLabelShown = label_ == everyLabel;
    const bool personal = scope_.isPersonal();
    const auto searchRules = SearchFolding::rulesFor(QLocale());
    const QString foldedQuery = SearchFolding::fold(query_, searchRules);
    std::vector<qsizetype> kept;
    for (qsizetype i = 0; i < store_.messages().size(); ++i) {
        const Message& message = store_.at(i);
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
            const QUuid& id = store_.at(i).id;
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
        if (!focusedIDs_.contains(store_.at(i).id))
            ordered.push_back(i);
    }

    // Demo messages are threads of their own; live threads show as one card.
    if (store_.threads() == MessageStore::Threads::eachMessage)
        return ordered;

    std::vector<qsizetype> rows;
    rows.reserve(ordered.size());
    std::vector<bool> seen(store_.threadCount(), false);
    for (const qsizetype i : ordered) {
        const qsizetype key = store_.threadAt(i);
        if (seen[key])
            continue;
        seen[key] = true;
        const std::vector<qsizetype>& members = store_.threadMembers(key);
        rows.push_back(members.empty() ? i : members.front());
    }
    return rows;
}

int Inbox::unreadCount() const {
    return unreadCount(scope_);
}

int Inbox::unreadCount(const InboxScope& scope) const {
    int count = 0;
    for (const Message& message : messages()) {
        if (message.scope == scope && message.unread && message.released)
            ++count;
    }
    return count;
}

int Inbox::totalUnreadCount() const {
    int count = 0;
    for (const Message& message : messages()) {
        if (message.unread && message.released)
            ++count;
    }
    return count;
}

int Inbox::directUnreadCount() const {
    int count = 0;
    for (const Message& message : messages()) {
        if (message.scope == scope_ && message.kind == ConversationKind::direct && message.unread &&
            message.released)
            ++count;
    }
    return count;
}

int Inbox::reviewCount() const {
    int count = 0;
    for (const Message& message : messages()) {
        if (message.scope == scope_ && !message.released)
            ++count;
    }
    return count;
}

QList<InboxScope> Inbox::sortedScopes() const {
    QHash<InboxScope, int> unread;
    for (const Message& message : messages()) {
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
    for (const Message& sample : source_->labelSamples())
        take(sample);
    for (const Message& message : messages())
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
    for (const QUuid& id : focusOrder_) {
        const qsizetype first = store_.firstPosition(id);
        if (first < 0)
            continue;
        if (store_.at(first).released) {
            result.append(store_.at(first));
            continue;
        }
        for (qsizetype i = first + 1; i < store_.messages().size(); ++i) {
            if (store_.at(i).id == id && store_.at(i).released) {
                result.append(store_.at(i));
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
    const Message& message = store_.at(position);
    MessageRow row;
    row.message = message;
    const std::vector<qsizetype>& thread = store_.threadMembers(store_.threadAt(position));
    row.memberCount = int(thread.size());
    if (thread.empty()) {
        row.latestSubject = message.subject;
        row.focusTarget = message;
        return row;
    }
    row.latestSubject = store_.at(thread.back()).subject;
    qsizetype best = -1;
    qsizetype bestRank = 0;
    for (const qsizetype member : thread) {
        const Message& m = store_.at(member);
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
    row.focusTarget = store_.at(best >= 0 ? best : thread.back());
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
    for (const Message& message : messages()) {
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
    if (store_.threads() == MessageStore::Threads::replyChains && chosen) {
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
