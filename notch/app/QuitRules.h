// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Whether the app may quit now, and the alert that asks or refuses otherwise.
class QuitRules {
public:
    enum class Decision { terminateNow, refuseWhileSending, confirmDiscardDrafts };

    struct Alert {
        QString message;
        QString informativeText;
        QStringList buttons; // in order; the first is the default
    };

    static Decision decide(bool hasUnsentDrafts, bool hasSendingReplies);
    static Alert alert(Decision decision);

    // Shows the alert and answers the index of the chosen button. The application shows a QMessageBox.
    using Prompt = std::function<int(const Alert&)>;

    // Runs the whole rule: answers true when the app should terminate.
    static bool shouldTerminate(bool hasUnsentDrafts, bool hasSendingReplies, const Prompt& prompt);
};
