// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QPointF>

// Counts consecutive presses of the left button the way the platform does: another press within the
// double-click interval and close to the last one raises the count.
class ClickCounter {
public:
    static constexpr qreal slop = 5;

    // `now` in seconds; answers the click count of this press (1 for a button other than the left).
    int press(bool leftButton, QPointF at, double now, double doubleClickInterval);

private:
    int m_count = 0;
    double m_last = -1e9;
    QPointF m_at;
};
