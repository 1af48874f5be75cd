// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// How much the live inbox adds on top of the tool itself: a message is injected at the local service,
// the service sends a hint, the inbox runs the snapshot command and applies it. That latency is compared
// with a bare run of the same snapshot command (same tool, same environment), measured interleaved in
// the same run. Printed per inbox size; the goal is a ratio of at most 1.3.

#include "Inbox.h"
#include "LiveInboxConnection.h"
#include "StandIn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool holds(const Inbox& inbox, const QString& remoteID) {
    const MessageStore& store = inbox.store();
    for (qsizetype i = 0; i < store.size(); ++i) {
        if (store.at(i).remoteID == remoteID)
            return true;
    }
    return false;
}

// Runs the event loop until `done` holds or the timeout passes.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 30'000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 15;

    StandIn service;
    if (!service.ok()) {
        std::fprintf(stderr, "bench-live: %s\n", qPrintable(service.error));
        return 1;
    }

    Inbox inbox(true);
    inbox.startSync();
    if (!waitFor([&] { return !inbox.loading(); }) || !waitFor([&] { return service.openSockets() == 1; })) {
        std::fprintf(stderr, "bench-live: the live inbox did not start\n");
        return 1;
    }
    LiveInboxConnection bare;

    std::printf(
        "bench-live: change at the service -> messages applied, vs one bare snapshot run (%d rounds)\n",
        rounds);
    std::printf("%10s %14s %14s %8s\n", "messages", "live ms", "bare ms", "ratio");
    int serial = 0;
    bool withinGoal = true;
    for (const int extra : {0, 500, 2000}) {
        // Grow the inbox to the next size without timing it.
        for (int i = int(inbox.store().size()); i < extra; ++i)
            service.dev(
                "POST", "/messages",
                {{"scope", "personal"}, {"id", QStringLiteral("fill-%1").arg(++serial)}, {"read", true}});
        const QString last = QStringLiteral("fill-%1").arg(serial);
        if (serial > 0 && !waitFor([&] { return holds(inbox, last); })) {
            std::fprintf(stderr, "bench-live: the inbox did not catch up\n");
            return 1;
        }
        waitFor([] { return false; }, 300);

        std::vector<double> live;
        std::vector<double> reference;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            const Result<QByteArray> output = bare.run(LiveCommand{QStringLiteral("snapshot"), {}, {}, {}});
            reference.push_back(clock.nsecsElapsed() / 1e6);
            if (!output) {
                std::fprintf(stderr, "bench-live: %s\n", qPrintable(output.message()));
                return 1;
            }

            const QString id = QStringLiteral("bench-%1").arg(++serial);
            clock.restart();
            service.dev("POST", "/messages", {{"scope", "personal"}, {"id", id}});
            if (!waitFor([&] { return holds(inbox, id); })) {
                std::fprintf(stderr, "bench-live: %s never arrived\n", qPrintable(id));
                return 1;
            }
            live.push_back(clock.nsecsElapsed() / 1e6);
            waitFor([] { return false; }, 50); // let the hint of this change settle
        }
        const double ratio = median(live) / median(reference);
        withinGoal = withinGoal && ratio <= 1.3;
        std::printf("%10lld %14.1f %14.1f %8.2f\n", static_cast<long long>(inbox.store().size()),
                    median(live), median(reference), ratio);
    }
    std::printf("goal ratio <= 1.30: %s\n", withinGoal ? "met" : "not met");
    return 0;
}
