// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// Hover state of the notch: when the pointer entering opens the surface and how long after it leaves the
// surface closes. A pure state machine: the caller passes where the pointer is, what the inbox shows and
// the time, performs the actions it answers, and arms at most one timer.
class HoverIntent {
public:
    // Seconds.
    static constexpr double engagementThreshold = 0.65;
    static constexpr double graceUnengaged = 0.12;
    static constexpr double graceEngaged = 0.5;
    static constexpr double shortestTimer = 0.001;
    // Points around the surface (left, right and bottom; none at the top).
    static constexpr qreal collapsedMargin = 3;
    static constexpr qreal expandedMargin = 6;

    struct Flags {
        bool expanded = false;
        bool pinned = false;
        bool arrival = false;
    };

    struct Actions {
        bool expand = false; // set the inbox's `expanded` (hover opens without pinning)
        bool close = false;  // `close()` the inbox
    };

    bool wasInside = false;
    std::optional<double> enteredAt;
    std::optional<double> exitedAt;
    bool engaged = false;

    // One check of the pointer against the surface at time `now` (seconds of uptime).
    Actions step(bool inside, Flags flags, double now);
    // After the actions were performed, with the inbox flags read again: the delay of the one-shot timer
    // that completes a pending close, if one is needed.
    std::optional<double> nextTimer(Flags flags, double now) const;

    double grace() const { return engaged ? graceEngaged : graceUnengaged; }

    // The surface in screen coordinates (y grows downwards): centred on the panel, hanging from its top.
    static QRectF presentedRect(const QRectF& panel, QSizeF presented);
    // Inside the surface or within the margin on its sides and bottom; never for an empty surface.
    static bool pointerInside(QPointF point, const QRectF& presented, bool expanded);

private:
    void leave(Flags flags, double now, Actions& actions);
};
