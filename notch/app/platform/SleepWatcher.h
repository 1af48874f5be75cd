// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>

// Tells when the machine woke from sleep: logind's PrepareForSleep(false) on the system bus.
class SleepWatcher : public QObject {
    Q_OBJECT

public:
    explicit SleepWatcher(QObject* parent = nullptr);
    ~SleepWatcher() override;

    void stop();

signals:
    void woke();

private slots:
    void prepareForSleep(bool sleeping);

private:
    bool m_connected = false;
};
