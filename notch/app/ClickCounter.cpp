// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ClickCounter.h"

#include <cmath>

// Chains left presses into a click count, comparing each one with the press just before it, not
// with the first; any other button breaks the chain.
int ClickCounter::press(bool leftButton, QPointF at, double now, double doubleClickInterval) {
    if (!leftButton) {
        m_count = 0;
        return 1;
    }
    const bool near = std::abs(at.x() - m_at.x()) <= slop && std::abs(at.y() - m_at.y()) <= slop;
    m_count = (m_count > 0 && near && now - m_last <= doubleClickInterval) ? m_count + 1 : 1;
    m_last = now;
    m_at = at;
    return m_count;
}
