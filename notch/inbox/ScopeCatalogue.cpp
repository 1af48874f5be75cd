// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ScopeCatalogue.h"

#include "LiveMessageCache.h"
#include "LiveRecords.h"

#include <QRegularExpression>
#include <utility>

// Reduces the service's scope list to names, an order and label colours, and serves them to C++
// and QML. `takeScopes` and `takeColorKeys` build whole new containers and pass them to the
// setters, which replace the old ones and signal only on a difference. Colour texts are stored
// unchecked and filtered on reading, in `showScope` and `labelColor`. The setters do not refresh
// the shown scope's colours, so `showScope` has to run again after `labelColors_` changes.
ScopeCatalogue::ScopeCatalogue(QObject* parent) : QObject(parent) {
    // Inserted directly, as nothing can be connected during construction. `setScopeNames` replaces
    // the whole hash, so these two names last only until a set without them arrives.
    scopeNames_.insert(InboxScope::personal(), QStringLiteral("Personal inbox"));
    scopeNames_.insert(InboxScope::demoTeam(), QStringLiteral("Launch crew"));
}

void ScopeCatalogue::setScopeNames(QHash<InboxScope, QString> names) {
    if (scopeNames_ == names)
        return;
    scopeNames_ = std::move(names);
    emit scopeNamesChanged();
    emit changed();
}

QString ScopeCatalogue::displayName(const InboxScope& scope) const {
    const auto it = scopeNames_.constFind(scope);
    return it == scopeNames_.cend() ? QString(fallbackScopeName) : it.value();
}

void ScopeCatalogue::setAvailableScopes(QList<InboxScope> scopes) {
    // List equality includes order, so the same scopes in a new order count as a change.
    if (availableScopes_ == scopes)
        return;
    availableScopes_ = std::move(scopes);
    emit availableScopesChanged();
    emit changed();
}

void ScopeCatalogue::setLabelColors(QHash<InboxScope, QHash<QString, QString>> colors) {
    if (labelColors_ == colors)
        return;
    labelColors_ = std::move(colors);
    emit labelColorsChanged();
    emit changed();
}

void ScopeCatalogue::takeScopes(const QList<LiveScope>& scopes) {
    QHash<InboxScope, QString> names;
    QList<InboxScope> order;
    for (const LiveScope& scope : scopes) {
        const InboxScope key(scope.id);
        // `names` doubles as the set of scopes already seen, which keeps both containers on the
        // same keys.
        if (names.contains(key))
            continue;
        names.insert(key, scope.name);
        order.append(key);
    }
    // Each setter may emit `changed`, so a slot run by the first sees new names beside the old
    // order.
    setScopeNames(std::move(names));
    setAvailableScopes(std::move(order));
}

void ScopeCatalogue::takeColorKeys(const QList<LiveScope>& scopes) {
    QHash<InboxScope, QHash<QString, QString>> colors;
    for (const LiveScope& scope : scopes) {
        const InboxScope key(scope.id);
        // A repeated scope is skipped whole; its colours are not merged into the first entry's.
        if (colors.contains(key))
            continue;
        QHash<QString, QString> labels;
        for (auto it = scope.colors.cbegin(); it != scope.colors.cend(); ++it) {
            // Going through the same function as message categories makes the stored label equal
            // the text a message carries. Several keys may map to one label, hence the check
            // before inserting.
            const QString label = LiveMessageCache::category({it.key()});
            if (!labels.contains(label))
                labels.insert(label, it.value());
        }
        colors.insert(key, std::move(labels));
    }
    setLabelColors(std::move(colors));
}

void ScopeCatalogue::showScope(const InboxScope& scope) {
    QVariantMap colors;
    // An unknown scope yields an empty hash, so showing it clears the previous scope's colours.
    const QHash<QString, QString> scopeColors = labelColors_.value(scope);
    for (auto it = scopeColors.cbegin(); it != scopeColors.cend(); ++it) {
        if (isColorText(it.value()))
            colors.insert(it.key(), it.value());
    }
    if (colors == scopeLabelColors_)
        return;
    scopeLabelColors_ = std::move(colors);
    emit scopeLabelColorsChanged();
}

// Accepts "#1a2B3c" but neither "#fff" nor an empty text. The pattern is compiled once, on first
// use.
bool ScopeCatalogue::isColorText(const QString& text) {
    // Anchored at both ends: a plain "$" would also accept a trailing line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("#[0-9A-Fa-f]{6}")));
    return pattern.match(text).hasMatch();
}

QString ScopeCatalogue::scopeDisplayName(const QString& scope) const {
    return scopeNames_.value(InboxScope(scope));
}

QString ScopeCatalogue::labelColor(const QString& scope, const QString& label) const {
    // A missing scope or label falls through as an empty text, which the colour check then turns
    // away.
    const QString color = labelColors_.value(InboxScope(scope)).value(label);
    return isColorText(color) ? color : QString();
}

QVariantMap ScopeCatalogue::scopeNameValues() const {
    QVariantMap names;
    for (auto it = scopeNames_.cbegin(); it != scopeNames_.cend(); ++it)
        names.insert(it.key().rawValue, it.value());
    return names;
}

QStringList ScopeCatalogue::availableScopeTexts() const {
    QStringList scopes;
    for (const InboxScope& scope : availableScopes_)
        scopes.append(scope.rawValue);
    return scopes;
}

// Passes on every stored text, including those `showScope` would leave out.
QVariantMap ScopeCatalogue::labelColorValues() const {
    QVariantMap colors;
    for (auto it = labelColors_.cbegin(); it != labelColors_.cend(); ++it) {
        QVariantMap labels;
        for (auto label = it.value().cbegin(); label != it.value().cend(); ++label)
            labels.insert(label.key(), label.value());
        colors.insert(it.key().rawValue, labels);
    }
    return colors;
}
