// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "NotchKeyboardKey.h"

#include <QQmlEngine>

NotchKeyboardKey* NotchKeyboardKey::instance() {
    static NotchKeyboardKey* key = new NotchKeyboardKey;
    return key;
}

NotchKeyboardKey* NotchKeyboardKey::create(QQmlEngine*, QJSEngine*) {
    // One flag for the process: the shell's C++ and every QML engine see the same value.
    NotchKeyboardKey* key = instance();
    QQmlEngine::setObjectOwnership(key, QQmlEngine::CppOwnership);
    return key;
}

void NotchKeyboardKey::begin() {
    if (m_depth++ == 0)
        emit activeChanged();
}

void NotchKeyboardKey::end() {
    if (m_depth == 0)
        return;
    if (--m_depth == 0)
        emit activeChanged();
}
