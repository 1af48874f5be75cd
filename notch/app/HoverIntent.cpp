// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "HoverIntent.h"

#include <algorithm>

// Turns a series of pointer checks into open and close decisions. Each step compares `inside` with
// the remembered `wasInside`: an entry asks to expand, and an exit starts a grace period that must
// run out before a later step asks to close. Since nothing here waits, `nextTimer` tells the
// caller when to step again. The two rectangle helpers use no state.
HoverIntent::Actions HoverIntent::step(bool inside, Flags flags, double now) {
    Actions actions;
    const auto stayedLongEnough = [&] { return enteredAt && now - *enteredAt >= engagementThreshold; };
    if (inside) {
        exitedAt.reset();
        if (flags.expanded) {
            if (wasInside) {
                if (stayedLongEnough())
                    engaged = true;
                return actions;
            }
        } else {
            engaged = false;
            // Closed under a resting pointer: it reopens only after the pointer left and came back.
            if (wasInside)
                return actions;
        }
        enteredAt = now;
        wasInside = true;
        actions.expand = true;
        return actions;
    }
    if (flags.expanded) {
        // Must run before `leave` clears `enteredAt`. Entering at 10.0 and leaving at 10.7 makes
        // 0.7 s, past the 0.65 threshold, so the grace is 0.5 s instead of 0.12.
        if (stayedLongEnough())
            engaged = true;
    } else {
        engaged = false;
    }
    leave(flags, now, actions);
    return actions;
}

void HoverIntent::leave(Flags flags, double now, Actions& actions) {
    enteredAt.reset();
    // Only the first check outside sets the time, so repeated checks don't extend the grace.
    if (!exitedAt)
        exitedAt = now;
    if (flags.expanded && !flags.pinned && !flags.arrival && now - *exitedAt >= grace()) {
        engaged = false;
        wasInside = false;
        actions.close = true;
        return;
    }
    wasInside = false;
}

std::optional<double> HoverIntent::nextTimer(Flags flags, double now) const {
    if (wasInside || !flags.expanded || flags.pinned || flags.arrival || !exitedAt)
        return std::nullopt;
    // An overdue close still gets a 1 ms timer, never a zero or negative delay.
    return std::max(*exitedAt + grace() - now, shortestTimer);
}

QRectF HoverIntent::presentedRect(const QRectF& panel, QSizeF presented) {
    return QRectF(panel.center().x() - presented.width() / 2, panel.top(), presented.width(),
                  presented.height());
}

bool HoverIntent::pointerInside(QPointF point, const QRectF& presented, bool expanded) {
    if (!(presented.width() > 0) || !(presented.height() > 0))
        return false;
    const qreal m = expanded ? expandedMargin : collapsedMargin;
    return point.x() >= presented.left() - m && point.x() <= presented.right() + m &&
           point.y() >= presented.top() && point.y() <= presented.bottom() + m;
}
