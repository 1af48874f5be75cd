/*
 * Converts inbox values to text and back, and packs a message's replies into variants. Each enum
 * has one switch that gives its text; the reverse lookup runs listed values through that same
 * switch and compares, so the two directions cannot drift apart. Nothing here keeps state, and
 * text that matches no value comes back as an empty optional.
 */
#include "InboxRecords.h"

#include <algorithm>
#include <cmath>

QString uuidString(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Text that does not parse gives a null QUuid, so callers must check `isNull()`.
QUuid uuidFromString(const QString& text) {
    return QUuid::fromString(text.trimmed());
}

QString SrgbColor::hex() const {
    const auto byte = [](double component) {
        // NaN is caught first because `std::clamp` would pass it through and `std::lround` has no
        // defined result for it. A component of 0.5 gives 127.5, rounds to 128 and prints as "80".
        const double clamped = std::isnan(component) ? 0.0 : std::clamp(component, 0.0, 1.0);
        return static_cast<int>(std::lround(clamped * 255.0));
    };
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
    // Reached only by a value outside the enumerators.
    return QString();
}

std::optional<ConversationKind> conversationKindFromRaw(const QString& raw) {
    // The match is exact, including case: "Thread" is found, "thread" is not.
    for (const ConversationKind kind : allConversationKinds()) {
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

// A filter left out of this list still has a name, but `inboxFilterFromName` cannot find it.
QList<InboxFilter> allInboxFilters() {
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
    // A new profile must be added here as well as in `profileName`.
    for (const auto profile :
         {NotchMotionProfile::instant, NotchMotionProfile::entrance, NotchMotionProfile::morph}) {
        if (profileName(profile) == name)
            return profile;
    }
    return std::nullopt;
}

// Each variant holds a copy of its reply, in order, so later changes to `replies` do not show in a
// list already returned.
QVariantList Message::replyValues() const {
    QVariantList values;
    values.reserve(replies.size());
    for (const DemoReply& reply : replies)
        values.append(QVariant::fromValue(reply));
    return values;
}
