// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "InboxRecords.h"

#include <QString>
#include <optional>

// The fixed texts of the notch row, header, filter bar and message cards, built from plain values so
// every view shows the same words and counts. Numbers are plain decimal integers.
class ListTexts {
public:
    // Unread indicator and the row around it.
    static QString indicatorAccessibleName(int unreadCount, const QString& scopeName, int totalUnreadCount);
    static QString rowAccessibleName(int totalUnreadCount);
    // One scope in the indicator menu: "Launch crew · 2 unread ✓" (check mark on the current scope).
    static QString scopeMenuTitle(const QString& name, int unread, bool current);
    // One scope in the header's title menu: the count only when something is unread.
    static QString titleMenuTitle(const QString& name, int unread);

    // View tabs and the filter menu.
    static QString directTabTitle(int directUnreadCount);
    static QString focusedTabTitle(int focusedCount);
    static QString unreadItemTitle(int unreadCount);
    static QString reviewName(bool personalScope);
    static QString reviewItemTitle(bool personalScope, int reviewCount);
    // "Unread · Thread" and the like; empty when nothing narrows the list.
    static QString summary(InboxFilter filter, std::optional<ConversationKind> kind, bool personalScope);

    // Label filter.
    static QString labelFilterTooltip(const QString& label);
    static QString labelFilterAccessibleName(const QString& label);
    static QString labelMenuItemTitle(const QString& label, bool current);
    static QString teamLabelAccessibleName(const QString& subject, const QString& label);

    // Empty list.
    static QString emptyTitle(bool loading, bool hasConnectionError, const QString& query,
                              const QString& label, InboxFilter filter);
    static QString emptySubtitle(InboxFilter filter);

    // Card metadata.
    static QString memberCountText(int members);
    static QString replyCountText(int replies);

    // Focus button.
    static QString focusTooltip(bool allowed, bool focused);
    static QString focusAccessibleName(bool focused, const QString& sender, const QString& subject);
    static QString focusAccessibleValue(bool focused);
};
