// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "InboxListModels.h"

namespace {

// Answers item views from three flat row lists built alike: rowCount and data read `rows_`,
// roleNames gives QML its names for the roles, and setRows passes the new list to syncRows with a
// key that identifies a row and a test for equal content. Each data call first asks validIndex,
// which accepts only an index of this model, within its bounds and without a parent, so `rows_`
// needs no further range check there. The lookups by plain row number check the range themselves.
bool validIndex(const QAbstractItemModel& model, const QModelIndex& index) {
    return model.checkIndex(index, QAbstractItemModel::CheckIndexOption::IndexIsValid |
                                       QAbstractItemModel::CheckIndexOption::ParentIsInvalid);
}

} // namespace

// ---- Scopes ----------------------------------------------------------------------------------------

int ScopeListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: its rows belong to the invalid root index, and a row asked for its
    // children reports none.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ScopeListModel::data(const QModelIndex& index, int role) const {
    if (!validIndex(*this, index))
        return {};
    const ScopeRow& row = rows_[index.row()];
    switch (role) {
    case ScopeRole:
        return row.scope;
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case TitleRole:
        return row.title;
    case UnreadCountRole:
        return row.unreadCount;
    default:
        return {};
    }
}

QHash<int, QByteArray> ScopeListModel::roleNames() const {
    // Qt::DisplayRole is answered by data but has no name here, so QML delegates must use one of
    // these names.
    return {{ScopeRole, "scope"}, {NameRole, "name"}, {TitleRole, "title"}, {UnreadCountRole, "unreadCount"}};
}

void ScopeListModel::setRows(QList<ScopeRow> rows) {
    // The scope's raw value is the key: an unread count going from 2 to 3 is the same row with new
    // content, not a removal and an insertion.
    syncRows(
        rows_, std::move(rows), [](const ScopeRow& row) { return row.scope; },
        [](const ScopeRow& a, const ScopeRow& b) { return a == b; });
}

QString ScopeListModel::scopeAt(int row) const {
    // A row of -1, or one equal to the size, gives an empty string.
    return row >= 0 && row < rows_.size() ? rows_[row].scope : QString();
}

// ---- Labels ----------------------------------------------------------------------------------------

int LabelListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant LabelListModel::data(const QModelIndex& index, int role) const {
    if (!validIndex(*this, index))
        return {};
    const LabelRow& row = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return row.label;
    case ColorRole:
        return row.color;
    default:
        return {};
    }
}

QHash<int, QByteArray> LabelListModel::roleNames() const {
    return {{LabelRole, "label"}, {ColorRole, "color"}};
}

void LabelListModel::setRows(QList<LabelRow> rows) {
    // Keyed by the label text, so a new colour changes a row in place, while a renamed label is a
    // different row.
    syncRows(
        rows_, std::move(rows), [](const LabelRow& row) { return row.label; },
        [](const LabelRow& a, const LabelRow& b) { return a == b; });
}

QString LabelListModel::labelAt(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].label : QString();
}

// ---- Conversation rows -----------------------------------------------------------------------------

int ReplyRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ReplyRowModel::data(const QModelIndex& index, int role) const {
    if (!validIndex(*this, index))
        return {};
    const ConversationReply& row = rows_[index.row()];
    switch (role) {
    case IdRole:
        return row.idText();
    case SenderRole:
        return row.displaySender();
    case Qt::DisplayRole:
    case BodyRole:
        return row.body;
    case MessageRole:
        return row.messageValue();
    case HasMessageRole:
        return row.hasMessage();
    case StatusRole:
        return row.status;
    case ReplyRole:
        return QVariant::fromValue(row);
    default:
        return {};
    }
}

QHash<int, QByteArray> ReplyRowModel::roleNames() const {
    return {{IdRole, "id"},           {SenderRole, "sender"}, {BodyRole, "body"},   {MessageRole, "message"},
            {HasMessageRole, "hasMessage"}, {StatusRole, "status"}, {ReplyRole, "reply"}};
}

void ReplyRowModel::setRows(QList<ConversationReply> rows) {
    // Rows with the same id are compared through sameContent rather than `==`, so a field newly
    // shown by data must be covered there too, or its changes go unnoticed.
    syncRows(
        rows_, std::move(rows), [](const ConversationReply& row) { return row.id; },
        [](const ConversationReply& a, const ConversationReply& b) { return sameContent(a, b); });
}

ConversationReply ReplyRowModel::at(int row) const {
    // Out of range yields a default-constructed reply, so a caller that needs to tell the two
    // apart has to check the row first.
    return row >= 0 && row < rows_.size() ? rows_[row] : ConversationReply{};
}
