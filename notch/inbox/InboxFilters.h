// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// What narrows the message list: the filter tab, the scope shown, the search text, the label and the
// conversation kind. Every write signals only a real change: its own NOTIFY signal for the views and one
// `changed` for the list derivation, once per command (a scope switch that resets four values says so once).
//
// From QML: the filter as its name ("all", "direct", "unread", "focused", "review"), the kind as its text
// ("Shared inbox", "Thread", "Direct", or "" for every kind), the scope as its raw id. The scope is written
// only through the inbox's `switchScope`, which also clears the selection.

#include "InboxRecords.h"

#include <QObject>
#include <QString>
#include <optional>

class InboxFilters : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString filter READ filterText WRITE setFilterText NOTIFY filterChanged)
    Q_PROPERTY(QString scope READ scopeRaw NOTIFY scopeChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(QString kind READ kindRaw WRITE setKindRaw NOTIFY kindChanged)

public:
    using QObject::QObject;

    InboxFilter filter() const { return filter_; }
    void setFilter(InboxFilter filter);
    const InboxScope& scope() const { return scope_; }
    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    // `everyLabel` shows every label.
    const QString& label() const { return label_; }
    void setLabel(const QString& label);
    // Empty shows every kind.
    std::optional<ConversationKind> kind() const { return kind_; }
    void setKind(std::optional<ConversationKind> kind);

    // Shows a scope from its start: the filter, the search, the label and the kind go back to showing
    // everything (also when the scope is the one already shown).
    void switchScope(const InboxScope& scope);

    // Text forms behind the QML properties; an unknown name changes nothing.
    QString filterText() const { return filterName(filter_); }
    void setFilterText(const QString& name);
    QString scopeRaw() const { return scope_.rawValue; }
    QString kindRaw() const { return kind_ ? rawValue(*kind_) : QString(); }
    void setKindRaw(const QString& raw);

signals:
    void filterChanged();
    void scopeChanged();
    void queryChanged();
    void labelChanged();
    void kindChanged();
    // One or more of the values changed; emitted once per write, after the value signals.
    void changed();

private:
    // Each returns whether the value changed, having signalled it.
    bool writeFilter(InboxFilter filter);
    bool writeQuery(const QString& query);
    bool writeLabel(const QString& label);
    bool writeKind(std::optional<ConversationKind> kind);

    InboxFilter filter_ = InboxFilter::all;
    InboxScope scope_ = InboxScope::personal();
    QString query_;
    QString label_ = QString(everyLabel);
    std::optional<ConversationKind> kind_;
};
