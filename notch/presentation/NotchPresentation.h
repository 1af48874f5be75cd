// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>
#include <limits>

// What the surface shows and how large it is. Equal over both fields; the surface animates whenever
// either changes.
struct NotchPresentation {
    Q_GADGET
    Q_PROPERTY(QString phase READ phaseName)
    Q_PROPERTY(QSizeF size MEMBER size)
    Q_PROPERTY(qreal width READ width)
    Q_PROPERTY(qreal height READ height)

public:
    enum class Phase { collapsed, list, reader, preview };
    Q_ENUM(Phase)

    Phase phase = Phase::collapsed;
    QSizeF size;

    qreal width() const { return size.width(); }
    qreal height() const { return size.height(); }
    QString phaseName() const { return phaseName(phase); }
    static QString phaseName(Phase phase);

    friend bool operator==(const NotchPresentation&, const NotchPresentation&) = default;
};

// The facts the geometry is computed from; copied out of the inbox so the rules stay testable as values.
struct NotchGeometryInput {
    bool expanded = false;
    bool hasSelection = false;
    bool readerTucked = false;
    bool hasNotch = false;
    qreal notchWidth = 180;
    qreal topInset = 32;
    int totalUnreadCount = 0;
    // The measured reader size of the selected message (only read when there is a selection).
    QSizeF readerSize{400, 352};
    // How far down from its top edge the screen can show the surface (its available area, without
    // docks and panels at the bottom). Unbounded until a screen is known.
    qreal availableHeight = std::numeric_limits<qreal>::infinity();
    // The surface is the app's only visible part (no tray to find it by): the collapsed strip stays,
    // notch-wide, with nothing unread, and grows to show `stripMessageWidth` of text (a refresh error
    // such as an unreadable configuration) while nothing else is shown there. 0: no message.
    bool keepsStrip = false;
    qreal stripMessageWidth = 0;
};

// The collapsed and expanded sizes of the surface. An open surface taller than the screen can show is
// cut to the available height, so its bottom edge, corners and grabber stay on screen; the content area
// loses the difference and its views scroll. Where it fits, nothing changes.
class NotchGeometryRules {
public:
    static NotchPresentation::Phase phase(const NotchGeometryInput& in);
    static qreal compactWidth(const NotchGeometryInput& in);
    static qreal contentWidth(const NotchGeometryInput& in);
    static qreal contentHeight(const NotchGeometryInput& in);
    static qreal height(const NotchGeometryInput& in);
    // The content height the phase asks for, before any cut to the screen.
    static qreal naturalContentHeight(const NotchGeometryInput& in);
    static NotchPresentation presentation(const NotchGeometryInput& in);

    // Margins of the expanded layout: 20 on each side, a top row of topInset + 10 and 16 below the content.
    static constexpr qreal horizontalMargin = 20;
    static constexpr qreal topRowExtra = 10;
    static constexpr qreal bottomMargin = 16;
    // Everything of the open surface that is not content: the top row and the margin below.
    static qreal chromeHeight(const NotchGeometryInput& in) {
        return in.topInset + topRowExtra + bottomMargin;
    }
    static constexpr qreal listWidth = 400;
    static constexpr qreal listHeight = 352;
    static constexpr qreal previewHeight = 200;
    // Room around a strip message: the icon (6 + 14 + 6) before it and 10 after it; the strip never
    // grows wider than the list.
    static constexpr qreal stripMessageChrome = 36;
    static constexpr qreal stripMaxWidth = listWidth;
};
