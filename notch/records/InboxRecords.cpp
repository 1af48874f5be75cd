// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "InboxRecords.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

// Turns the inbox's values into text and back, and decides whether two records hold the same
// content. For each enumeration, one switch holds the texts and the reverse lookup walks a list of
// cases through that switch, so a new case has to be added to both. Record comparison is layered:
// replies compare their messages, and messages compare their texts with a shortcut for shared
// data. No function changes its arguments or depends on an earlier call.
QString uuidString(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QUuid uuidFromString(const QString& text) {
    return QUuid::fromString(text.trimmed());
}

QString SrgbColor::hex() const {
    const auto byte = [](double component) {
        // NaN is tested first because std::clamp would pass it through, and rounding NaN gives no
        // defined integer.
        const double clamped = std::isnan(component) ? 0.0 : std::clamp(component, 0.0, 1.0);
        return static_cast<int>(std::lround(clamped * 255.0));
    };
    // Width 2 with a zero fill keeps the text at seven characters: a component that rounds to 10
    // gives "0a", not "a".
    return QStringLiteral("#%1%2%3")
        .arg(byte(red), 2, 16, QLatin1Char('0'))
        .arg(byte(green), 2, 16, QLatin1Char('0'))
        .arg(byte(blue), 2, 16, QLatin1Char('0'));
}

QString rawValue(ConversationKind kind) {
    switch (kind) {
    case ConversationKind::inbox:
        return QStringLiteral("Shared inbox");
    case ConversationKind::thread:
        return QStringLiteral("Thread");
    case ConversationKind::direct:
        return QStringLiteral("Direct");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QString();
}

std::optional<ConversationKind> conversationKindFromRaw(const QString& raw) {
    for (const ConversationKind kind : allConversationKinds()) {
        // The match is exact and case-sensitive, so "direct" finds nothing while "Direct" does.
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QList<ConversationKind> allConversationKinds() {
    return {ConversationKind::inbox, ConversationKind::thread, ConversationKind::direct};
}

QString filterName(InboxFilter filter) {
    switch (filter) {
    case InboxFilter::all:
        return QStringLiteral("all");
    case InboxFilter::direct:
        return QStringLiteral("direct");
    case InboxFilter::unread:
        return QStringLiteral("unread");
    case InboxFilter::focused:
        return QStringLiteral("focused");
    case InboxFilter::review:
        return QStringLiteral("review");
    }
    return QString();
}

std::optional<InboxFilter> inboxFilterFromName(const QString& name) {
    for (const InboxFilter filter : allInboxFilters()) {
        if (filterName(filter) == name)
            return filter;
    }
    return std::nullopt;
}

QList<InboxFilter> allInboxFilters() {
    // The name lookup searches only this list, so a filter left out here could not be found by its
    // name.
    return {InboxFilter::all, InboxFilter::direct, InboxFilter::unread, InboxFilter::focused,
            InboxFilter::review};
}

QString profileName(NotchMotionProfile profile) {
    switch (profile) {
    case NotchMotionProfile::instant:
        return QStringLiteral("instant");
    case NotchMotionProfile::entrance:
        return QStringLiteral("entrance");
    case NotchMotionProfile::morph:
        return QStringLiteral("morph");
    }
    return QString();
}

std::optional<NotchMotionProfile> motionProfileFromName(const QString& name) {
    // Profiles have no list function, so a new one must be added here as well as in profileName.
    for (const auto profile :
         {NotchMotionProfile::instant, NotchMotionProfile::entrance, NotchMotionProfile::morph}) {
        if (profileName(profile) == name)
            return profile;
    }
    return std::nullopt;
}

// Wraps the replies one by one, in order, and builds a new list on each read.
QVariantList Message::replyValues() const {
    QVariantList values;
    values.reserve(replies.size());
    for (const DemoReply& reply : replies)
        values.append(QVariant::fromValue(reply));
    return values;
}

namespace {

// Texts taken from one conversion share their data; comparing them then costs no more than a pointer.
bool sameText(const QString& a, const QString& b) {
    // The size is checked too, since two strings may start at the same address and differ in
    // length. Texts with separate data fall through to the full comparison.
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

bool sameText(const std::optional<QString>& a, const std::optional<QString>& b) {
    // Two absent texts are equal, but an absent one differs from a present empty one. Checking
    // presence first makes it valid to dereference b once a is known to be set.
    return a.has_value() == b.has_value() && (!a || sameText(*a, *b));
}

} // namespace

// Fields are listed by hand, so a field added to Message must be added here or its changes go
// unnoticed.
bool sameContent(const Message& a, const Message& b) {
    const auto sameReplies = [](const QList<DemoReply>& x, const QList<DemoReply>& y) {
        // Passing both end iterators makes lists of different lengths unequal instead of reading
        // past the shorter one. Order counts.
        return std::equal(x.cbegin(), x.cend(), y.cbegin(), y.cend(), [](const DemoReply& r, const DemoReply& s) {
            return r.id == s.id && r.sender == s.sender && r.body == s.body;
        });
    };
    // NaN never equals itself, so without the second test a message with such a time would differ
    // even from its own copy.
    const bool sameTime = a.sentAt == b.sentAt || (std::isnan(a.sentAt) && std::isnan(b.sentAt));
    // Evaluation stops at the first difference, so the cheap fields come first, and bodies and
    // replies last.
    return a.id == b.id && a.unread == b.unread && a.released == b.released && sameTime &&
           a.kind == b.kind && sameText(a.scope.rawValue, b.scope.rawValue) && a.color == b.color &&
           sameText(a.sender, b.sender) && sameText(a.initials, b.initials) && sameText(a.subject, b.subject) &&
           sameText(a.category, b.category) && sameText(a.conversation, b.conversation) &&
           sameText(a.conversationID, b.conversationID) && sameText(a.senderAccountID, b.senderAccountID) &&
           sameText(a.remoteID, b.remoteID) && sameText(a.serverMessageID, b.serverMessageID) &&
           sameText(a.replyTo, b.replyTo) && a.body == b.body && sameReplies(a.replies, b.replies);
}

bool sameContent(const ConversationReply& a, const ConversationReply& b) {
    if (a.id != b.id || a.sender != b.sender || a.body != b.body || a.status != b.status ||
        a.message.has_value() != b.message.has_value())
        return false;
    // Presence was found equal above, so if a has a message, b has one too.
    return !a.message || sameContent(*a.message, *b.message);
}

QString displayLine(const QString& text) {
    if (text.size() <= displayLineLimit)
        return text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    // The limit may fall inside a character, in which case the cut moves back to where that
    // character starts. With 999 letters and then a surrogate pair, position 1000 splits the pair,
    // so the cut lands at 999.
    characters.setPosition(displayLineLimit);
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    // The finder reports -1 when it has no position, and left() would return the whole text for a
    // negative count. The ellipsis comes on top, so a result can be 1001 units long.
    return text.left(std::max<qsizetype>(characters.position(), 0)) + QChar(0x2026);
}
