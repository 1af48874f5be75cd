// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "NotchPresentation.h"

#include <algorithm>

// Turns the input facts into the phase, width and height of the surface. presentation() combines
// the other rules: an open surface takes its content size plus margins, a collapsed one the
// strip's width and the top inset. The rules keep no state, so equal inputs give equal results.
QString NotchPresentation::phaseName(Phase phase) {
    switch (phase) {
    case Phase::collapsed:
        return QStringLiteral("collapsed");
    case Phase::list:
        return QStringLiteral("list");
    case Phase::reader:
        return QStringLiteral("reader");
    case Phase::preview:
        return QStringLiteral("preview");
    }
    return {};
}

NotchPresentation::Phase NotchGeometryRules::phase(const NotchGeometryInput& in) {
    using Phase = NotchPresentation::Phase;
    if (!in.expanded)
        return Phase::collapsed;
    if (!in.hasSelection)
        return Phase::list;
    return in.readerTucked ? Phase::preview : Phase::reader;
}

qreal NotchGeometryRules::compactWidth(const NotchGeometryInput& in) {
    if (in.totalUnreadCount > 0)
        return in.notchWidth + 40;
    // With a 180 wide notch, a 200 wide message gives 236, and a 500 wide one is held at 400. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp requires,
    // when the notch is wider than 400.
    if (in.keepsStrip && in.stripMessageWidth > 0)
        return std::clamp(in.stripMessageWidth + stripMessageChrome, in.notchWidth,
                          std::max(in.notchWidth, stripMaxWidth));
    return in.hasNotch || in.keepsStrip ? in.notchWidth : 0;
}

qreal NotchGeometryRules::contentWidth(const NotchGeometryInput& in) {
    return in.hasSelection ? in.readerSize.width() : listWidth;
}

qreal NotchGeometryRules::naturalContentHeight(const NotchGeometryInput& in) {
    if (!in.hasSelection)
        return listHeight;
    if (in.readerTucked)
        return previewHeight;
    return in.readerSize.height();
}

qreal NotchGeometryRules::contentHeight(const NotchGeometryInput& in) {
    const qreal natural = naturalContentHeight(in);
    // With a top inset of 32 the chrome is 58, so a 352 high list needs 410; with 300 available
    // the content gets 242. The default infinite height never cuts.
    if (!(in.availableHeight < chromeHeight(in) + natural))
        return natural;
    return std::max<qreal>(in.availableHeight - chromeHeight(in), 0);
}

qreal NotchGeometryRules::height(const NotchGeometryInput& in) {
    if (in.expanded)
        return chromeHeight(in) + contentHeight(in);
    // Nothing unread, no notch and no kept strip: compactWidth() is 0 here too, so the collapsed
    // surface vanishes.
    if (in.totalUnreadCount == 0 && !in.hasNotch && !in.keepsStrip)
        return 0;
    return in.topInset;
}

NotchPresentation NotchGeometryRules::presentation(const NotchGeometryInput& in) {
    NotchPresentation result;
    result.phase = phase(in);
    const qreal width = in.expanded ? contentWidth(in) + 2 * horizontalMargin : compactWidth(in);
    result.size = QSizeF(width, height(in));
    return result;
}
