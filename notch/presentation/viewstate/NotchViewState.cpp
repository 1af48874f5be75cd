// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "NotchViewState.h"

// The setters compare first and return without a signal when the value is already held, so a
// handler that writes the same value back goes no further. The motion profile is the state they
// share: expanding and tucking choose it before they announce themselves, so their handlers
// already find the new motion in place. A profile set directly lasts until the next such change.
void NotchViewState::setExpanded(bool expanded) {
    if (expanded_ == expanded)
        return;
    expanded_ = expanded;
    setGeometryProfile(NotchMotionProfile::entrance);
    emit expandedChanged();
}

void NotchViewState::setPinned(bool pinned) {
    if (pinned_ == pinned)
        return;
    pinned_ = pinned;
    emit pinnedChanged();
}

void NotchViewState::setFocusHoldsOpen(bool holds) {
    if (focusHoldsOpen_ == holds)
        return;
    focusHoldsOpen_ = holds;
    emit focusHoldsOpenChanged();
}

void NotchViewState::setReaderTucked(bool tucked) {
    if (readerTucked_ == tucked)
        return;
    readerTucked_ = tucked;
    shapeChanged();
    emit readerTuckedChanged();
}

void NotchViewState::setGeometryProfile(NotchMotionProfile profile) {
    if (geometryProfile_ == profile)
        return;
    geometryProfile_ = profile;
    emit geometryProfileChanged();
}

void NotchViewState::shapeChanged() {
    // Tucking the reader in an open notch therefore replaces the entrance motion that setExpanded
    // left behind with morph.
    setGeometryProfile(expanded_ ? NotchMotionProfile::morph : NotchMotionProfile::entrance);
}

void NotchViewState::setNotchWidth(double width) {
    if (notchWidth_ == width)
        return;
    notchWidth_ = width;
    emit notchWidthChanged();
}

void NotchViewState::setTopInset(double inset) {
    if (topInset_ == inset)
        return;
    topInset_ = inset;
    emit topInsetChanged();
}

void NotchViewState::setHasNotch(bool hasNotch) {
    if (hasNotch_ == hasNotch)
        return;
    hasNotch_ = hasNotch;
    emit hasNotchChanged();
}

void NotchViewState::setGeometryProfileName(const QString& name) {
    if (const auto profile = motionProfileFromName(name))
        setGeometryProfile(*profile);
}
