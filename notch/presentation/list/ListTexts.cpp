// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ListTexts.h"

namespace {

// The surrounding spaces are part of these constants, so callers join them directly to names and
// numbers. Adding a space at a call site would double it.
const QString middleDot = QStringLiteral(" \u00B7 ");
const QString checkMark = QStringLiteral(" \u2713");

// QString::number() ignores the locale, so 1200 is written "1200" without a group separator on
// every system.
QString number(int value) {
    return QString::number(value);
}

} // namespace

QString ListTexts::indicatorAccessibleName(int unreadCount, const QString& scopeName, int totalUnreadCount) {
    // The scope can briefly count more than the total while a refresh lands; never say a negative number.
    const int other = std::max(0, totalUnreadCount - unreadCount);
    return number(unreadCount) + QStringLiteral(" unread ") + scopeName + QStringLiteral(", ") +
           number(other) + QStringLiteral(" in other inboxes");
}

QString ListTexts::rowAccessibleName(int totalUnreadCount) {
    return QStringLiteral("Tavrin, ") + number(totalUnreadCount) +
           QStringLiteral(" unread messages across inboxes");
}

// Writes the count even when it is zero, unlike titleMenuTitle(), so "Inbox" with nothing unread
// reads "Inbox · 0 unread". The check mark comes last, after the count.
QString ListTexts::scopeMenuTitle(const QString& name, int unread, bool current) {
    QString title = name + middleDot + number(unread) + QStringLiteral(" unread");
    if (current)
        title += checkMark;
    return title;
}

QString ListTexts::titleMenuTitle(const QString& name, int unread) {
    // Testing for less than 1 also hides a negative count.
    if (unread < 1)
        return name;
    return name + middleDot + number(unread) + QStringLiteral(" unread");
}

QString ListTexts::directTabTitle(int directUnreadCount) {
    // Zero leaves the bare tab name, while one unread message gives "DMs 1".
    if (directUnreadCount < 1)
        return QStringLiteral("DMs");
    return QStringLiteral("DMs ") + number(directUnreadCount);
}

QString ListTexts::focusedTabTitle(int focusedCount) {
    // The focused tab keeps its number at zero, "Focused 0", in contrast to the direct tab.
    return QStringLiteral("Focused ") + number(focusedCount);
}

QString ListTexts::unreadItemTitle(int unreadCount) {
    return QStringLiteral("Unread (") + number(unreadCount) + QStringLiteral(")");
}

// Shared by reviewItemTitle() and summary(), so the menu item and the summary call the same filter
// by the same word in each kind of scope.
QString ListTexts::reviewName(bool personalScope) {
    return personalScope ? QStringLiteral("Spam") : QStringLiteral("Needs review");
}

QString ListTexts::reviewItemTitle(bool personalScope, int reviewCount) {
    return reviewName(personalScope) + QStringLiteral(" (") + number(reviewCount) + QStringLiteral(")");
}

// Gathers the parts first and joins them at the end, so the dot appears only between two parts and
// no part at all gives an empty text. The filters `all`, `focused` and `direct` add nothing.
QString ListTexts::summary(InboxFilter filter, std::optional<ConversationKind> kind, bool personalScope) {
    QStringList parts;
    if (filter == InboxFilter::unread)
        parts << QStringLiteral("Unread");
    else if (filter == InboxFilter::review)
        parts << reviewName(personalScope);
    // The kind is independent of the filter: without a kind only the filter part remains, and with
    // filter `all` the kind stands alone.
    if (kind) {
        switch (*kind) {
        case ConversationKind::inbox:
            parts << QStringLiteral("Shared inbox");
            break;
        case ConversationKind::thread:
            parts << QStringLiteral("Thread");
            break;
        case ConversationKind::direct:
            parts << QStringLiteral("Direct");
            break;
        }
    }
    return parts.join(middleDot);
}

QString ListTexts::labelFilterTooltip(const QString& label) {
    return QStringLiteral("Filter by label: ") + label;
}

QString ListTexts::labelFilterAccessibleName(const QString& label) {
    return QStringLiteral("Message labels: ") + label;
}

QString ListTexts::labelMenuItemTitle(const QString& label, bool current) {
    // Uses the same mark as scopeMenuTitle(), so the current entry looks alike in both menus.
    return current ? label + checkMark : label;
}

QString ListTexts::teamLabelAccessibleName(const QString& subject, const QString& label) {
    return QStringLiteral("Change label for ") + subject + QStringLiteral(": ") + label;
}

// The order of the tests is the rule. While loading or after a failed connection an empty list
// says nothing about the messages, so those states come before any search or filter text.
QString ListTexts::emptyTitle(bool loading, bool hasConnectionError, const QString& query,
                              const QString& label, InboxFilter filter) {
    if (loading)
        return QStringLiteral("Connecting to Tavrin\u2026");
    if (hasConnectionError)
        return QStringLiteral("Inbox unavailable");
    // `everyLabel` stands for no label filter; any other label counts as narrowing, even when the
    // search is empty. This comes before the filter texts because a focused message may exist and
    // merely not match.
    if (!query.isEmpty() || label != everyLabel)
        return QStringLiteral("No matching messages");
    switch (filter) {
    case InboxFilter::focused:
        return QStringLiteral("No focused messages");
    case InboxFilter::direct:
        return QStringLiteral("No direct messages");
    // Takes the filters without a title of their own, such as `all`, `unread` and `review`.
    default:
        return QStringLiteral("You're all caught up");
    }
}

// Depends on the filter alone, so the hint stays the same whatever reason emptyTitle() gives for
// the empty list.
QString ListTexts::emptySubtitle(InboxFilter filter) {
    if (filter == InboxFilter::focused)
        return QStringLiteral("Choose messages to keep as context for your agent.");
    return QStringLiteral("Try another view, label, or search.");
}

QString ListTexts::memberCountText(int members) {
    return number(members) + QStringLiteral(" messages");
}

QString ListTexts::replyCountText(int replies) {
    // Only exactly 1 takes the singular; zero reads "0 replies".
    return number(replies) + (replies == 1 ? QStringLiteral(" reply") : QStringLiteral(" replies"));
}

QString ListTexts::focusTooltip(bool allowed, bool focused) {
    // Permission is tested first, so a message that is not allowed shows the approval text even if
    // it is already focused.
    if (!allowed)
        return QStringLiteral("Owner approval is required before agent focus");
    return focused ? QStringLiteral("Remove from focused messages")
                   : QStringLiteral("Focus for agent context");
}

// Names the action a press would perform, so a focused message says "Unfocus". The current state
// is told separately by focusAccessibleValue().
QString ListTexts::focusAccessibleName(bool focused, const QString& sender, const QString& subject) {
    return (focused ? QStringLiteral("Unfocus") : QStringLiteral("Focus")) +
           QStringLiteral(" message from ") + sender + QStringLiteral(": ") + subject;
}

QString ListTexts::focusAccessibleValue(bool focused) {
    return focused ? QStringLiteral("Focused") : QStringLiteral("Not focused");
}
