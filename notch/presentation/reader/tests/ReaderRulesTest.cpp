// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ReaderRules.h"

#include <QTest>

// Checks the reader's decisions on plain values: which body a message gets, whether a draft can be
// sent, what a message's excerpt is and which sender counts as the user. Qt Test calls each
// function ending in _data first, then runs its namesake once per row. The test fetches columns by
// name and type, so both halves must be changed together.
class ReaderRulesTest : public QObject {
    Q_OBJECT

private slots:
    void bodyChoice_data() {
        QTest::addColumn<bool>("tucked");
        QTest::addColumn<QString>("scope");
        // The kind travels as an int and is cast back in the test, which spares the enum a
        // metatype registration.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("body");
        const QString team = QStringLiteral("demo-team-launch");
        const QString personal = QStringLiteral("personal");
        // Of the rows that are not tucked, only team scope together with the direct kind gives
        // "conversation"; changing either one gives "detail".
        QTest::newRow("team direct") << false << team << int(ConversationKind::direct) << "conversation";
        QTest::newRow("personal direct") << false << personal << int(ConversationKind::direct) << "detail";
        QTest::newRow("team thread") << false << team << int(ConversationKind::thread) << "detail";
        QTest::newRow("team inbox") << false << team << int(ConversationKind::inbox) << "detail";
        QTest::newRow("personal inbox") << false << personal << int(ConversationKind::inbox) << "detail";
        // Tucked wins over scope and kind: the same message gives "conversation" when not tucked.
        QTest::newRow("tucked team direct") << true << team << int(ConversationKind::direct) << "preview";
        QTest::newRow("tucked personal") << true << personal << int(ConversationKind::inbox) << "preview";
    }
    void bodyChoice() {
        QFETCH(bool, tucked);
        QFETCH(QString, scope);
        QFETCH(int, kind);
        QFETCH(QString, body);
        Message message;
        message.scope = InboxScope(scope);
        message.kind = static_cast<ConversationKind>(kind);
        QCOMPARE(ReaderRules::bodyName(ReaderRules::body(tucked, message)), body);
    }

    void canSend_data() {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("sendable");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("spaces") << QStringLiteral("   ") << false;
        QTest::newRow("breaks and tabs") << QStringLiteral("\n\t \r\n") << false;
        // Unicode white space counts as blank too, not just the ASCII characters of the rows
        // above.
        QTest::newRow("no-break space and line separator") << QStringLiteral("\u00a0\u2028") << false;
        QTest::newRow("word in spaces") << QStringLiteral("  ok \n") << true;
        QTest::newRow("single character") << QStringLiteral("k") << true;
    }
    void canSend() {
        QFETCH(QString, draft);
        QFETCH(bool, sendable);
        QCOMPARE(ReaderRules::canSend(draft), sendable);
    }

    void excerpt_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("excerpt");
        // Lengths are in UTF-16 units, as QString counts them.
        const QString long4096 = QString(4096, QLatin1Char('a'));
        QTest::newRow("short body gets a line feed") << QStringLiteral("Hello") << QStringLiteral("Hello\n");
        QTest::newRow("empty body") << QString() << QStringLiteral("\n");
        QTest::newRow("starts with a fence")
            << QStringLiteral("```tavrin-files-v1\n[]\n```") << QStringLiteral("\n");
        // The blank lines before the fence are kept, and the line feed is added after them, hence
        // three in a row.
        QTest::newRow("cut at files fence")
            << QStringLiteral("Look.\n\n```tavrin-files-v1\n[]\n```") << QStringLiteral("Look.\n\n\n");
        // The photos fence at index 1 comes before the files fence, so only "a" remains. A fence
        // counts in the middle of a line too.
        QTest::newRow("cut at the earlier fence")
            << QStringLiteral("a```tavrin-photos-v1 b```tavrin-files-v1") << QStringLiteral("a\n");
        QTest::newRow("other fences stay")
            << QStringLiteral("```swift\nx\n```") << QStringLiteral("```swift\nx\n```\n");
        // A result that fills the limit gets no line feed; one of 4095 units still does.
        QTest::newRow("exactly 4096 gets nothing appended") << long4096 << long4096;
        QTest::newRow("longer is cut to 4096") << long4096 + QStringLiteral("tail") << long4096;
        QTest::newRow("fence beyond 4096 is not seen")
            << long4096 + QStringLiteral("```tavrin-files-v1") << long4096;
        // The emoji takes two units, 4095 and 4096, so a plain cut would keep half of it. It is
        // dropped whole, which leaves 4095 units and room for the line feed.
        QTest::newRow("surrogate pair at the limit is not split")
            << QString(4095, QLatin1Char('a')) + QStringLiteral("\U0001F600")
            << QString(4095, QLatin1Char('a')) + "\n";
    }
    void excerpt() {
        QFETCH(QString, body);
        QFETCH(QString, excerpt);
        QCOMPARE(ReaderRules::excerpt(body), excerpt);
    }

    void outgoingOnlyForTheUser() {
        QVERIFY(ReaderRules::outgoing(QStringLiteral("You")));
        // The comparison is case-sensitive, so a sender named "you" is somebody else.
        QVERIFY(!ReaderRules::outgoing(QStringLiteral("you")));
        QVERIFY(!ReaderRules::outgoing(QStringLiteral("Tomas Reed")));
    }
};

// Runs without any application object, so the rules tested here must not come to depend on one.
QTEST_APPLESS_MAIN(ReaderRulesTest)

#include "ReaderRulesTest.moc"
