// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The shared animations, for QML animations to take their curve and duration from.
class NotchMotionCurves : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(NotchMotion)
    QML_SINGLETON
    Q_PROPERTY(QVariantList entranceCurve READ entranceCurve CONSTANT)
    Q_PROPERTY(int entranceDuration READ entranceDuration CONSTANT)
    Q_PROPERTY(QVariantList morphCurve READ morphCurve CONSTANT)
    Q_PROPERTY(int morphDuration READ morphDuration CONSTANT)
    Q_PROPERTY(QVariantList feedbackCurve READ feedbackCurve CONSTANT)
    Q_PROPERTY(int feedbackDuration READ feedbackDuration CONSTANT)
    Q_PROPERTY(int reducedFadeDuration READ reducedFadeDuration CONSTANT)

public:
    using QObject::QObject;

    static QVariantList entranceCurve();
    static int entranceDuration();
    static QVariantList morphCurve();
    static int morphDuration();
    static QVariantList feedbackCurve();
    static int feedbackDuration();
    static int reducedFadeDuration();

    // Whether a geometry change with this profile ("instant", "entrance", "morph") animates at all.
    Q_INVOKABLE static bool geometryAnimates(const QString& profile, bool reduceMotion);
    // The curve of that profile (entrance or morph), for `easing.bezierCurve`.
    Q_INVOKABLE static QVariantList geometryCurve(const QString& profile);
    // Whether a feedback change animates: not when it moves and reduce motion is on.
    Q_INVOKABLE static bool feedbackAnimates(bool movement, bool reduceMotion);
};
