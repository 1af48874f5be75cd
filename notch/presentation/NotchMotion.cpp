// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "NotchMotion.h"

#include <QPointF>

// Builds the curves and durations of the surface's animations and picks one for a given change.
// Each animation is a function-local static, so the returned references and pointers stay valid
// for the rest of the program. The two selection functions return a null pointer for a change
// without animation, which callers must check before use.
static NotchMotion::Animation bezier(qreal x1, qreal y1, qreal x2, qreal y2, int durationMs) {
    NotchMotion::Animation animation;
    animation.curve = QEasingCurve(QEasingCurve::BezierSpline);
    animation.curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    animation.durationMs = durationMs;
    animation.bezierControls = {x1, y1, x2, y2, 1, 1};
    return animation;
}

const NotchMotion::Animation& NotchMotion::entrance() {
    static const Animation animation = bezier(0.32, 0.72, 0, 1, 280);
    return animation;
}

const NotchMotion::Animation& NotchMotion::morph() {
    // Same curve as the entrance, kept apart so the profile that chose it stays visible.
    static const Animation animation = bezier(0.32, 0.72, 0, 1, 280);
    return animation;
}

const NotchMotion::Animation& NotchMotion::feedback() {
    static const Animation animation = bezier(0.23, 1, 0.32, 1, 125);
    return animation;
}

const NotchMotion::Animation& NotchMotion::reducedFade() {
    static const Animation animation{QEasingCurve(QEasingCurve::Linear), 200, {}};
    return animation;
}

const NotchMotion::Animation* NotchMotion::geometryAnimation(Profile profile, bool reduceMotion) {
    // Reduce motion is tested first and so overrides every profile.
    if (reduceMotion)
        return nullptr;
    switch (profile) {
    case Profile::instant:
        return nullptr;
    case Profile::entrance:
        return &entrance();
    case Profile::morph:
        return &morph();
    }
    return nullptr;
}

const NotchMotion::Animation* NotchMotion::feedbackAnimation(bool movement, bool reduceMotion) {
    // Feedback that moves nothing keeps its animation even under reduce motion.
    if (movement && reduceMotion)
        return nullptr;
    return &feedback();
}
