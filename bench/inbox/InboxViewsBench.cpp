// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// The notch's list views over a live inbox with 600 scopes: how long the main thread is busy from a
// snapshot to the next frame on screen, for the first snapshot and for a refresh, against the same
// snapshots applied to an inbox that no view watches (measured in the same run).

#include "BenchTiming.h"
#include "Inbox.h"
#include "LiveRecords.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

// Times the same two snapshots on two inboxes per round, one bare and one shown in a QQuickView,
// and prints medians over the rounds. The bare time is the baseline the view's time is divided by.
// Both inboxes are new in each round, and each gets the full snapshot before the changed one, so
// the second apply is a refresh. The static QML plugin has to be imported here so that the engine
// can find its module at run time.
Q_IMPORT_QML_PLUGIN(TavrinNotchPlugin)

namespace {

using benchtiming::median;
using benchtiming::millis;

// Builds the same data on each call. `scopes` must be at least 1, since scope 0 is the personal
// one and messages are dealt out by `i % scopes`: 6,000 over 600 gives ten each.
LiveSnapshot snapshotOf(int scopes, int messages) {
    LiveSnapshot snapshot;
    snapshot.account = LiveAccount{QStringLiteral("me"), QStringLiteral("x"), QStringLiteral("https://a.example")};
    snapshot.scopes.append(LiveScope{QStringLiteral("personal"), QStringLiteral("Personal inbox"), {}});
    for (int s = 1; s < scopes; ++s)
        snapshot.scopes.append(LiveScope{QStringLiteral("team-%1").arg(s), QStringLiteral("Team %1").arg(s),
                                         {{QStringLiteral("launch"), QStringLiteral("#aabbcc")}}});
    for (int i = 0; i < messages; ++i) {
        LiveMessage message;
        message.id = QStringLiteral("rec-%1").arg(i);
        message.messageId = QStringLiteral("msg-%1").arg(i);
        message.scopeId = snapshot.scopes[i % scopes].id;
        message.conversationId = QStringLiteral("conv-%1").arg(i);
        message.senderId = QStringLiteral("acct-%1").arg(i % 53);
        message.sender = QStringLiteral("Sender %1").arg(i % 211);
        message.subject = QStringLiteral("Subject of message %1").arg(i);
        message.body = QStringLiteral("Body of message %1.").arg(i);
        message.categories = {QStringLiteral("launch")};
        message.kind = QStringLiteral("inbox");
        // With 600 scopes, a multiple of 3, a scope's messages are all unread or all read:
        // `team-3` has ten unread, `team-4` none.
        message.unread = i % 3 == 0;
        snapshot.messages.append(message);
    }
    return snapshot;
}

// Applies the snapshot and waits for the frame it leads to.
double toFrame(QQuickView& view, Inbox& inbox, const LiveSnapshot& snapshot) {
    return millis([&] {
        inbox.apply(snapshot);
        // Runs the work that the apply queued, so that it counts in the time and is done before
        // the grab.
        QCoreApplication::processEvents();
        // Renders synchronously, so the time ends with a finished image, its read-back included.
        view.grabWindow();
    });
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const LiveSnapshot first = snapshotOf(600, 6'000);
    LiveSnapshot next = first;
    // Message 17 lies in `team-17` and starts read (17 % 3 is 2), so the refresh takes that scope
    // from no unread messages to one.
    next.messages[17].unread = !next.messages[17].unread;
    const int rounds = 7;
    std::vector<double> bareFirst, bareNext, viewFirst, viewNext, firstRatio, nextRatio;
    for (int round = 0; round < rounds; ++round) {
        Inbox bare(true);
        const double bf = millis([&] { bare.apply(first); });
        const double bn = millis([&] { bare.apply(next); });

        // Declared before the view and so destroyed after it: the context property does not own
        // the inbox.
        Inbox inbox(true);
        inbox.view().setTopInset(24);
        inbox.view().setNotchWidth(140);
        inbox.open();
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Set before the source is loaded, so that the bindings find `demoInbox` on their first
        // evaluation.
        view.rootContext()->setContextProperty(QStringLiteral("demoInbox"), &inbox);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(LIST_PREVIEW_QML)));
        if (view.status() != QQuickView::Ready)
            return 1;
        view.resize(560, 480);
        view.show();
        // Draws one frame untimed, which keeps the window's and renderer's setup out of the first
        // sample.
        view.grabWindow();
        const double vf = toFrame(view, inbox, first);
        const double vn = toFrame(view, inbox, next);
        bareFirst.push_back(bf);
        bareNext.push_back(bn);
        viewFirst.push_back(vf);
        viewNext.push_back(vn);
        // Divided within the round, so the printed factor is a median of ratios and can differ
        // from the quotient of the printed medians.
        firstRatio.push_back(vf / bf);
        nextRatio.push_back(vn / bn);
    }
    std::printf("bench-inbox-views: list, header and unread indicator over 600 scopes and 6,000 messages "
                "(offscreen, raster); median of %d rounds\n", rounds);
    std::printf("  %-40s %9.2f ms   1.00x\n", "first snapshot, no view", median(bareFirst));
    std::printf("  %-40s %9.2f ms  %6.2fx\n", "first snapshot to the next frame", median(viewFirst),
                median(firstRatio));
    std::printf("  %-40s %9.2f ms   1.00x\n", "refresh (one message changed), no view", median(bareNext));
    std::printf("  %-40s %9.2f ms  %6.2fx\n", "refresh to the next frame", median(viewNext), median(nextRatio));
    std::printf("  goal: first snapshot to frame < 1000 ms, refresh < 50 ms\n");
    return 0;
}
