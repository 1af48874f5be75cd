// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// How the notch is shown, apart from what it shows: open or collapsed, held open, the reader tucked,
// which motion the next geometry change takes, and where the screen's notch is. Every write signals only
// a real change. The geometry reads it, and QML as `inbox.view`; nothing in it touches the inbox's
// messages.

#include "InboxRecords.h"

#include <QObject>

class NotchViewState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(bool pinned READ pinned WRITE setPinned NOTIFY pinnedChanged)
    Q_PROPERTY(bool focusHoldsOpen READ focusHoldsOpen WRITE setFocusHoldsOpen NOTIFY focusHoldsOpenChanged)
    Q_PROPERTY(bool readerTucked READ readerTucked WRITE setReaderTucked NOTIFY readerTuckedChanged)
    // "instant", "entrance" or "morph"; an unknown name changes nothing.
    Q_PROPERTY(QString geometryProfile READ geometryProfileName WRITE setGeometryProfileName NOTIFY
                   geometryProfileChanged)
    Q_PROPERTY(double notchWidth READ notchWidth WRITE setNotchWidth NOTIFY notchWidthChanged)
    Q_PROPERTY(double topInset READ topInset WRITE setTopInset NOTIFY topInsetChanged)
    Q_PROPERTY(bool hasNotch READ hasNotch WRITE setHasNotch NOTIFY hasNotchChanged)

public:
    using QObject::QObject;

    bool expanded() const { return expanded_; }
    // Opening or collapsing takes the entrance motion.
    void setExpanded(bool expanded);
    // Held open until a click outside (pinned) or a double click (focus holds it open).
    bool pinned() const { return pinned_; }
    void setPinned(bool pinned);
    bool focusHoldsOpen() const { return focusHoldsOpen_; }
    void setFocusHoldsOpen(bool holds);
    bool readerTucked() const { return readerTucked_; }
    // Tucking or untucking the reader changes the shape (see `shapeChanged`).
    void setReaderTucked(bool tucked);
    NotchMotionProfile geometryProfile() const { return geometryProfile_; }
    void setGeometryProfile(NotchMotionProfile profile);
    // The shape changes: an open notch morphs, a collapsed one takes the entrance motion.
    void shapeChanged();

    // Where the screen's notch is (the display's facts, set by the shell).
    double notchWidth() const { return notchWidth_; }
    void setNotchWidth(double width);
    double topInset() const { return topInset_; }
    void setTopInset(double inset);
    bool hasNotch() const { return hasNotch_; }
    void setHasNotch(bool hasNotch);

    // Text form behind the QML property.
    QString geometryProfileName() const { return profileName(geometryProfile_); }
    void setGeometryProfileName(const QString& name);

signals:
    void expandedChanged();
    void pinnedChanged();
    void focusHoldsOpenChanged();
    void readerTuckedChanged();
    void geometryProfileChanged();
    void notchWidthChanged();
    void topInsetChanged();
    void hasNotchChanged();

private:
    bool expanded_ = false;
    bool pinned_ = false;
    bool focusHoldsOpen_ = false;
    bool readerTucked_ = false;
    NotchMotionProfile geometryProfile_ = NotchMotionProfile::entrance;
    double notchWidth_ = 180;
    double topInset_ = 32;
    bool hasNotch_ = false;
};
