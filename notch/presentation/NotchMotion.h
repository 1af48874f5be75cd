// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "InboxRecords.h"

#include <QEasingCurve>

// The four shared animations of the notch. Each curve is built once and handed out by reference, so every
// animation of one kind runs on the same curve object.
class NotchMotion {
public:
    struct Animation {
        QEasingCurve curve;
        int durationMs = 0;
        // The two control points of the cubic Bezier timing curve; empty for a linear curve.
        QList<qreal> bezierControls;
    };

    using Profile = NotchMotionProfile;

    static const Animation& entrance();
    static const Animation& morph();
    static const Animation& feedback();
    static const Animation& reducedFade();

    // The animation a geometry change uses: none (nullptr) under reduce motion or for `instant`.
    static const Animation* geometryAnimation(Profile profile, bool reduceMotion);
    // The animation a feedback change uses: none when it moves something and reduce motion is on.
    static const Animation* feedbackAnimation(bool movement, bool reduceMotion);
};
