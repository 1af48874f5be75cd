// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ListRules.h"

#include "Inbox.h"
#include "LabelColors.h"
#include "ListTexts.h"

namespace {

// An unknown filter name shows the plain inbox texts rather than inventing a state.
InboxFilter filterOf(const QString& name) {
    return inboxFilterFromName(name).value_or(InboxFilter::all);
}

} // namespace

// Takes a plain QVariant because a binding may pass undefined when the scope has no colour table.
// Such a value does not convert to a map, and the label gets its palette colour.
QColor ListRules::labelColor(const QString& label, const QVariant& scopeColors) const {
    if (scopeColors.canConvert<QVariantMap>())
        return LabelColors::color(label, scopeColors.toMap());
    return LabelColors::paletteColor(label);
}

// Goes through labelColor() with the same arguments, so the contrast is judged against the very
// colour the view draws, whether it came from the service or from the palette.
QColor ListRules::labelTextColor(const QString& label, const QVariant& scopeColors) const {
    return LabelColors::textColor(labelColor(label, scopeColors));
}

QString ListRules::colorKey(const QString& label) const {
    return LabelColors::colorKey(label);
}

// Collects categories in the order of their first appearance in the samples. The property is
// CONSTANT, so bindings read the list once and expect no change signal.
QStringList ListRules::demoTeamLabels() {
    QStringList labels;
    for (const Message& sample : Inbox::samples()) {
        // Samples of other scopes and samples without a category add nothing. The contains() test
        // keeps a category used by several messages from appearing twice.
        if (sample.scope == InboxScope::demoTeam() && !sample.category.isEmpty() &&
            !labels.contains(sample.category))
            labels.append(sample.category);
    }
    return labels;
}

QString ListRules::scopeTitle(const QVariantMap& scopeNames, const QString& scope) const {
    const auto it = scopeNames.constFind(scope);
    // The fallback covers only a missing key. A scope that is present with an empty name keeps its
    // empty title.
    return it == scopeNames.cend() ? QString(fallbackScopeName) : it.value().toString();
}

bool ListRules::canFocus(const QVariant& message, bool live) const {
    // Without this test, a value that is not a message would turn into a default-constructed
    // Message and be judged by its default fields.
    if (!message.canConvert<Message>())
        return false;
    const Message value = message.value<Message>();
    // A missing remote identity and an empty one count the same. Outside live mode the identity is
    // not looked at, and `released` alone decides.
    return value.released && (!live || !value.remoteID.value_or(QString()).isEmpty());
}

int ListRules::countInScope(const QVariantList& messages, const QString& scope) const {
    int count = 0;
    for (const QVariant& value : messages) {
        // Entries that hold no Message are skipped, so a mixed or empty list is harmless and
        // simply counts less. The scope is compared by its exact raw text.
        if (value.canConvert<Message>() && value.value<Message>().scope.rawValue == scope)
            ++count;
    }
    return count;
}

// ListTexts is a plain class that QML cannot call, so this method and the similar ones below pass
// their arguments on. Wording belongs there; only names that QML holds as text are converted here.
QString ListRules::indicatorAccessibleName(int unreadCount, const QString& scopeName,
                                           int totalUnreadCount) const {
    return ListTexts::indicatorAccessibleName(unreadCount, scopeName, totalUnreadCount);
}

QString ListRules::rowAccessibleName(int totalUnreadCount) const {
    return ListTexts::rowAccessibleName(totalUnreadCount);
}

QString ListRules::scopeMenuTitle(const QString& name, int unread, bool current) const {
    return ListTexts::scopeMenuTitle(name, unread, current);
}

QString ListRules::titleMenuTitle(const QString& name, int unread) const {
    return ListTexts::titleMenuTitle(name, unread);
}

QString ListRules::directTabTitle(int directUnreadCount) const {
    return ListTexts::directTabTitle(directUnreadCount);
}

QString ListRules::focusedTabTitle(int focusedCount) const {
    return ListTexts::focusedTabTitle(focusedCount);
}

QString ListRules::unreadItemTitle(int unreadCount) const {
    return ListTexts::unreadItemTitle(unreadCount);
}

QString ListRules::reviewItemTitle(bool personalScope, int reviewCount) const {
    return ListTexts::reviewItemTitle(personalScope, reviewCount);
}

// Both names arrive as text and are converted first: "unread" with "Thread" gives "Unread ·
// Thread". Empty kind text yields no kind and adds no part.
QString ListRules::summary(const QString& filter, const QString& kind, bool personalScope) const {
    return ListTexts::summary(filterOf(filter), conversationKindFromRaw(kind), personalScope);
}

QString ListRules::labelFilterTooltip(const QString& label) const {
    return ListTexts::labelFilterTooltip(label);
}

QString ListRules::labelFilterAccessibleName(const QString& label) const {
    return ListTexts::labelFilterAccessibleName(label);
}

QString ListRules::labelMenuItemTitle(const QString& label, bool current) const {
    return ListTexts::labelMenuItemTitle(label, current);
}

QString ListRules::teamLabelAccessibleName(const QString& subject, const QString& label) const {
    return ListTexts::teamLabelAccessibleName(subject, label);
}

// The filter name matters only when loading, the connection error, the search and the label have
// not already decided the title.
QString ListRules::emptyTitle(bool loading, bool hasConnectionError, const QString& query,
                              const QString& label, const QString& filter) const {
    return ListTexts::emptyTitle(loading, hasConnectionError, query, label, filterOf(filter));
}

// An unknown filter name is read as `all` and so gets the general hint, not the one for focused
// messages.
QString ListRules::emptySubtitle(const QString& filter) const {
    return ListTexts::emptySubtitle(filterOf(filter));
}

QString ListRules::memberCountText(int members) const {
    return ListTexts::memberCountText(members);
}

QString ListRules::replyCountText(int replies) const {
    return ListTexts::replyCountText(replies);
}

QString ListRules::focusTooltip(bool allowed, bool focused) const {
    return ListTexts::focusTooltip(allowed, focused);
}

QString ListRules::focusAccessibleName(bool focused, const QString& sender, const QString& subject) const {
    return ListTexts::focusAccessibleName(focused, sender, subject);
}

QString ListRules::focusAccessibleValue(bool focused) const {
    return ListTexts::focusAccessibleValue(focused);
}
