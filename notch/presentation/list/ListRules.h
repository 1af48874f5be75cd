// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the list views ask of C++: the label colour rule and the fixed texts, with the inbox's QML
// names for filters ("all", "unread", ...) and kinds ("Shared inbox", "Thread", "Direct"; empty text
// for every kind). Bindings pass every value they depend on, so they re-evaluate when it changes.
class ListRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Secondary text and the warning colour of the dark notch.
    Q_PROPERTY(QColor gray READ gray CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    // The labels a demo team message can be given: the distinct categories of the built-in team messages.
    Q_PROPERTY(QStringList demoTeamLabels READ demoTeamLabels CONSTANT)

public:
    using QObject::QObject;

    // `scopeColors` is the current scope's entry of `Inbox.labelColors` (label -> "#rrggbb").
    Q_INVOKABLE QColor labelColor(const QString& label, const QVariant& scopeColors) const;
    // Text and glyphs drawn on that colour: black or white by contrast.
    Q_INVOKABLE QColor labelTextColor(const QString& label, const QVariant& scopeColors) const;
    Q_INVOKABLE QString colorKey(const QString& label) const;

    static QColor gray() { return QColor(0x8e, 0x8e, 0x93); }
    static QColor orange() { return QColor(0xff, 0x9f, 0x0a); }
    static QStringList demoTeamLabels();

    // A scope's title in menus: its entry in `Inbox.scopeNames`, "Inbox" when it has none.
    Q_INVOKABLE QString scopeTitle(const QVariantMap& scopeNames, const QString& scope) const;
    // Whether the inbox would act on a focus toggle of this message: it must be released, and a live
    // message must have a service identity to save the change under.
    Q_INVOKABLE bool canFocus(const QVariant& message, bool live) const;
    // How many of these messages belong to the scope (the "Focused" tab counts the current scope only).
    Q_INVOKABLE int countInScope(const QVariantList& messages, const QString& scope) const;

    Q_INVOKABLE QString indicatorAccessibleName(int unreadCount, const QString& scopeName,
                                                int totalUnreadCount) const;
    Q_INVOKABLE QString rowAccessibleName(int totalUnreadCount) const;
    Q_INVOKABLE QString scopeMenuTitle(const QString& name, int unread, bool current) const;
    Q_INVOKABLE QString titleMenuTitle(const QString& name, int unread) const;

    Q_INVOKABLE QString directTabTitle(int directUnreadCount) const;
    Q_INVOKABLE QString focusedTabTitle(int focusedCount) const;
    Q_INVOKABLE QString unreadItemTitle(int unreadCount) const;
    Q_INVOKABLE QString reviewItemTitle(bool personalScope, int reviewCount) const;
    Q_INVOKABLE QString summary(const QString& filter, const QString& kind, bool personalScope) const;

    Q_INVOKABLE QString labelFilterTooltip(const QString& label) const;
    Q_INVOKABLE QString labelFilterAccessibleName(const QString& label) const;
    Q_INVOKABLE QString labelMenuItemTitle(const QString& label, bool current) const;
    Q_INVOKABLE QString teamLabelAccessibleName(const QString& subject, const QString& label) const;

    Q_INVOKABLE QString emptyTitle(bool loading, bool hasConnectionError, const QString& query,
                                   const QString& label, const QString& filter) const;
    Q_INVOKABLE QString emptySubtitle(const QString& filter) const;

    Q_INVOKABLE QString memberCountText(int members) const;
    Q_INVOKABLE QString replyCountText(int replies) const;

    Q_INVOKABLE QString focusTooltip(bool allowed, bool focused) const;
    Q_INVOKABLE QString focusAccessibleName(bool focused, const QString& sender,
                                            const QString& subject) const;
    Q_INVOKABLE QString focusAccessibleValue(bool focused) const;
};
