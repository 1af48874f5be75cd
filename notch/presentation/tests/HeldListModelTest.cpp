// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "HeldListModel.h"
#include "MessageListModel.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <random>

// The held list over the inbox's own list model, which signals each change as the rows that came,
// left, moved or changed.
class HeldListModelTest : public QObject {
    Q_OBJECT

    // A list written as letters: each letter a message (its id fixed by the letter), an optional digit
    // after it the message's revision, which shows in its subject. "ab2c" is a, b (second revision), c.
    static QList<MessageRow> rowsOf(const QString& spec) {
        QList<MessageRow> rows;
        for (qsizetype i = 0; i < spec.size(); ++i) {
            const QChar letter = spec[i];
            QString revision = QStringLiteral("1");
            if (i + 1 < spec.size() && spec[i + 1].isDigit())
                revision = spec[++i];
            Message message;
            message.id = QUuid::createUuidV5(QUuid(), QString(letter));
            message.subject = QString(letter) + revision;
            MessageRow row;
            row.id = message.id;
            row.record = std::make_shared<const Message>(std::move(message));
            rows.append(row);
        }
        return rows;
    }

    // What a model shows, as "a1 b2 c1", or only which messages, in which order (the contents of a row
    // read while held may already be the new ones: the view does not read them until it is told).
    static QString shown(const QAbstractItemModel& model, const char* role = "subject") {
        QStringList out;
        const int wanted = model.roleNames().key(role);
        for (int row = 0; row < model.rowCount(); ++row)
            out.append(model.data(model.index(row, 0), wanted).toString());
        return out.join(QLatin1Char(' '));
    }
    static QString order(const QAbstractItemModel& model) { return shown(model, "id"); }

    struct Spies {
        QSignalSpy inserted, removed, moved, changed, reset;
        explicit Spies(HeldListModel& model)
            : inserted(&model, &QAbstractItemModel::rowsInserted), removed(&model, &QAbstractItemModel::rowsRemoved),
              moved(&model, &QAbstractItemModel::rowsMoved), changed(&model, &QAbstractItemModel::dataChanged),
              reset(&model, &QAbstractItemModel::modelReset) {}
        int structural() const { return int(inserted.size() + removed.size() + moved.size() + reset.size()); }
        int all() const { return structural() + int(changed.size()); }
        void clear() {
            for (QSignalSpy* spy : {&inserted, &removed, &moved, &changed, &reset})
                spy->clear();
        }
    };

    // Holds over `before`, runs the source through `steps` (comma separated), releases; checks that the
    // view saw nothing meanwhile and everything after, as changes of the rows it had.
    struct Run {
        MessageListModel source;
        HeldListModel held;
        QAbstractItemModelTester tester{&held, QAbstractItemModelTester::FailureReportingMode::QtTest};
        Spies spies{held};
        QList<QPersistentModelIndex> cards; // what a view keeps of each row, row by row of `before`
        QString beforeOrder;

        void start(const QString& before) {
            source.setRows(rowsOf(before));
            held.setSource(&source);
            for (int row = 0; row < held.rowCount(); ++row)
                cards.append(QPersistentModelIndex(held.index(row, 0)));
            beforeOrder = order(held);
            spies.clear();
            held.setHolding(true);
        }
        void step(const QString& state) { source.setRows(rowsOf(state)); }
    };

    // Rows for the messages numbered 0 to 9,999 that `shown` keeps.
    static QList<MessageRow> numberedRows(const std::function<bool(int)>& shown) {
        QList<MessageRow> rows;
        for (int n = 0; n < 10'000; ++n) {
            if (!shown(n))
                continue;
            Message message;
            message.id = QUuid::createUuidV5(QUuid(), QString::number(n));
            message.subject = QString::number(n);
            MessageRow row;
            row.id = message.id;
            row.record = std::make_shared<const Message>(std::move(message));
            rows.append(row);
        }
        return rows;
    }

private slots:
    void releaseBringsTheViewToTheSource_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("inserts"); // rowsInserted the view gets on release (-1: any)
        QTest::addColumn<int>("removes");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("changes");
        QTest::newRow("an arrival at the top") << "abcde" << "xabcde" << 1 << 0 << 0 << 0;
        QTest::newRow("three arrivals in three refreshes") << "abcde" << "xabcde,yxabcde,zyxabcde" << 1 << 0 << 0 << 0;
        QTest::newRow("one read, one gone") << "abcde" << "ab2cde,ab2ce" << 0 << 1 << 0 << 1;
        QTest::newRow("a message moves to the top") << "abcde" << "dabce" << 0 << 0 << 1 << 0;
        QTest::newRow("moved, then changed, then an arrival") << "abcde" << "dabce,d2abce,xd2abce" << 1 << 0 << 1 << 1;
        QTest::newRow("came and went again") << "abcde" << "xabcde,abcde" << 0 << 0 << 0 << 0;
        QTest::newRow("changed and back") << "abcde" << "ab2cde,abcde" << 0 << 0 << 0 << 1;
        QTest::newRow("everything replaced") << "abc" << "xyz" << 1 << 1 << 0 << 0;
        QTest::newRow("all gone") << "abc" << "" << 0 << 1 << 0 << 0;
        QTest::newRow("reversed") << "abcdef" << "fedcba" << 0 << 0 << 5 << 0;
        QTest::newRow("runs in and out") << "abcdefgh" << "axbcyzfgh,axbcyzfg2hw" << 3 << 1 << 0 << 1;
    }

    void releaseBringsTheViewToTheSource() {
        QFETCH(QString, before);
        QFETCH(QString, steps);
        QFETCH(int, inserts);
        QFETCH(int, removes);
        QFETCH(int, moves);
        QFETCH(int, changes);
        Run run;
        run.start(before);
        for (const QString& state : steps.split(QLatin1Char(',')))
            run.step(state);

        // Held: the view is told nothing and has the rows it had, a row the source dropped included.
        QCOMPARE(run.spies.all(), 0);
        QCOMPARE(order(run.held), run.beforeOrder);
        QVERIFY(run.held.behind());

        run.held.setHolding(false);
        QCOMPARE(shown(run.held), shown(run.source));
        QVERIFY(!run.held.behind());
        QCOMPARE(run.spies.reset.size(), 0);
        QCOMPARE(int(run.spies.inserted.size()), inserts);
        QCOMPARE(int(run.spies.removed.size()), removes);
        QCOMPARE(int(run.spies.moved.size()), moves);
        QCOMPARE(int(run.spies.changed.size()), changes);
        // Every row the view had follows its message; a message that left takes its row with it.
        const int id = run.source.roleNames().key("id");
        for (qsizetype i = 0; i < run.cards.size(); ++i) {
            const QUuid key = rowsOf(before)[i].message().id;
            const int now = run.source.indexOf(key.toString(QUuid::WithoutBraces));
            if (now < 0) {
                QVERIFY2(!run.cards[i].isValid(), qPrintable(QStringLiteral("row %1 stayed").arg(i)));
            } else {
                QCOMPARE(run.cards[i].row(), now);
                QCOMPARE(run.cards[i].data(id), run.source.data(run.source.index(now), id));
            }
        }

        // Released, it follows the source change by change again.
        run.spies.clear();
        run.step(QStringLiteral("q") + steps.section(QLatin1Char(','), -1));
        QCOMPARE(shown(run.held), shown(run.source));
        QCOMPARE(int(run.spies.inserted.size()), 1);
    }

    // Random lists over twelve messages, held over one to four refreshes; the model tester checks every
    // signal the view gets against the rows it reports.
    void randomRefreshesWhileHeld() {
        QRandomGenerator random(1302);
        const QString pool = QStringLiteral("abcdefghijkl");
        const auto randomState = [&] {
            QString letters = pool;
            std::shuffle(letters.begin(), letters.end(), std::mt19937(random.generate()));
            // Mostly in the same order as the pool, now and then shuffled, a random part of it.
            if (random.bounded(3) != 0)
                std::sort(letters.begin(), letters.end());
            QString out;
            for (const QChar letter : letters) {
                if (random.bounded(4) == 0)
                    continue;
                out += letter;
                if (random.bounded(5) == 0)
                    out += QChar(u'2' + random.bounded(3));
            }
            return out;
        };
        for (int round = 0; round < 300; ++round) {
            Run run;
            run.start(randomState());
            const int steps = 1 + random.bounded(4);
            for (int s = 0; s < steps; ++s)
                run.step(randomState());
            QCOMPARE(run.spies.all(), 0);
            QCOMPARE(order(run.held), run.beforeOrder);
            run.held.setHolding(false);
            QCOMPARE(shown(run.held), shown(run.source));
            QCOMPARE(run.spies.reset.size(), 0);
        }
    }

    // Nothing to keep still: a first fill and a change seen while not holding reach the view at once, and a
    // reset of the source is never held.
    // While held, one row in five of a long list leaves (or comes back), 40 scattered rows a refresh, so
    // the source signals each refresh run by run. On release the view gets one reset, not thousands of
    // runs, and shows the source's rows.
    void scatteredChangesOverALongListComeAsOneReset_data() {
        QTest::addColumn<bool>("leaving");
        QTest::newRow("one row in five leaves") << true;
        QTest::newRow("one row in five comes back") << false;
    }
    void scatteredChangesOverALongListComeAsOneReset() {
        QFETCH(bool, leaving);
        // After refresh k (0 to 50), the messages n with n % 5 == 0 and n % 250 < 5k are gone.
        const auto after = [](int k) {
            return [k](int n) { return n % 5 != 0 || n % 250 >= 5 * k; };
        };
        MessageListModel source;
        source.setRows(numberedRows(after(leaving ? 0 : 50)));
        HeldListModel held;
        held.setSource(&source);
        Spies spies(held);
        held.setHolding(true);
        for (int k = 1; k <= 50; ++k)
            source.setRows(numberedRows(after(leaving ? k : 50 - k)));
        QCOMPARE(spies.all(), 0);
        held.setHolding(false);
        QTRY_VERIFY(!held.behind());
        QCOMPARE(spies.reset.size(), 1);
        QCOMPARE(spies.removed.size() + spies.inserted.size(), 0);
        QCOMPARE(order(held), order(source));
    }

    void passesWhatItCannotOrNeedNotHold() {
        MessageListModel source;
        HeldListModel held;
        QAbstractItemModelTester tester(&held, QAbstractItemModelTester::FailureReportingMode::QtTest);
        held.setSource(&source);
        held.setHolding(true);
        source.setRows(rowsOf(QStringLiteral("abc")));
        QCOMPARE(shown(held), QStringLiteral("a1 b1 c1"));
        QVERIFY(!held.behind());

        source.setRows(rowsOf(QStringLiteral("xabc")));
        QVERIFY(held.behind());
        QSignalSpy reset(&held, &QAbstractItemModel::modelReset);
        // Rows that cannot be told apart make the source start over, and the view with it.
        QList<MessageRow> twice = rowsOf(QStringLiteral("ab"));
        twice.append(twice.first());
        source.setRows(twice);
        QCOMPARE(reset.size(), 1);
        QVERIFY(!held.behind());
        QCOMPARE(shown(held), shown(source));
    }

    // Released while the source is in the middle of a change (a view that opens from a slot of the
    // source's own signals): the view catches up once that change is done, not halfway through it.
    void releasedDuringAChangeCatchesUpAfterIt() {
        Run run;
        run.start(QStringLiteral("abcde"));
        run.step(QStringLiteral("xabcde"));
        connect(&run.source, &QAbstractItemModel::rowsAboutToBeRemoved, &run.held,
                [&] { run.held.setHolding(false); }, Qt::DirectConnection);
        run.step(QStringLiteral("xabce"));
        QTRY_VERIFY(!run.held.behind());
        QCOMPARE(shown(run.held), shown(run.source));
    }
};

QTEST_GUILESS_MAIN(HeldListModelTest)

#include "HeldListModelTest.moc"
