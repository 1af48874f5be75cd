// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ChangeQueue.h"

#include <utility>

// Replays queued changes over the confirmed state, with one rule for projection and finishFirst.
// Saving runs as beginDraining, then next and finishFirst in turn, until next finds the queue
// empty and ends the draining.
void ChangeQueue::applyRule(const LocalChange& change, QList<QUuid>& focus, QHash<QUuid, bool>& unread) {
    if (change.operation == readOperation) {
        unread.insert(change.localID, false);
        return;
    }
    // Removing first keeps an id in the list only once: focusing B in [A, B] gives [B, A]. An
    // operation other than read or focus stops here, with the id removed.
    focus.removeAll(change.localID);
    if (change.operation == focusOperation)
        focus.prepend(change.localID);
}

bool ChangeQueue::enqueue(const QList<LocalChange>& changes) {
    changes_.append(changes);
    if (changes_.isEmpty())
        return false;
    ++revision_;
    return true;
}

ChangeQueue::Projection ChangeQueue::projection() const {
    Projection shown{confirmedFocus_, confirmedUnread_};
    for (const LocalChange& change : changes_)
        applyRule(change, shown.focus, shown.unread);
    return shown;
}

bool ChangeQueue::beginDraining() {
    if (draining_)
        return false;
    draining_ = true;
    return true;
}

std::optional<LocalChange> ChangeQueue::next() {
    if (changes_.isEmpty()) {
        draining_ = false;
        return std::nullopt;
    }
    return changes_.first();
}

void ChangeQueue::finishFirst(const LocalChange& change, bool saved) {
    // A saved first change moves into the confirmed state as it leaves the queue, so the
    // projection stays the same.
    if (saved)
        applyRule(change, confirmedFocus_, confirmedUnread_);
    if (!changes_.isEmpty())
        changes_.removeFirst();
}

void ChangeQueue::setConfirmed(QList<QUuid> focus, QHash<QUuid, bool> unread) {
    confirmedFocus_ = std::move(focus);
    confirmedUnread_ = std::move(unread);
}
