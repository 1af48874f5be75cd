// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "MessageListModel.h"

// Keeps a flat list of message rows and answers a view's role queries from the records those rows
// share. New content comes in through `setRows`, which takes finished rows, or `update`, which
// takes ids and builds rows on demand; both pass a row comparison to the sync helpers. `keys_`
// must mirror the ids of `rows_` in order, because `update` works from those keys. Reads go
// through `message()`, so a row without a record still yields an empty message.
const Message& MessageRow::message() const {
    // Static because the result is a reference: it must outlive the call for rows without a
    // record.
    static const Message none;
    return record ? *record : none;
}

bool operator==(const MessageRow& a, const MessageRow& b) {
    // The address test comes first, so two rows sharing one record are found equal without reading
    // its content.
    const auto same = [](const Message& x, const Message& y) { return &x == &y || sameContent(x, y); };
    // The flags and the count come first, so rows with 3 and 4 members differ before any record is
    // read. The latest member counts by its subject alone: another latest message with the same
    // subject leaves the rows equal.
    return a.cardFocused == b.cardFocused && a.anyUnread == b.anyUnread && a.memberCount == b.memberCount &&
           a.latestSubject() == b.latestSubject() && same(a.message(), b.message()) &&
           same(a.focusTarget(), b.focusTarget());
}

// A valid parent is itself a row, and rows of a flat list have no children.
int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    // Rejects stale or foreign indexes, so the unchecked row access below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MessageRow& row = rows_[index.row()];
    const Message& m = row.message();
    switch (role) {
    case Qt::DisplayRole:
    case SubjectRole:
        return m.displaySubject();
    case IdRole:
        return m.idText();
    case SenderRole:
        return m.displaySender();
    case InitialsRole:
        return m.initials;
    case BodyRole:
        return m.bodyText();
    case CategoryRole:
        return m.displayCategory();
    case ColorRole:
        return QVariant::fromValue(m.color);
    case UnreadRole:
        return m.unread;
    case ScopeRole:
        return m.scopeRaw();
    case KindRole:
        return m.kindRaw();
    case ConversationRole:
        return m.conversation;
    case ConversationIDRole:
        return m.conversationID;
    case SenderAccountIDRole:
        return m.senderAccountID;
    case ReleasedRole:
        return m.released;
    case RepliesRole:
        return m.replyValues();
    case RemoteIDRole:
        return m.remoteIDText();
    case ServerMessageIDRole:
        return m.serverMessageIDText();
    case ReplyToRole:
        return m.replyToText();
    case SentAtRole:
        return m.sentAt;
    case MessageRole:
        return QVariant::fromValue(m);
    case CardFocusedRole:
        return row.cardFocused;
    case AnyUnreadRole:
        return row.anyUnread;
    case MemberCountRole:
        return row.memberCount;
    case LatestSubjectRole:
        // Taken from the thread's latest member, which may be another message than the row's own.
        return displayLine(row.latestSubject());
    case FocusTargetRole:
        return QVariant::fromValue(row.focusTarget());
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
    // These names are what QML delegates bind to. A role added to the enum needs an entry here as
    // well as a case in `data`.
    return {
        {IdRole, "id"},
        {SenderRole, "sender"},
        {InitialsRole, "initials"},
        {SubjectRole, "subject"},
        {BodyRole, "body"},
        {CategoryRole, "category"},
        {ColorRole, "color"},
        {UnreadRole, "unread"},
        {ScopeRole, "scope"},
        {KindRole, "kind"},
        {ConversationRole, "conversation"},
        {ConversationIDRole, "conversationID"},
        {SenderAccountIDRole, "senderAccountID"},
        {ReleasedRole, "released"},
        {RepliesRole, "replies"},
        {RemoteIDRole, "remoteID"},
        {ServerMessageIDRole, "serverMessageID"},
        {ReplyToRole, "replyTo"},
        {SentAtRole, "sentAt"},
        {MessageRole, "message"},
        {CardFocusedRole, "cardFocused"},
        {AnyUnreadRole, "anyUnread"},
        {MemberCountRole, "memberCount"},
        {LatestSubjectRole, "latestSubject"},
        {FocusTargetRole, "focusTarget"},
    };
}

void MessageListModel::setRows(QList<MessageRow> rows) {
    syncRows(
        rows_, std::move(rows), [](const MessageRow& row) { return row.id; },
        [](const MessageRow& a, const MessageRow& b) { return a == b; });
    // The ids are copied afresh from the synced rows, so the next `update` compares against what
    // is really shown.
    keys_.clear();
    keys_.reserve(size_t(rows_.size()));
    for (const MessageRow& row : std::as_const(rows_))
        keys_.push_back(row.id);
}

void MessageListModel::update(const std::vector<QUuid>& ids, const MakeRow& make, const RowMatches& matches) {
    // The kept row handed to `matches` is this model's own, which it may bring up to date.
    std::function<bool(const MessageRow&, qsizetype)> check;
    // The callback's row is const, so the row is fetched again from `rows_` by position to let
    // `matches` change it. An empty `matches` leaves `check` empty too.
    if (matches)
        check = [&](const MessageRow&, qsizetype i) { return matches(rows_[i], i); };
    syncKeys(rows_, keys_, ids, make, check, [](const MessageRow& a, const MessageRow& b) { return a == b; });
}

Message MessageListModel::at(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].message() : Message{};
}

int MessageListModel::indexOf(const QString& id) const {
    // Parsed once, then compared as ids; if several rows share the id, the first one wins.
    const QUuid wanted = uuidFromString(id);
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == wanted)
            return int(i);
    }
    return -1;
}
