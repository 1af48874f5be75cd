#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>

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
};

// The collapsed and expanded sizes of the surface.
class NotchGeometryRules {
public:
    static NotchPresentation::Phase phase(const NotchGeometryInput& in);
    static qreal compactWidth(const NotchGeometryInput& in);
    static qreal contentWidth(const NotchGeometryInput& in);
    static qreal contentHeight(const NotchGeometryInput& in);
    static qreal height(const NotchGeometryInput& in);
    static NotchPresentation presentation(const NotchGeometryInput& in);

    // Margins of the expanded layout: 20 on each side, a top row of topInset + 10 and 16 below the content.
    static constexpr qreal horizontalMargin = 20;
    static constexpr qreal topRowExtra = 10;
    static constexpr qreal bottomMargin = 16;
    static constexpr qreal listWidth = 400;
    static constexpr qreal listHeight = 352;
    static constexpr qreal previewHeight = 200;
};
