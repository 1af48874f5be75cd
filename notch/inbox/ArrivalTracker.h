// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Arrivals: which message just arrived, and the light the notch shows for a while after one.
//
// For the live link it remembers what earlier snapshots held, so that a refresh can tell a message that
// just arrived from one that was there all along. A first snapshot, and the first after an account
// switch, report nothing.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <chrono>
#include <optional>

struct LiveSnapshot;

class ArrivalTracker : public QObject {
    Q_OBJECT

public:
    // How long the light stays on after an arrival.
    static constexpr std::chrono::milliseconds defaultPeriod{4000};

    explicit ArrivalTracker(QObject* parent = nullptr);

    // ---- What earlier snapshots held ----
    std::optional<QStringList> account; // origin, provider, id
    QSet<QString> seen;                 // wire message ids seen so far
    QSet<QString> scopes;               // scope ids seen so far

    // The local id of the first new, unread message from someone else in a scope seen before, if any;
    // then remembers everything the snapshot holds.
    std::optional<QUuid> consume(const LiveSnapshot& snapshot);
    // The same for a snapshot whose messages are exactly those of one consumed before, under the same
    // account: nothing in it can be new, so only its scopes are remembered.
    std::optional<QUuid> consumeSeen(const LiveSnapshot& snapshot);

    // The same decision as `consume`, reached from a copy of what earlier snapshots held, so that the
    // pass over a large snapshot can run on the thread that decoded it. Copying the memory is cheap (the
    // sets are shared until written); `adopt` takes the judgement over only if nothing was consumed
    // since the copy was made, and otherwise leaves the tracker as it is.
    struct Memory {
        quint64 generation = 0;
        std::optional<QStringList> account;
        QSet<QString> seen;
        QSet<QString> scopes;
    };
    struct Judgement {
        Memory after;
        quint64 basis = 0;
        std::optional<QUuid> arrived;
    };
    Memory memory() const { return Memory{generation_, account, seen, scopes}; }
    static Judgement judge(Memory memory, const LiveSnapshot& snapshot);
    // Whether the judgement was made from the tracker's present memory; then its memory becomes the
    // tracker's (and `judgement.after` holds what the tracker let go of).
    bool adopt(Judgement& judgement);

    // ---- The light ----
    std::optional<QUuid> latestID() const { return latestID_; }
    void setLatestID(std::optional<QUuid> id);
    bool lit() const { return lit_; }
    // The message arrived: it becomes the latest and the light goes on for the period; a later arrival
    // restarts the period.
    void begin(const QUuid& id);
    std::chrono::milliseconds period() const { return period_; }
    void setPeriod(std::chrono::milliseconds period) { period_ = period; }

signals:
    void latestIDChanged();
    void litChanged();
    // Emitted for every arrival, after the light went on.
    void arrived();

private:
    void setLit(bool lit);

    // Counts the writes to what earlier snapshots held, to tell whether a judgement is still current.
    quint64 generation_ = 0;
    std::optional<QUuid> latestID_;
    bool lit_ = false;
    QTimer timer_;
    std::chrono::milliseconds period_ = defaultPeriod;
};
