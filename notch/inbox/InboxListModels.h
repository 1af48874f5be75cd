// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The smaller lists the views show: the scope menu, the label menu and the rows of a conversation. Each
// signals only the rows that changed (see KeyedListModel).

#include "InboxRecords.h"
#include "KeyedListModel.h"

// One entry of the scope menus and the unread indicator, in menu order.
struct ScopeRow {
    QString scope;  // raw value
    QString name;   // display name; empty when the scope has none
    QString title;  // what menus show: the name, or "Inbox" when the scope has none
    int unreadCount = 0;

    friend bool operator==(const ScopeRow&, const ScopeRow&) = default;
};

class ScopeListModel : public KeyedListModel {
    Q_OBJECT

public:
    enum Role { ScopeRole = Qt::UserRole + 1, NameRole, TitleRole, UnreadCountRole };
    Q_ENUM(Role)

    // The menus over it are filled by an Instantiator, which does not follow moves.
    explicit ScopeListModel(QObject* parent = nullptr) : KeyedListModel(parent) { setSignalsMoves(false); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<ScopeRow> rows);
    const QList<ScopeRow>& rows() const { return rows_; }
    // The raw value of a row's scope (empty out of range), for scripts and tests.
    Q_INVOKABLE QString scopeAt(int row) const;

private:
    QList<ScopeRow> rows_;
};

// One entry of the label menu: the label and its colour text in the current scope (empty when the scope
// names no valid colour for it).
struct LabelRow {
    QString label;
    QString color;

    friend bool operator==(const LabelRow&, const LabelRow&) = default;
};

class LabelListModel : public KeyedListModel {
    Q_OBJECT

public:
    enum Role { LabelRole = Qt::UserRole + 1, ColorRole };
    Q_ENUM(Role)

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<LabelRow> rows);
    const QList<LabelRow>& rows() const { return rows_; }
    Q_INVOKABLE QString labelAt(int row) const;

private:
    QList<LabelRow> rows_;
};

// The rows of a conversation under the selected message: thread members, then pending replies. A
// pending reply and the confirmed message that replaces it share one row identity, so the row stays.
class ReplyRowModel : public KeyedListModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        SenderRole,
        BodyRole,
        MessageRole,
        HasMessageRole,
        StatusRole,
        ReplyRole,
    };
    Q_ENUM(Role)

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<ConversationReply> rows);
    const QList<ConversationReply>& rows() const { return rows_; }
    Q_INVOKABLE ConversationReply at(int row) const;

private:
    QList<ConversationReply> rows_;
};
