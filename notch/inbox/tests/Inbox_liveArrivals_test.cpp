// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Which message of a snapshot counts as just arrived.

#include "ArrivalTracker.h"
#include "LiveRecords.h"

#include <QTest>

namespace {

LiveMessage wire(const QString& id, const QString& scope, bool unread = true, const QString& sender = "u-2") {
    LiveMessage message;
    message.id = id;
    message.messageId = "m-" + id;
    message.scopeId = scope;
    message.senderId = sender;
    message.unread = unread;
    return message;
}

LiveSnapshot snapshot(const QString& account, const QStringList& scopes, const QList<LiveMessage>& messages,
                      const QString& origin = "https://a.example") {
    LiveSnapshot out;
    out.account = LiveAccount{account, "x", origin};
    for (const auto& scope : scopes)
        out.scopes.append(LiveScope{scope, scope, {}});
    out.messages = messages;
    return out;
}

} // namespace

class InboxLiveArrivalsTest : public QObject {
    Q_OBJECT

private slots:
    void firstSnapshotOfAnAccountNeverArrives() {
        ArrivalTracker tracker;
        QCOMPARE(
            tracker.consume(snapshot("me", {"personal"}, {wire("a", "personal"), wire("b", "personal")})),
            std::nullopt);
        // The same account at another origin is another account.
        QCOMPARE(tracker.consume(snapshot("me", {"personal"}, {wire("c", "personal")}, "https://b.example")),
                 std::nullopt);
        QCOMPARE(tracker.consume(snapshot("me", {"personal"}, {wire("c", "personal"), wire("d", "personal")},
                                          "https://b.example")),
                 std::optional<QUuid>(wire("d", "personal").localID()));
    }

    void whatCountsAsAnArrival_data() {
        QTest::addColumn<QList<LiveMessage>>("added");
        QTest::addColumn<QString>("expected"); // wire id, or empty for none
        QTest::newRow("new unread") << QList<LiveMessage>{wire("n", "personal")} << "n";
        QTest::newRow("already read") << QList<LiveMessage>{wire("n", "personal", false)} << "";
        QTest::newRow("from the account itself")
            << QList<LiveMessage>{wire("n", "personal", true, "me")} << "";
        QTest::newRow("in a scope new in this snapshot") << QList<LiveMessage>{wire("n", "team-new")} << "";
        QTest::newRow("first of two in snapshot order")
            << QList<LiveMessage>{wire("read", "team", false), wire("n1", "team"), wire("n2", "personal")}
            << "n1";
    }
    void whatCountsAsAnArrival() {
        QFETCH(QList<LiveMessage>, added);
        QFETCH(QString, expected);
        ArrivalTracker tracker;
        const QList<LiveMessage> base{wire("old", "personal"), wire("t", "team")};
        tracker.consume(snapshot("me", {"personal", "team"}, base));
        const auto picked = tracker.consume(snapshot("me", {"personal", "team", "team-new"}, base + added));
        if (expected.isEmpty())
            QCOMPARE(picked, std::nullopt);
        else
            QCOMPARE(picked, std::optional<QUuid>(wire(expected, "personal").localID()));
        // Everything in the snapshot is now seen, and its scopes known: nothing arrives twice.
        for (const auto& message : added)
            QVERIFY(tracker.seen.contains(message.id));
        QCOMPARE(tracker.consume(snapshot("me", {"personal", "team", "team-new"}, base + added)),
                 std::nullopt);
    }

    // Seen ids are never forgotten: a message that leaves and comes back is not new.
    void aReturningMessageIsNotNew() {
        ArrivalTracker tracker;
        tracker.consume(snapshot("me", {"personal"}, {wire("a", "personal")}));
        tracker.consume(snapshot("me", {"personal"}, {}));
        QCOMPARE(tracker.consume(snapshot("me", {"personal"}, {wire("a", "personal")})), std::nullopt);
    }

    // A judgement made off the main thread holds only while nothing else was consumed since its copy of
    // the memory: taken over later, it would forget what came in between and report it again.
    void aJudgementHoldsOnlyForTheMemoryItWasMadeFrom() {
        ArrivalTracker tracker;
        tracker.consume(snapshot("me", {"personal"}, {wire("a", "personal")}));
        const auto b = snapshot("me", {"personal"}, {wire("a", "personal"), wire("b", "personal")});
        ArrivalTracker::Judgement stale = ArrivalTracker::judge(tracker.memory(), b);
        QCOMPARE(stale.arrived, std::optional<QUuid>(wire("b", "personal").localID()));
        QVERIFY(!tracker.seen.contains("b")); // judging alone remembers nothing

        tracker.consume(snapshot("me", {"personal"}, {wire("a", "personal"), wire("c", "personal")}));
        QVERIFY(!tracker.adopt(stale));
        QVERIFY(tracker.seen.contains("c"));
        QVERIFY(!tracker.seen.contains("b"));

        ArrivalTracker::Judgement current = ArrivalTracker::judge(tracker.memory(), b);
        QVERIFY(tracker.adopt(current));
        QCOMPARE(current.arrived, std::optional<QUuid>(wire("b", "personal").localID()));
        QVERIFY(tracker.seen.contains("b") && tracker.seen.contains("c"));
        QCOMPARE(tracker.consume(b), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(InboxLiveArrivalsTest)
#include "Inbox_liveArrivals_test.moc"
