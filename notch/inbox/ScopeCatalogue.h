// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The scopes the account can show and how they are named and coloured: the name of each scope, the scopes
// in the service's order, and each scope's label colours (label -> colour text, as given). The views read
// the colours of the scope shown (`scopeLabelColors`), valid colour texts only. Every write signals only a
// real change: its own NOTIFY signal for the views and one `changed` for the list derivation.

#include "InboxRecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

struct LiveScope;

class ScopeCatalogue : public QObject {
    Q_OBJECT
    // scope -> name
    Q_PROPERTY(QVariantMap scopeNames READ scopeNameValues NOTIFY scopeNamesChanged)
    Q_PROPERTY(QStringList availableScopes READ availableScopeTexts NOTIFY availableScopesChanged)
    // scope -> { label -> colour text }
    Q_PROPERTY(QVariantMap labelColors READ labelColorValues NOTIFY labelColorsChanged)
    // label -> colour text of the scope shown, valid colour texts only.
    Q_PROPERTY(QVariantMap scopeLabelColors READ scopeLabelColors NOTIFY scopeLabelColorsChanged)

public:
    // Starts with the names of the personal inbox and the demo team.
    explicit ScopeCatalogue(QObject* parent = nullptr);

    const QHash<InboxScope, QString>& scopeNames() const { return scopeNames_; }
    void setScopeNames(QHash<InboxScope, QString> names);
    // The scope's name, or the fallback name for a scope without one.
    QString displayName(const InboxScope& scope) const;
    const QList<InboxScope>& availableScopes() const { return availableScopes_; }
    void setAvailableScopes(QList<InboxScope> scopes);
    const QHash<InboxScope, QHash<QString, QString>>& labelColors() const { return labelColors_; }
    void setLabelColors(QHash<InboxScope, QHash<QString, QString>> colors);

    // The service's scopes, in its order, with their names. Should a scope repeat, its first entry wins.
    void takeScopes(const QList<LiveScope>& scopes);
    // The service's colour keys under the labels they name: a key is named as a message's categories
    // are. Should a scope repeat, its first entry wins; should two keys name one label, the first wins.
    void takeColorKeys(const QList<LiveScope>& scopes);

    // The views' colours follow the scope shown (the list derivation calls this).
    void showScope(const InboxScope& scope);
    const QVariantMap& scopeLabelColors() const { return scopeLabelColors_; }

    // Whether a label colour is a colour text the views can show ("#RRGGBB").
    static bool isColorText(const QString& text);

    // A scope's name, or "" for a scope without one.
    Q_INVOKABLE QString scopeDisplayName(const QString& scope) const;
    // A label's colour text in a scope, or "" when it has none the views can show.
    Q_INVOKABLE QString labelColor(const QString& scope, const QString& label) const;

    // Text forms behind the QML properties.
    QVariantMap scopeNameValues() const;
    QStringList availableScopeTexts() const;
    QVariantMap labelColorValues() const;

signals:
    void scopeNamesChanged();
    void availableScopesChanged();
    void labelColorsChanged();
    void scopeLabelColorsChanged();
    // The names, the scopes or the label colours changed (not the colours of the scope shown, which
    // follow from them).
    void changed();

private:
    QHash<InboxScope, QString> scopeNames_;
    QList<InboxScope> availableScopes_;
    QHash<InboxScope, QHash<QString, QString>> labelColors_;
    QVariantMap scopeLabelColors_;
};
