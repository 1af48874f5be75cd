// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Read and focus changes the user made that the service has not confirmed yet, oldest first, over the
// state the service last confirmed. The screen shows the confirmed state with every queued change applied
// on top, so a change shows at once and falls back when the service drops it. Only the first change is
// ever being saved. Plain data: the inbox applies what it answers.

#include "InboxRecords.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <optional>

class ChangeQueue {
public:
    // The read and focus state to show.
    struct Projection {
        QList<QUuid> focus;
        QHash<QUuid, bool> unread;
    };

    // The change rule, for the projection and for the confirmed state alike.
    static void applyRule(const LocalChange& change, QList<QUuid>& focus, QHash<QUuid, bool>& unread);

    const QList<LocalChange>& changes() const { return changes_; }
    bool isEmpty() const { return changes_.isEmpty(); }
    // Counts the commands that queued changes; a snapshot asked for before the latest one is out of date.
    int revision() const { return revision_; }
    bool draining() const { return draining_; }
    const QList<QUuid>& confirmedFocus() const { return confirmedFocus_; }
    const QHash<QUuid, bool>& confirmedUnread() const { return confirmedUnread_; }

    // Queues one command's changes. Answers whether anything is queued now; then the revision moves on.
    bool enqueue(const QList<LocalChange>& changes);
    Projection projection() const;

    // Marks the queue as being saved; answers false when it already was (the save in progress goes on).
    bool beginDraining();
    // The change to save next, or none: then the queue is no longer being saved.
    std::optional<LocalChange> next();
    // The save of `change`, the first change, has ended: confirmed by the service (`saved`) or dropped.
    // It leaves the queue either way, so the screen falls back to the confirmed state when it was dropped.
    void finishFirst(const LocalChange& change, bool saved);

    // A snapshot's focus order and read states become the confirmed state.
    void setConfirmed(QList<QUuid> focus, QHash<QUuid, bool> unread);

private:
    QList<LocalChange> changes_;
    QList<QUuid> confirmedFocus_;
    QHash<QUuid, bool> confirmedUnread_;
    bool draining_ = false;
    int revision_ = 0;
};
