// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "SleepWatcher.h"

#include <QDBusConnection>

// Subscribes to logind's sleep signal on the system bus and emits woke() when it reports the end
// of a sleep. The connected flag records whether the subscription succeeded, so without a system
// bus the object simply stays silent.
static const QString login1 = QStringLiteral("org.freedesktop.login1");
static const QString login1Path = QStringLiteral("/org/freedesktop/login1");
static const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");

SleepWatcher::SleepWatcher(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected())
        m_connected = bus.connect(login1, login1Path, managerInterface, QStringLiteral("PrepareForSleep"),
                                  this, SLOT(prepareForSleep(bool)));
}

SleepWatcher::~SleepWatcher() {
    stop();
}

void SleepWatcher::stop() {
    // Makes repeated calls harmless, as when the destructor runs after an explicit stop().
    if (!m_connected)
        return;
    m_connected = false;
    QDBusConnection::systemBus().disconnect(login1, login1Path, managerInterface,
                                            QStringLiteral("PrepareForSleep"), this,
                                            SLOT(prepareForSleep(bool)));
}

void SleepWatcher::prepareForSleep(bool sleeping) {
    // The signal also comes with true just before sleeping, which is ignored.
    if (!sleeping)
        emit woke();
}
