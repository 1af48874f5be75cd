// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QIcon>
#include <QString>

// The inbox icon, in its own colours (not a template image), shared by the tray and the notch.
class SocialInboxIcon {
public:
    static constexpr const char* resource = ":/tavrin/social-inbox.svg";
    static constexpr const char* qmlUrl = "qrc:/tavrin/social-inbox.svg";
    static inline const QString accessibleDescription = QStringLiteral("Tavrin");

    static const QIcon& image();
    // A copy rendered at `side` x `side` logical pixels.
    static QIcon sized(int side);
};
