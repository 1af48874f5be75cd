// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Remembers what earlier snapshots held, so that a refresh can tell a message that just arrived from one
// that was there all along. A first snapshot, and the first after an account switch, report nothing.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

struct LiveSnapshot;

struct ArrivalTracker {
    std::optional<QStringList> account; // origin, provider, id
    QSet<QString> seen;                 // wire message ids seen so far
    QSet<QString> scopes;               // scope ids seen so far

    // The local id of the first new, unread message from someone else in a scope seen before, if any;
    // then remembers everything the snapshot holds.
    std::optional<QUuid> consume(const LiveSnapshot& snapshot);
    // The same for a snapshot whose messages are exactly those of one consumed before, under the same
    // account: nothing in it can be new, so only its scopes are remembered.
    std::optional<QUuid> consumeSeen(const LiveSnapshot& snapshot);
};
