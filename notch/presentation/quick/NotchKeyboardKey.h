// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The per-change flag that turns animation off for changes made from the keyboard. A change runs inside a
// `Scope` (C++) or between `begin()` and `end()` (QML); every geometry and feedback animation reads
// `active` when the change reaches it and jumps straight to the new value.
class NotchKeyboardKey : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    static NotchKeyboardKey* instance();
    static NotchKeyboardKey* create(QQmlEngine*, QJSEngine*);

    bool active() const { return m_depth > 0; }

    Q_INVOKABLE void begin();
    Q_INVOKABLE void end();

    class Scope {
    public:
        Scope() { NotchKeyboardKey::instance()->begin(); }
        ~Scope() { NotchKeyboardKey::instance()->end(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

signals:
    void activeChanged();

private:
    NotchKeyboardKey() = default;
    int m_depth = 0;
};
