// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "InboxFilters.h"

// Splits a change in two: the private write functions compare, store and emit the value's own
// signal, and the public setters turn a true result into `changed`. A value is stored before its
// signal goes out, so a directly connected slot already reads the new one. The text forms parse
// first, then go through the same setters.
bool InboxFilters::writeFilter(InboxFilter filter) {
    if (filter_ == filter)
        return false;
    filter_ = filter;
    emit filterChanged();
    return true;
}

bool InboxFilters::writeQuery(const QString& query) {
    if (query_ == query)
        return false;
    query_ = query;
    emit queryChanged();
    return true;
}

bool InboxFilters::writeLabel(const QString& label) {
    if (label_ == label)
        return false;
    label_ = label;
    emit labelChanged();
    return true;
}

bool InboxFilters::writeKind(std::optional<ConversationKind> kind) {
    if (kind_ == kind)
        return false;
    kind_ = kind;
    emit kindChanged();
    return true;
}

void InboxFilters::setFilter(InboxFilter filter) {
    if (writeFilter(filter))
        emit changed();
}

void InboxFilters::setQuery(const QString& query) {
    if (writeQuery(query))
        emit changed();
}

void InboxFilters::setLabel(const QString& label) {
    if (writeLabel(label))
        emit changed();
}

void InboxFilters::setKind(std::optional<ConversationKind> kind) {
    if (writeKind(kind))
        emit changed();
}

void InboxFilters::switchScope(const InboxScope& scope) {
    bool wrote = false;
    if (scope_ != scope) {
        scope_ = scope;
        // Slots run from here see the new scope with the old filter, query, label and kind;
        // `changed` waits until all five are settled.
        emit scopeChanged();
        wrote = true;
    }
    // Every reset runs, also for the scope already shown: choosing a scope starts it from showing
    // everything, and a narrowed view of the old scope would hide the new one's messages.
    wrote |= writeFilter(InboxFilter::all);
    // `|=` evaluates its right side even when `wrote` is already true; a short-circuiting `||`
    // would skip the resets whenever the scope changed.
    wrote |= writeQuery(QString());
    wrote |= writeLabel(QString(everyLabel));
    wrote |= writeKind(std::nullopt);
    if (wrote)
        emit changed();
}

void InboxFilters::setFilterText(const QString& name) {
    if (const auto filter = inboxFilterFromName(name))
        setFilter(*filter);
}

void InboxFilters::setKindRaw(const QString& raw) {
    // Handled before parsing, because text that names no kind leaves the current one in place.
    if (raw.isEmpty()) {
        setKind(std::nullopt);
        return;
    }
    if (const auto kind = conversationKindFromRaw(raw))
        setKind(*kind);
}
