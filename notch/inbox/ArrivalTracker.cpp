// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ArrivalTracker.h"

#include "LiveRecords.h"

// Finds the one message in a snapshot that counts as an arrival, and times the light shown for it.
// The judge step works only on the Memory it is given, and adopt swaps its result in when the
// generation still matches; consume runs both in one go on the live state. The light is separate:
// begin turns it on and the single-shot timer puts it out.
ArrivalTracker::ArrivalTracker(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { setLit(false); });
}

std::optional<QUuid> ArrivalTracker::consume(const LiveSnapshot& snapshot) {
    Memory current{generation_, std::move(account), std::move(seen), std::move(scopes)};
    // A moved-from optional still holds a value, so it is emptied by hand; adopt then swaps this
    // empty state out.
    account.reset();
    Judgement judgement = judge(std::move(current), snapshot);
    adopt(judgement);
    return judgement.arrived;
}

ArrivalTracker::Judgement ArrivalTracker::judge(Memory memory, const LiveSnapshot& snapshot) {
    Judgement judgement;
    judgement.basis = memory.generation;
    const QStringList key{snapshot.account.origin, snapshot.account.provider, snapshot.account.id};
    QSet<QString> currentScopes;
    for (const LiveScope& scope : snapshot.scopes)
        currentScopes.insert(scope.id);

    if (!memory.account || *memory.account != key) {
        memory.account = key;
        memory.seen.clear();
        memory.seen.reserve(snapshot.messages.size());
        for (const LiveMessage& message : snapshot.messages)
            memory.seen.insert(message.id);
        memory.scopes = std::move(currentScopes);
        judgement.after = std::move(memory);
        return judgement;
    }

    // A scope that is new in this snapshot brings its history with it: nothing there is an arrival.
    const LiveMessage* picked = nullptr;
    // Say a was seen in scope s, and the snapshot holds a, b in s and c in a new scope t: b is
    // picked if it is unread and from someone else. All three are then remembered, so c is not
    // reported later either.
    for (const LiveMessage& message : snapshot.messages) {
        if (message.unread && message.senderId != snapshot.account.id && memory.scopes.contains(message.scopeId) &&
            !memory.seen.contains(message.id)) {
            picked = &message;
            break;
        }
    }
    // Added after the pick, so that the pick sees only earlier snapshots; ids seen before are only
    // looked up, not copied into a set of their own first.
    for (const LiveMessage& message : snapshot.messages)
        memory.seen.insert(message.id);
    // Scopes missing from this snapshot stay known, so one that returns is not treated as new.
    memory.scopes.unite(currentScopes);
    if (picked)
        judgement.arrived = picked->localID();
    judgement.after = std::move(memory);
    return judgement;
}

bool ArrivalTracker::adopt(Judgement& judgement) {
    // A judgement made from generation 5 is refused once another snapshot has moved the tracker to
    // 6.
    if (judgement.basis != generation_)
        return false;
    std::swap(account, judgement.after.account);
    std::swap(seen, judgement.after.seen);
    std::swap(scopes, judgement.after.scopes);
    ++generation_;
    judgement.after.generation = generation_;
    return true;
}

std::optional<QUuid> ArrivalTracker::consumeSeen(const LiveSnapshot& snapshot) {
    const QStringList key{snapshot.account.origin, snapshot.account.provider, snapshot.account.id};
    if (!account || *account != key)
        return consume(snapshot);
    for (const LiveScope& scope : snapshot.scopes)
        scopes.insert(scope.id);
    // Makes a judgement still being worked out from the older scopes stale.
    ++generation_;
    return std::nullopt;
}

void ArrivalTracker::setLatestID(std::optional<QUuid> id) {
    if (latestID_ == id)
        return;
    latestID_ = id;
    emit latestIDChanged();
}

void ArrivalTracker::setLit(bool lit) {
    if (lit_ == lit)
        return;
    lit_ = lit;
    emit litChanged();
}

void ArrivalTracker::begin(const QUuid& id) {
    setLatestID(id);
    setLit(true);
    emit arrived();
    timer_.start(period_);
}
