// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "MessageContent.h"

#include <QHash>
#include <QString>
#include <list>

// Parsed content by exact body text, bounded by total cost and by count, least recently used
// first out. Content handed out stays alive for as long as a view holds it, even after eviction.
class MessageContentCache {
public:
    static constexpr qint64 defaultMaximumCost = 67'108'864;
    static constexpr qsizetype defaultMaximumCount = 128;

    explicit MessageContentCache(qint64 maximumCost = defaultMaximumCost,
                                 qsizetype maximumCount = defaultMaximumCount)
        : m_maximumCost(maximumCost), m_maximumCount(maximumCount) {}
    // Entries point into the recency list, so a copy would point into the original: move only.
    MessageContentCache(const MessageContentCache&) = delete;
    MessageContentCache& operator=(const MessageContentCache&) = delete;
    MessageContentCache(MessageContentCache&&) = default;
    MessageContentCache& operator=(MessageContentCache&&) = default;

    SharedMessageContent content(const QString& body);

    qint64 cost() const { return m_cost; }
    qsizetype count() const { return m_entries.size(); }
    qint64 maximumCost() const { return m_maximumCost; }
    qsizetype maximumCount() const { return m_maximumCount; }
    bool contains(const QString& body) const { return m_entries.contains(body); }

private:
    struct Entry {
        SharedMessageContent content;
        std::list<QString>::iterator position;
    };

    void evictLeastRecentlyUsed();

    QHash<QString, Entry> m_entries;
    std::list<QString> m_order; // least recently used first
    qint64 m_cost = 0;
    qint64 m_maximumCost;
    qsizetype m_maximumCount;
};
