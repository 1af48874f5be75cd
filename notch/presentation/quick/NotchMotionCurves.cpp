// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "NotchMotionCurves.h"

#include "NotchMotion.h"

// Hands the shared animations to QML in forms it can use: the bezier controls as a variant list,
// kept in their order, and durations in milliseconds. Nothing is stored here, so each call asks
// NotchMotion again. The yes or no answers come from whether NotchMotion returns an animation or
// null.
static QVariantList controls(const NotchMotion::Animation& animation) {
    QVariantList list;
    for (qreal value : animation.bezierControls)
        list.append(value);
    return list;
}

QVariantList NotchMotionCurves::entranceCurve() {
    return controls(NotchMotion::entrance());
}
int NotchMotionCurves::entranceDuration() {
    return NotchMotion::entrance().durationMs;
}
QVariantList NotchMotionCurves::morphCurve() {
    return controls(NotchMotion::morph());
}
int NotchMotionCurves::morphDuration() {
    return NotchMotion::morph().durationMs;
}
QVariantList NotchMotionCurves::feedbackCurve() {
    return controls(NotchMotion::feedback());
}
int NotchMotionCurves::feedbackDuration() {
    return NotchMotion::feedback().durationMs;
}
int NotchMotionCurves::reducedFadeDuration() {
    return NotchMotion::reducedFade().durationMs;
}

// A name that does not parse counts as entrance, the same fallback geometryCurve uses, so the two
// agree on unknown names.
bool NotchMotionCurves::geometryAnimates(const QString& profile, bool reduceMotion) {
    const auto parsed = motionProfileFromName(profile);
    return NotchMotion::geometryAnimation(parsed.value_or(NotchMotionProfile::entrance), reduceMotion) !=
           nullptr;
}

// Only "morph" is singled out; "instant" gets the entrance curve too, so ask geometryAnimates
// whether to animate.
QVariantList NotchMotionCurves::geometryCurve(const QString& profile) {
    return profile == QLatin1String("morph") ? morphCurve() : entranceCurve();
}

bool NotchMotionCurves::feedbackAnimates(bool movement, bool reduceMotion) {
    return NotchMotion::feedbackAnimation(movement, reduceMotion) != nullptr;
}
