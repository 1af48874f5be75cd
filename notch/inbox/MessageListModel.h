// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Messages as list rows: the visible list and the focused messages. Roles are named after the record
// fields (`sender`, `subject`, `unread`, ...); `message` is the whole record, and a visible row also
// carries what its card shows about the message's thread.

#include "InboxRecords.h"
#include "KeyedListModel.h"

#include <functional>
#include <vector>

// One row: the message and the thread facts of its card.
struct MessageRow {
    Message message;
    bool cardFocused = false;  // a member of the message's thread is focused
    bool anyUnread = false;    // a member of the message's thread is unread
    int memberCount = 0;       // released members of the message's thread
    QString latestSubject;     // subject of the thread's latest member (the message's own without members)
    // The member the card's focus button acts on when that is not the message itself: most cards act on
    // their own message, and a second copy of it would cost as much again as the row.
    std::optional<Message> otherFocusTarget;
    // The store's digests of the records above (read state aside) when the row was built: a later sync
    // compares these instead of the records, which it would otherwise read cold.
    quint64 messageContent = 0;
    quint64 focusTargetContent = 0;
    quint64 latestContent = 0;

    const Message& focusTarget() const { return otherFocusTarget ? *otherFocusTarget : message; }

    friend bool operator==(const MessageRow& a, const MessageRow& b) {
        return a.cardFocused == b.cardFocused && a.anyUnread == b.anyUnread && a.memberCount == b.memberCount &&
               a.latestSubject == b.latestSubject && sameContent(a.message, b.message) &&
               sameContent(a.focusTarget(), b.focusTarget());
    }
};

class MessageListModel : public KeyedListModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        SenderRole,
        InitialsRole,
        SubjectRole,
        BodyRole,
        CategoryRole,
        ColorRole,
        UnreadRole,
        ScopeRole,
        KindRole,
        ConversationRole,
        ConversationIDRole,
        SenderAccountIDRole,
        ReleasedRole,
        RepliesRole,
        RemoteIDRole,
        ServerMessageIDRole,
        ReplyToRole,
        SentAtRole,
        MessageRole,
        CardFocusedRole,
        AnyUnreadRole,
        MemberCountRole,
        LatestSubjectRole,
        FocusTargetRole,
    };
    Q_ENUM(Role)

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Signals only the rows that differ from the current ones.
    void setRows(QList<MessageRow> rows);
    // The same for the list whose rows show the messages with the ids `ids` (unique), in order: a row is
    // built, by `make(i)` for `ids[i]`, only where one is needed. Kept rows are taken as they are when
    // `matches` is empty, else checked with `matches(row, i)` (see KeyedListModel::syncKeys).
    using MakeRow = std::function<MessageRow(qsizetype)>;
    using RowMatches = std::function<bool(const MessageRow&, qsizetype)>;
    void update(const std::vector<QUuid>& ids, const MakeRow& make, const RowMatches& matches);
    const QList<MessageRow>& rows() const { return rows_; }

    // The message of a row (an empty message out of range), for scripts and tests.
    Q_INVOKABLE Message at(int row) const;
    // The row showing the message with that id text, or -1.
    Q_INVOKABLE int indexOf(const QString& id) const;

private:
    QList<MessageRow> rows_;
};
