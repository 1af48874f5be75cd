// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "MessageContentCache.h"

#include "ContentLogging.h"

#include <QElapsedTimer>

// Returns the parsed content of a body, parsing only on a miss. The hash finds entries and the
// list orders the bodies by use; each entry holds its list position, so both must gain and lose a
// body together, with m_cost in step.
SharedMessageContent MessageContentCache::content(const QString& body) {
    if (auto it = m_entries.find(body); it != m_entries.end()) {
        // Splicing moves the node without invalidating the stored iterator.
        m_order.splice(m_order.end(), m_order, it->position);
        return it->content;
    }
    QElapsedTimer clock;
    if (lcContent().isDebugEnabled())
        clock.start();
    auto parsed = std::make_shared<const MessageContent>(body);
    // The clock is valid only if it was started, so this also tests for debug logging.
    if (clock.isValid())
        qCDebug(lcContent).nospace().noquote()
            << "markup of a " << body.size() << "-character body: " << clock.nsecsElapsed() / 1000
            << " us, cost " << parsed->cost()
            << (parsed->cost() > m_maximumCost ? ", too large to keep" : "");
    // Returned uncached, because making room for it would empty the cache in vain.
    if (parsed->cost() > m_maximumCost)
        return parsed;
    qsizetype evicted = 0;
    while (!m_entries.isEmpty() &&
           (m_cost + parsed->cost() > m_maximumCost || m_entries.size() >= m_maximumCount)) {
        evictLeastRecentlyUsed();
        ++evicted;
    }
    if (evicted > 0)
        qCDebug(lcContent).nospace().noquote() << "content cache let " << evicted << " entries go; "
                                               << m_entries.size() << " kept, cost " << m_cost;
    m_order.push_back(body);
    m_entries.insert(body, Entry{parsed, std::prev(m_order.end())});
    m_cost += parsed->cost();
    return parsed;
}

void MessageContentCache::evictLeastRecentlyUsed() {
    // Copied, since pop_front() destroys the string that the lookup still needs.
    const QString oldest = m_order.front();
    m_order.pop_front();
    if (auto it = m_entries.find(oldest); it != m_entries.end()) {
        m_cost -= it->content->cost();
        m_entries.erase(it);
    }
}
