// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "QuitRules.h"

// Turns two facts about pending replies into a decision, the decision into an alert, and the
// user's answer into whether to quit. Sending is tested first, so when drafts are also pending the
// quit is refused and discarding is not offered.
QuitRules::Decision QuitRules::decide(bool hasUnsentDrafts, bool hasSendingReplies) {
    if (hasSendingReplies)
        return Decision::refuseWhileSending;
    if (hasUnsentDrafts)
        return Decision::confirmDiscardDrafts;
    return Decision::terminateNow;
}

QuitRules::Alert QuitRules::alert(Decision decision) {
    switch (decision) {
    case Decision::terminateNow:
        return {};
    case Decision::refuseWhileSending:
        return {QStringLiteral("A reply is still sending"),
                QStringLiteral(
                    "Wait for sending to finish before turning off the Notch. Your reply will stay open."),
                {QStringLiteral("Keep Notch Open")}};
    case Decision::confirmDiscardDrafts:
        return {
            QStringLiteral("Discard unsent drafts and quit?"),
            QStringLiteral("Your unsent Notch replies will be lost. Choose Keep Editing to leave the Notch "
                           "enabled."),
            {QStringLiteral("Keep Editing"), QStringLiteral("Discard Drafts and Quit")}};
    }
    return {};
}

bool QuitRules::shouldTerminate(bool hasUnsentDrafts, bool hasSendingReplies, const Prompt& prompt) {
    const Decision decision = decide(hasUnsentDrafts, hasSendingReplies);
    if (decision == Decision::terminateNow)
        return true;
    // Without a prompt the answer is 0, the first button, which keeps the app running.
    const int chosen = prompt ? prompt(alert(decision)) : 0;
    // Index 1 is "Discard Drafts and Quit", so the button order in alert() matters here. While a
    // reply is sending, no answer leads to quitting.
    return decision == Decision::confirmDiscardDrafts && chosen == 1;
}
