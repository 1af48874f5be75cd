// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

// Pointer activity anywhere on the screen, from XInput2 raw events on the root window. Raw events carry no
// position: listeners read the cursor once per coalesced check. A warped pointer makes no raw events; the
// panel's own enter and leave events cover that case.
class X11PointerMonitor : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit X11PointerMonitor(QObject* parent = nullptr);
    ~X11PointerMonitor() override;

    // Selects the raw events; false when the display has no XInput 2.2 (or is not X11).
    bool start();
    void stop();
    bool running() const { return m_running; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void moved();
    // X11 button numbers: 1 left, 2 middle, 3 right, 8 and up extra buttons. Wheel steps (4 to 7) are not
    // presses and are reported as movement.
    void pressed(int button);

private:
    bool m_running = false;
    int m_opcode = -1;
};
