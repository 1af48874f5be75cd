// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// What one refresh costs the main thread, where the user types and the views draw: CPU time of the main
// thread from `refresh()` until the refresh has ended, while the tool runs, the snapshot is decoded
// and converted on the connection's thread and the result is applied. The tool is a shell script that
// prints a prepared snapshot. Three cases at 10,000 messages: the first snapshot into a new inbox
// (cold), the same snapshot again (unchanged), and one message marked read (one changed). The whole
// refresh's wall time is printed beside it for reference. A fourth case brings one message more than the
// snapshot before it (an arrival).
//   bench-refresh [messages]

#include "FakeTool.h"
#include "Inbox.h"
#include "SyntheticSnapshot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Sample {
    double mainMs = 0;
    double wallMs = 0;
};

// One refresh, timed from the call until the inbox reports that it ended.
// The main thread sleeps in its event loop meanwhile, as the app's does.
bool refreshOnce(Inbox& inbox, Sample& sample) {
    bool finished = false;
    QEventLoop loop;
    const auto connection = QObject::connect(&inbox, &Inbox::refreshFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    wall.start();
    const double start = threadCpuMs();
    inbox.refresh();
    loop.exec();
    sample.mainMs = threadCpuMs() - start;
    sample.wallMs = double(wall.nsecsElapsed()) / 1e6;
    QObject::disconnect(connection);
    return finished;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10'000;
    const int rounds = 9;

    FakeTool tool;
    tool.writeConfiguration(tool.configuration());
    const QString snapshotPath = tool.path(QStringLiteral("snapshot.json"));
    tool.writeScript("exec cat '" + snapshotPath.toUtf8() + "'\n");
    const QByteArray snapshot = syntheticSnapshot(count);
    // The same snapshot with its first unread message marked read: one record changed.
    QByteArray oneRead = snapshot;
    const qsizetype unread = oneRead.indexOf("\"unread\":true");
    if (unread < 0) {
        std::fprintf(stderr, "bench-refresh: the snapshot has no unread message\n");
        return 1;
    }
    oneRead.replace(unread, 13, "\"unread\":fals");
    oneRead.insert(unread + 13, 'e');
    // The snapshot with one unread message more in front, from another sender: an arrival.
    const qsizetype firstMessage = snapshot.indexOf("\"messages\":[") + 12;
    const QByteArray arrived =
        R"({"id":"rec_arrival","messageId":"msg_arrival","scopeId":"personal","conversationId":"conv_arrival",)"
        R"("senderId":"200001","sender":"New Sender","subject":"Just in","body":"A message that just arrived.",)"
        R"("categories":["needs-response"],"kind":"inbox","createdAt":1712345677000,"unread":true,)"
        R"("focused":false,"focusIndex":0},)";
    QByteArray withArrival = snapshot;
    withArrival.insert(firstMessage, arrived);

    std::vector<double> coldMain, coldWall, sameMain, sameWall, changedMain, changedWall, arrivalMain, arrivalWall;
    for (int round = 0; round < rounds; ++round) {
        FakeTool::write(snapshotPath, snapshot);
        auto inbox = std::make_unique<Inbox>(true);
        Sample sample;
        if (!refreshOnce(*inbox, sample) || inbox->store().size() != count) {
            std::fprintf(stderr, "bench-refresh: the first refresh did not bring %d messages (%s)\n", count,
                         qPrintable(inbox->connectionError().value_or(QString())));
            return 1;
        }
        coldMain.push_back(sample.mainMs);
        coldWall.push_back(sample.wallMs);

        if (!refreshOnce(*inbox, sample))
            return 1;
        sameMain.push_back(sample.mainMs);
        sameWall.push_back(sample.wallMs);

        FakeTool::write(snapshotPath, round % 2 ? snapshot : oneRead);
        if (!refreshOnce(*inbox, sample))
            return 1;
        changedMain.push_back(sample.mainMs);
        changedWall.push_back(sample.wallMs);

        FakeTool::write(snapshotPath, round % 2 ? snapshot : oneRead);
        if (!refreshOnce(*inbox, sample))
            return 1;
        FakeTool::write(snapshotPath, withArrival);
        if (!refreshOnce(*inbox, sample) || inbox->store().size() != count + 1 || !inbox->arrival()) {
            std::fprintf(stderr, "bench-refresh: the arrival was not applied\n");
            return 1;
        }
        arrivalMain.push_back(sample.mainMs);
        arrivalWall.push_back(sample.wallMs);
    }

    std::printf("bench-refresh: %d messages, %.1f MB; medians of %d rounds\n", count, snapshot.size() / 1e6,
                rounds);
    std::printf("%-14s %16s %16s\n", "refresh", "main thread ms", "whole ms");
    std::printf("%-14s %16.2f %16.1f   (goal <= 8 ms)\n", "cold", median(coldMain), median(coldWall));
    std::printf("%-14s %16.2f %16.1f   (goal <= 2 ms)\n", "unchanged", median(sameMain), median(sameWall));
    std::printf("%-14s %16.2f %16.1f\n", "one changed", median(changedMain), median(changedWall));
    std::printf("%-14s %16.2f %16.1f   (goal < 2 ms)\n", "one arrival", median(arrivalMain), median(arrivalWall));
    return 0;
}
