// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Messages as list rows: the visible list and the focused messages. Roles are named after the record
// fields (`sender`, `subject`, `unread`, ...); `message` is the whole record, and a visible row also
// carries what its card shows about the message's thread.

#include "InboxRecords.h"
#include "KeyedListModel.h"
#include "MessageStore.h"

#include <functional>
#include <vector>

// One row: the message and the thread facts of its card. The records are the store's, shared: a row
// costs the same whatever its messages hold, and building thousands of them reads none of it.
struct MessageRow {
    SharedMessage record;
    // The message's id, beside the record: following rows by id reads no record.
    QUuid id;
    bool cardFocused = false;  // a member of the message's thread is focused
    bool anyUnread = false;    // a member of the message's thread is unread
    int memberCount = 0;       // released members of the message's thread
    // The thread's latest member, whose subject the card shows, and the member the card's focus button
    // acts on; empty where that is the row's own message, as it is for most cards.
    SharedMessage latestRecord;
    SharedMessage focusRecord;
    // The store's digests of the records above (read state aside) when the row was built: a later sync
    // compares these instead of the records, which it would otherwise read cold.
    quint64 messageContent = 0;
    quint64 focusTargetContent = 0;
    quint64 latestContent = 0;
    // The read states of the message and of the focus target when the row was built, likewise.
    bool messageUnread = false;
    bool focusTargetUnread = false;

    // The row's message; an empty message for a row that shows none.
    const Message& message() const;
    const Message& focusTarget() const { return focusRecord ? *focusRecord : message(); }
    const QString& latestSubject() const { return latestRecord ? latestRecord->subject : message().subject; }

    friend bool operator==(const MessageRow& a, const MessageRow& b);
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
    // `matches` may also point a kept row at the records it shows as they are now stored (same content):
    // rows then never hold on to a list the store has let go of.
    using MakeRow = std::function<MessageRow(qsizetype)>;
    using RowMatches = std::function<bool(MessageRow&, qsizetype)>;
    void update(const std::vector<QUuid>& ids, const MakeRow& make, const RowMatches& matches);
    const QList<MessageRow>& rows() const { return rows_; }

    // The message of a row (an empty message out of range), for scripts and tests.
    Q_INVOKABLE Message at(int row) const;
    // The row showing the message with that id text, or -1.
    Q_INVOKABLE int indexOf(const QString& id) const;

private:
    QList<MessageRow> rows_;
    // The ids of `rows_`, side by side: an update reads these rather than each row's record.
    std::vector<QUuid> keys_;
};
